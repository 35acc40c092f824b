// Where models live: the recent model files, and the administration and
// model connections of models kept on a database server.
#pragma once

#include "storage/DBManager.h"
#include "storage/DBProvider.h"
#include "storage/DBUserManager.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class wxConfigBase;
class wxFileHistory;

/// Numbered failures of the connection manager; ErrorText gives the text.
enum ModelConnectionError : int {
    ConnectionErrorNone = 0,
    ConnectionErrorNameTooLong = 1,
    ConnectionErrorNameExists = 2,
    ConnectionErrorNameEmpty = 3,
    ConnectionErrorCreateModelConnection = 4,
    ConnectionErrorRemoveModelConnection = 5,
    ConnectionErrorCreateAdminConnection = 6,
    ConnectionErrorRemoveAdminConnection = 7,
    ConnectionErrorCreateDatabase = 8,
    ConnectionErrorRemoveDatabase = 9,
    ConnectionErrorCreateUser = 10,
    ConnectionErrorRemoveUser = 11,
    ConnectionErrorOpenAdminConnection = 13,
    ConnectionErrorNoAdminConnection = 14,
    ConnectionErrorInitializeModel = 15,
};

/// The main window's keeper of where models live. For model files it keeps
/// the recent-files history in the configuration store and removes files
/// from it and from the remembered default model. For models on a database
/// server it keeps administration and model connections as data sources of
/// the DBMS-kind provider, creates and removes model databases and their
/// three logins, and initialises a new server model.
///
/// In this edition the provider is the SQLite file store: it has no data
/// sources, so every server operation ends in its failure path without
/// touching a file.
class ModelConnectionManager : public DBUserManager {
public:
    ModelConnectionManager();
    ~ModelConnectionManager() override;

    /// The per-user configuration store; not owned.
    void SetConfig(wxConfigBase* config);
    wxConfigBase* GetConfig() const { return config_; }
    /// "/3.7.0/Settings/": where the file history keeps its entries.
    static wxString GetSettingsPath();
    void LoadFileHistory(wxFileHistory& history);
    /// Deletes stale entries past the history's count, then lets it save.
    void SaveFileHistory(wxFileHistory& history);
    /// Removes the file from the history and, when it is the default
    /// model, clears that too. Paths compare exactly: file names here are
    /// case-sensitive.
    void RemoveFromHistory(wxFileHistory& history, const wxString& path);
    wxString GetDefaultServer() const;
    bool SetDefaultServer(const wxString& server);

    int GetError() const { return errorCode_; }
    void SetError(int code, const wxString& message = wxString());
    const wxString& GetConnectorMessage() const { return connectorMessage_; }
    /// The text of the code, followed by the connector's message when there is one.
    wxString ErrorText(int code) const;

    wxString EncodeConnectionName(const wxString& name, bool adminMode);
    wxString DecodeConnectionName(const wxString& name, bool adminMode);
    /// Checks a new name: not empty (error 3), not too long once encoded
    /// (error 1), not taken (error 2). remaining receives the characters
    /// left under the limit, negative when over it.
    bool ValidateModelName(const wxString& name, int kind, bool adminMode, int* remaining = nullptr);
    /// On a match name becomes the stored name and the error is 2.
    bool ConnectionExists(wxString& name, bool adminMode);
    virtual int GetServerNames(wxArrayString& list);
    virtual void GetModelNames(wxArrayString& list, const wxString& serverName);
    wxString GetModelServer(const wxString& name);
    wxString GetAdminUser(const wxString& name);
    wxString GetLoginUser();
    void SetLoginUser(const wxString& user);

    bool AddDefaultAdminConnection(int kind, const wxString& server);
    bool CreateAdminConnection(const wxString& name, int kind, const wxString& server, const wxString& extra);
    bool RemoveAdminConnection(const wxString& name);
    bool OpenAdminConnection(const wxString& name, const wxString& user, const wxString& password);
    void CloseAdminConnection();
    bool IsAdminConnectionOpen();

    bool CreateModelConnection(const wxString& modelName, const wxString& adminName);
    virtual bool RemoveConnection(const wxString& name);
    void RemoveServerConnections(const wxString& serverName);
    /// Lists the server's models and brings the model connections in line.
    bool SyncServerModels(wxArrayString& models, const wxString& serverName);
    void UpdateModelConnections(const wxArrayString& models, const wxString& serverName);

    bool CreateModelDatabase(const wxString& name);
    bool DropModelDatabase(const wxString& name);
    /// The owner, decision-maker and read-only logins, with passwords made
    /// from the database key; refused while that key is empty.
    bool CreateModelUsers(const wxString& name);
    bool DropModelUsers(const wxString& name);
    bool RemoveModel(const wxString& name);
    /// Prepares the owner login, creates the schema with its first decision
    /// maker and weighting mode, and prepares the other two logins.
    bool InitializeModel(const wxString& name, const wxString& ownerName, const wxString& ownerPassword,
                         WeightingMode weightingMode);

private:
    void ClearError();
    /// The file store has no server: opening a "server" connection would
    /// only create a stray file named after it.
    bool IsServerStore();

    DBManager adminDatabase_;
    NullDBProvider provider_;
    wxConfigBase* config_;
    int errorCode_;
    wxString connectorMessage_;
};
