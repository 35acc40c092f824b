/*
 * Keeps the settings of one administration connection and one model connection under two key
 * prefixes fixed at construction, each ending in a slash so a value name can be appended directly.
 * Reads fall back to 0 or an empty text. Every write or delete is followed by Flush, so true means
 * the store took the change, and a null store makes every setter answer false.
 */
#include "storage/ConnectionSettings.h"

#include "platform/ProductSettingsKeys.h"
#include "storage/DBConnection.h"

#include <wx/confbase.h>

wxString GetDefaultModelKey() {
    return wxString(ProductSettingsKeys::SettingsGroup) + wxS("/") + ProductSettingsKeys::DefaultModelValue;
}

// Any other kind, including an unknown one, gets 32.
int MaxModelNameLength(int dbmsKind) {
    switch (dbmsKind) {
        case DBMS_ORACLE:
            return 30;
        case DBMS_MYSQL:
            return 16;
        default:
            return 32;
    }
}

ConnectionSettings::ConnectionSettings(wxConfigBase* config, const wxString& adminName, const wxString& modelName)
    : config_(config),
      adminPrefix_(wxString(ProductSettingsKeys::AdminConnectionsGroup) + wxS("/") + adminName + wxS("/")),
      modelPrefix_(wxString(ProductSettingsKeys::ModelConnectionsGroup) + wxS("/") + modelName + wxS("/")) {}

wxString ConnectionSettings::Read(const wxString& key) const {
    return config_ ? config_->Read(key, wxString()) : wxString();
}

bool ConnectionSettings::Write(const wxString& key, const wxString& value) {
    // Short-circuits: a failed write skips the Flush, and a failed Flush turns a stored value into
    // false.
    return config_ && config_->Write(key, value) && config_->Flush();
}

int ConnectionSettings::GetAdminType() const {
    // A missing key reads 0, the same answer as having no store.
    return config_ ? int(config_->ReadLong(adminPrefix_ + ProductSettingsKeys::TypeValue, 0)) : 0;
}

wxString ConnectionSettings::GetAdminAddress() const {
    return Read(adminPrefix_ + ProductSettingsKeys::AddressValue);
}

wxString ConnectionSettings::GetAdminUsername() const {
    return Read(adminPrefix_ + ProductSettingsKeys::UsernameValue);
}

wxString ConnectionSettings::GetModelAdminConnName() const {
    return Read(modelPrefix_ + ProductSettingsKeys::AdminConnNameValue);
}

wxString ConnectionSettings::GetModelUsername() const {
    return Read(modelPrefix_ + ProductSettingsKeys::UsernameValue);
}

bool ConnectionSettings::SetAdminType(int kind) {
    if (!config_)
        return false;
    // Checked after the store, so kind 0 answers true only when a store exists.
    if (kind == 0)
        return true;
    return config_->Write(adminPrefix_ + ProductSettingsKeys::TypeValue, long(kind)) && config_->Flush();
}

bool ConnectionSettings::SetAdminAddress(const wxString& address) {
    if (!config_)
        return false;
    return address.empty() || Write(adminPrefix_ + ProductSettingsKeys::AddressValue, address);
}

bool ConnectionSettings::SetAdminUsername(const wxString& user) {
    return Write(adminPrefix_ + ProductSettingsKeys::UsernameValue, user);
}

bool ConnectionSettings::SetModelAdminConnName(const wxString& adminName) {
    return Write(modelPrefix_ + ProductSettingsKeys::AdminConnNameValue, adminName);
}

bool ConnectionSettings::SetModelUsername(const wxString& user) {
    return Write(modelPrefix_ + ProductSettingsKeys::UsernameValue, user);
}

bool ConnectionSettings::DeleteGroup(const wxString& prefix) {
    if (!config_)
        return false;
    // Drops the trailing slash and the empty name after it: a prefix "A/B/" names the group "A/B".
    const wxString group = prefix.BeforeLast('/');
    // An absent group counts as deleted; the store is still flushed.
    if (config_->HasGroup(group) && !config_->DeleteGroup(group))
        return false;
    return config_->Flush();
}

bool ConnectionSettings::DeleteAdminGroup() {
    return DeleteGroup(adminPrefix_);
}

bool ConnectionSettings::DeleteModelGroup() {
    return DeleteGroup(modelPrefix_);
}
