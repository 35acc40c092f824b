// Where model connections keep their settings in the configuration store.
#pragma once

#include <wx/string.h>

class wxConfigBase;

/// The key of the model opened at start-up, "Settings/Default Model",
/// relative to the version path of the configuration store.
wxString GetDefaultModelKey();

/// An encoded administration name may have at most this many characters.
constexpr int MaxAdminNameLength = 32;

/// The most characters an encoded model name may have on a DBMS kind: 30 on
/// Oracle, 16 on MySQL, 32 elsewhere.
int MaxModelNameLength(int dbmsKind);

/// The settings of one administration connection and one model connection,
/// below "Settings/AdminConnections/<admin name>/" and
/// "Settings/ModelConnections/<model name>/" of the store's current path.
/// Without a store the getters answer 0 or an empty text and the setters false.
class ConnectionSettings {
public:
    ConnectionSettings(wxConfigBase* config, const wxString& adminName, const wxString& modelName);

    int GetAdminType() const;
    wxString GetAdminAddress() const;
    wxString GetAdminUsername() const;
    wxString GetModelAdminConnName() const;
    wxString GetModelUsername() const;

    /// Kind 0 is not written.
    bool SetAdminType(int kind);
    /// An empty address is not written.
    bool SetAdminAddress(const wxString& address);
    bool SetAdminUsername(const wxString& user);
    bool SetModelAdminConnName(const wxString& adminName);
    bool SetModelUsername(const wxString& user);

    /// Deletes the connection's whole group.
    bool DeleteAdminGroup();
    bool DeleteModelGroup();

    const wxString& GetAdminPrefix() const { return adminPrefix_; }
    const wxString& GetModelPrefix() const { return modelPrefix_; }

private:
    wxString Read(const wxString& key) const;
    bool Write(const wxString& key, const wxString& value);
    bool DeleteGroup(const wxString& prefix);

    wxConfigBase* config_;
    wxString adminPrefix_;
    wxString modelPrefix_;
};
