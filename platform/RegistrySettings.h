// Typed access to named settings values, per user and machine-wide.
#pragma once

#include <wx/string.h>

class wxConfigBase;

/// Settings values below the product's key. The per-user scope works on the
/// application's own configuration store, so values written here are seen
/// through it and the reverse; the machine-wide scope is read-only.
class RegistrySettings {
public:
    enum Scope { MachineScope = 0, UserScope = 1 };

    RegistrySettings(const wxString& company, const wxString& product, const wxString& version, wxConfigBase* config);

    wxConfigBase* GetConfig() const { return config_; }
    /// The machine-wide "Install Path" where a settings file gives one whose
    /// folder holds the help book, otherwise the folder set by
    /// SetOwnInstallPath (the one the program finds from its own place);
    /// empty when neither is known.
    wxString GetInstallPath() const;
    /// The machine-wide "Install Path" that GetInstallPath passed over
    /// because its folder holds no help book (left from an earlier
    /// installation); empty when there is none or it is used.
    wxString GetPassedOverInstallPath() const;
    void SetOwnInstallPath(const wxString& folder) { ownInstallPath_ = folder; }
    wxString GetHelpConfigPath() const;

    bool ReadString(int scope, const wxString& section, const wxString& name, wxString& value) const;
    bool ReadLong(int scope, const wxString& section, const wxString& name, long& value) const;
    bool WriteString(int scope, const wxString& section, const wxString& name, const wxString& value);
    bool WriteLong(int scope, const wxString& section, const wxString& name, long value);

    /// Root, company, product and version of a scope's key, before the section.
    wxString GetKeyPath(int scope) const;
    /// Forward slashes become backslashes and the text ends with one backslash.
    static wxString NormalizeKeyPath(const wxString& path);

private:
    /// The machine-wide "Install Path", empty when no settings file gives one.
    wxString ReadInstallOverride() const;
    wxString KeyOf(int scope, const wxString& section) const;
    wxString StorePathOf(const wxString& section, const wxString& name) const;

    wxConfigBase* config_;
    wxString company_;
    wxString product_;
    wxString version_;
    wxString ownInstallPath_;
};
