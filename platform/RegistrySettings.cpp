/*
 * Reads and writes named settings in two wxWidgets configuration files: the per-user store passed
 * in at construction and a machine-wide store opened for each read. Callers name a setting by
 * scope, section and value as registry-style keys, and StorePathOf reduces each key to a group
 * path below the version. Only the user store is written, and each write is flushed at once. The
 * install path takes the machine-wide override only when that folder holds the help book.
 */
#include "platform/RegistrySettings.h"

#include "platform/ConfigStore.h"
#include "platform/ProductSettingsKeys.h"

#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <memory>

namespace {
const wxString kUserRoot = wxS("HKEY_CURRENT_USER\\Software\\");
const wxString kMachineRoot = wxS("HKEY_LOCAL_MACHINE\\Software\\");
} // namespace

RegistrySettings::RegistrySettings(const wxString& company, const wxString& product, const wxString& version,
                                   wxConfigBase* config)
    : config_(config), company_(company), product_(product), version_(version) {}

namespace {
bool HoldsHelpBook(const wxString& folder) {
    return wxFileName(folder, ProductSettingsKeys::HelpBookFile).FileExists();
}
} // namespace

wxString RegistrySettings::ReadInstallOverride() const {
    wxString path;
    // Any failed read yields an empty path, which means no override.
    if (!ReadString(MachineScope, ProductSettingsKeys::RegularGroup, ProductSettingsKeys::InstallPathValue, path))
        path.clear();
    return path;
}

wxString RegistrySettings::GetInstallPath() const {
    // The machine-wide file is an administrator's override, not a must; one
    // left behind by an earlier installation names a folder since emptied,
    // and would leave the help without its book.
    const wxString path = ReadInstallOverride();
    return !path.empty() && HoldsHelpBook(path) ? path : ownInstallPath_;
}

wxString RegistrySettings::GetPassedOverInstallPath() const {
    const wxString path = ReadInstallOverride();
    // Returns the override that GetInstallPath rejected because its folder lacks the help book. It
    // is empty when there is no override or when the override was used.
    return !path.empty() && !HoldsHelpBook(path) ? path : wxString();
}

wxString RegistrySettings::GetHelpConfigPath() const {
    // With version 3.7.0 this gives "/3.7.0/Settings/".
    return wxS("/") + version_ + wxS("/Settings/");
}

wxString RegistrySettings::GetKeyPath(int scope) const {
    return (scope == UserScope ? kUserRoot : kMachineRoot) + company_ + wxS("/") + product_ + wxS("/") + version_;
}

wxString RegistrySettings::NormalizeKeyPath(const wxString& path) {
    wxString key = path;
    key.Replace(wxS("/"), wxS("\\"));
    if (!key.EndsWith(wxS("\\")))
        key += wxS("\\");
    return key;
}

wxString RegistrySettings::KeyOf(int scope, const wxString& section) const {
    return NormalizeKeyPath(GetKeyPath(scope) + wxS("/") + section);
}

// Both stores are files of one vendor and product, so a key maps to the
// group path below the version: "\3.7.0\Settings\Options\" -> "/3.7.0/Settings/Options".
wxString RegistrySettings::StorePathOf(const wxString& section, const wxString& name) const {
    // Strips the user root, then "company\product\". With company C and product P,
    // "HKEY_CURRENT_USER\Software\C\P\3.7.0\Settings\Options\" becomes "3.7.0\Settings\Options\".
    wxString key = KeyOf(UserScope, section).Mid(kUserRoot.length());
    key = key.Mid(NormalizeKeyPath(company_ + wxS("/") + product_).length());
    wxString group;
    // The trailing backslash leaves an empty last part, which is skipped.
    for (const wxString& part : wxSplit(key, wxS('\\'), 0)) {
        if (!part.empty())
            group += wxS("/") + part;
    }
    return group + wxS("/") + name;
}

bool RegistrySettings::ReadString(int scope, const wxString& section, const wxString& name, wxString& value) const {
    wxLogNull quiet;
    const wxString path = StorePathOf(section, name);
    std::unique_ptr<wxFileConfig> machine;
    wxConfigBase* store = config_;
    // The machine store is opened for this read only and is released when machine goes out of
    // scope.
    if (scope != UserScope) {
        machine.reset(ConfigStore::OpenMachineStore(company_, product_));
        store = machine.get();
    }
    // An entry whose type cannot be told counts as missing.
    if (!store || !store->HasEntry(path) || store->GetEntryType(path) == wxConfigBase::Type_Unknown)
        return false;
    return store->Read(path, &value);
}

bool RegistrySettings::ReadLong(int scope, const wxString& section, const wxString& name, long& value) const {
    // Text that is not a whole number in C-locale form counts as a failure, and value is then left
    // at 0.
    value = 0;
    wxString text;
    if (!ReadString(scope, section, name, text))
        return false;
    long parsed = 0;
    if (!text.ToCLong(&parsed))
        return false;
    value = parsed;
    return true;
}

bool RegistrySettings::WriteString(int scope, const wxString& section, const wxString& name, const wxString& value) {
    wxLogNull quiet;
    // The machine-wide store belongs to the installer.
    if (scope != UserScope || !config_)
        return false;
    if (!config_->Write(StorePathOf(section, name), value))
        return false;
    // The store is flushed on each write. A failed flush reports failure even though the value is
    // already in the config object.
    return config_->Flush();
}

bool RegistrySettings::WriteLong(int scope, const wxString& section, const wxString& name, long value) {
    wxLogNull quiet;
    // As in WriteString, the machine scope and a missing user store are refused.
    if (scope != UserScope || !config_)
        return false;
    if (!config_->Write(StorePathOf(section, name), value))
        return false;
    return config_->Flush();
}
