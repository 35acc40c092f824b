/*
 * Keeps the program's connection records, its file history and its default server in a
 * wxConfigBase store, and drives the server side of a model: its database, its three logins and
 * its first data. Connection records go through provider_, whose coding mode is set before each
 * encode, decode or listing, because admin names and model names are encoded separately. Most
 * operations first clear and then set errorCode_ and connectorMessage_, which ErrorText turns into
 * a message. Opening an administration session in adminDatabase_ makes it the current connection.
 * The user and model setup calls work through whatever connection is current.
 */
#include "storage/ModelConnectionManager.h"

#include "platform/ProductSettingsKeys.h"
#include "storage/ConnectionSettings.h"
#include "storage/SchemaTables.h"

#include <wx/confbase.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace {

// The file history writes "file1", "file2", ...; no more than this many
// are ever looked at.
const int kMaxHistoryEntries = 19;

// Counts UTF-16 code units, not characters: a code point above U+FFFF takes a surrogate pair, so
// "a" plus one such code point counts 3.
size_t UTF16Length(const wxString& text) {
    size_t units = 0;
    for (const wxUniChar c : text)
        units += c.GetValue() > 0xFFFF ? 2 : 1;
    return units;
}

bool SamePath(const wxString& a, const wxString& b) {
    // An empty path never matches, not even another empty one; wxFileName::SameAs compares the two
    // file names.
    return !a.empty() && !b.empty() && wxFileName(a).SameAs(wxFileName(b));
}

// Keeps the store's current path for the span of a block.
class ConfigPathScope {
public:
    // Remembers the store's path before switching; the destructor puts it back on every way out of
    // the block.
    ConfigPathScope(wxConfigBase* config, const wxString& path) : config_(config), previous_(config->GetPath()) {
        config_->SetPath(path);
    }
    ~ConfigPathScope() { config_->SetPath(previous_); }
    // Not copyable, so the old path is restored exactly once.
    ConfigPathScope(const ConfigPathScope&) = delete;
    ConfigPathScope& operator=(const ConfigPathScope&) = delete;

private:
    wxConfigBase* config_;
    wxString previous_;
};

} // namespace

ModelConnectionManager::ModelConnectionManager() : config_(nullptr), errorCode_(0) {}

ModelConnectionManager::~ModelConnectionManager() {
    // The current connection is dropped before the administration database closes, so it never
    // points at a closed connection.
    SetConnection(nullptr);
    adminDatabase_.Close();
}

// ---------------------------------------------------------------------------
// Configuration and file history

void ModelConnectionManager::SetConfig(wxConfigBase* config) {
    config_ = config;
}

wxString ModelConnectionManager::GetSettingsPath() {
    // The leading slash makes the path absolute, so it does not depend on the store's current
    // path.
    return wxS("/") + wxString(ProductSettingsKeys::Version) + wxS("/") + ProductSettingsKeys::SettingsGroup + wxS("/");
}

void ModelConnectionManager::LoadFileHistory(wxFileHistory& history) {
    if (!config_)
        return;
    // history.Load reads its fileN entries relative to the settings path set by the scope.
    ConfigPathScope scope(config_, GetSettingsPath());
    history.Load(*config_);
}

void ModelConnectionManager::SaveFileHistory(wxFileHistory& history) {
    if (!config_)
        return;
    {
        ConfigPathScope scope(config_, GetSettingsPath());
        // Deletes the fileN slots past the current count, up to kMaxHistoryEntries. A history that
        // shrank from 5 to 3 files therefore does not leave file4 and file5 behind for the next
        // Load.
        for (int n = int(history.GetCount()) + 1; n <= kMaxHistoryEntries; ++n) {
            const wxString name = wxString::Format(wxS("file%d"), n);
            if (config_->HasEntry(name))
                config_->DeleteEntry(name, false);
            else if (config_->HasGroup(name))
                config_->DeleteGroup(name);
        }
        history.Save(*config_);
    }
    // Flushed only after the scope has restored the store's path.
    config_->Flush();
}

void ModelConnectionManager::RemoveFromHistory(wxFileHistory& history, const wxString& path) {
    // Only the first matching entry is removed.
    for (size_t i = 0; i < history.GetCount(); ++i) {
        if (SamePath(history.GetHistoryFile(i), path)) {
            history.RemoveFileFromHistory(i);
            break;
        }
    }
    if (!config_)
        return;
    // The stored default model is held encoded. It is decoded before the comparison and cleared
    // when it names the removed path.
    const wxString stored = config_->Read(GetDefaultModelKey(), wxString());
    if (stored.empty())
        return;
    if (SamePath(provider_.DecodeString(stored), path)) {
        config_->Write(GetDefaultModelKey(), wxString());
        config_->Flush();
    }
}

wxString ModelConnectionManager::GetDefaultServer() const {
    if (!config_)
        return wxString();
    // A relative key, so it resolves against the store's current path.
    return config_->Read(
        wxString(ProductSettingsKeys::SettingsGroup) + wxS("/") + ProductSettingsKeys::DefaultServerValue, wxString());
}

bool ModelConnectionManager::SetDefaultServer(const wxString& server) {
    // False when there is no store, or when the write or the flush fails; && stops at the first
    // failure.
    return config_ &&
           config_->Write(wxString(ProductSettingsKeys::SettingsGroup) + wxS("/") +
                              ProductSettingsKeys::DefaultServerValue,
                          server) &&
           config_->Flush();
}

// ---------------------------------------------------------------------------
// Errors

void ModelConnectionManager::ClearError() {
    SetError(ConnectionErrorNone);
}

void ModelConnectionManager::SetError(int code, const wxString& message) {
    errorCode_ = code;
    connectorMessage_ = message;
}

// The text is looked up for the code passed in, but the connector message is always the stored
// one. An unknown code gives just that message, or an empty string.
wxString ModelConnectionManager::ErrorText(int code) const {
    wxString text;
    switch (code) {
        case ConnectionErrorNameTooLong:
            text = _("The specified model name is too long.");
            break;
        case ConnectionErrorNameExists:
            text = _("A model connection by that name already exists.");
            break;
        case ConnectionErrorNameEmpty:
            text = _("The model name is empty.");
            break;
        case ConnectionErrorCreateModelConnection:
            text = _("Could not create the model ODBC connection.");
            break;
        case ConnectionErrorRemoveModelConnection:
            text = _("Could not remove the model ODBC connection.");
            break;
        case ConnectionErrorCreateAdminConnection:
            text = _("Could not create the administration ODBC connection.");
            break;
        case ConnectionErrorRemoveAdminConnection:
            text = _("Could not remove the administration ODBC connection.");
            break;
        case ConnectionErrorCreateDatabase:
            text = _("Could not create the model database.");
            break;
        case ConnectionErrorRemoveDatabase:
            text = _("Could not remove the model database.");
            break;
        case ConnectionErrorCreateUser:
            text = _("Could not create the model user.");
            break;
        case ConnectionErrorRemoveUser:
            text = _("Could not remove the model user.");
            break;
        case ConnectionErrorOpenAdminConnection:
            text = _("Could not open the administration connection.");
            break;
        case ConnectionErrorNoAdminConnection:
            text = _("There is no administration connection opened, and an administration connection "
                     "is required for this operation.");
            break;
        case ConnectionErrorInitializeModel:
            text = _("The model data could not be initialized.  Ensure that administration privileges "
                     "allow data to be written in the model.");
            break;
        default:
            break;
    }
    if (!connectorMessage_.empty())
        text += _("  The error reported by the database connector is:\n\n") + connectorMessage_;
    return text;
}

// ---------------------------------------------------------------------------
// Names and listings

wxString ModelConnectionManager::EncodeConnectionName(const wxString& name, bool adminMode) {
    // A local provider leaves provider_'s coding mode unchanged.
    NullDBProvider provider;
    provider.SetCodingMode(adminMode);
    return provider.EncodeString(name);
}

wxString ModelConnectionManager::DecodeConnectionName(const wxString& name, bool adminMode) {
    NullDBProvider provider;
    provider.SetCodingMode(adminMode);
    return provider.DecodeString(name);
}

bool ModelConnectionManager::ValidateModelName(const wxString& name, int kind, bool adminMode, int* remaining) {
    ClearError();
    provider_.SetCodingMode(adminMode);
    if (name.empty()) {
        SetError(ConnectionErrorNameEmpty);
        return false;
    }
    // Admin names have a single limit, while model names have a limit that depends on kind.
    const int limit = adminMode ? MaxAdminNameLength : MaxModelNameLength(kind);
    // The limit applies to the encoded name in UTF-16 units, since encoding can lengthen it. With
    // a limit of 10 and an encoded name of 12 units, left is -2 and the name is rejected.
    const int left = limit - int(UTF16Length(provider_.EncodeString(name)));
    // remaining is written before the too-long check, so a caller learns how far over the name is.
    // An empty name leaves it untouched.
    if (remaining)
        *remaining = left;
    if (left < 0) {
        SetError(ConnectionErrorNameTooLong);
        return false;
    }
    // ConnectionExists rewrites its argument, so working on a copy keeps name intact.
    wxString copy(name);
    return !ConnectionExists(copy, adminMode);
}

bool ModelConnectionManager::ConnectionExists(wxString& name, bool adminMode) {
    provider_.SetCodingMode(adminMode);
    const wxString encoded = provider_.EncodeString(name);
    // When the record is missing, no error is cleared or set.
    if (!provider_.HasConnectionRecord(encoded))
        return false;
    // The caller's name becomes the decoded form of the stored encoding.
    name = provider_.DecodeString(encoded);
    SetError(ConnectionErrorNameExists);
    return true;
}

int ModelConnectionManager::GetServerNames(wxArrayString& list) {
    provider_.SetCodingMode(true);
    return provider_.ListConnectionRecords(list);
}

void ModelConnectionManager::GetModelNames(wxArrayString& list, const wxString& serverName) {
    list.clear();
    provider_.SetCodingMode(false);
    provider_.ListConnectionRecords(list);
    if (serverName.empty())
        return;
    // Walks backwards so that RemoveAt does not shift indices still to be visited.
    for (size_t i = list.size(); i-- > 0;)
        if (!GetModelServer(list[i]).IsSameAs(serverName, false))
            list.RemoveAt(i);
}

wxString ModelConnectionManager::GetModelServer(const wxString& /*name*/) {
    return wxString();
}

wxString ModelConnectionManager::GetAdminUser(const wxString& /*name*/) {
    return wxString();
}

wxString ModelConnectionManager::GetLoginUser() {
    return wxString();
}

void ModelConnectionManager::SetLoginUser(const wxString& /*user*/) {}

// ---------------------------------------------------------------------------
// Administration connection

bool ModelConnectionManager::IsServerStore() {
    // Any provider other than SQLite counts as a server store.
    return provider_.GetDBMSKind() != DBMS_SQLITE;
}

bool ModelConnectionManager::AddDefaultAdminConnection(int kind, const wxString& server) {
    if (kind == 0 || server.empty())
        return false;
    provider_.SetCodingMode(true);
    wxArrayString names;
    // A default is added only while no administration record exists at all.
    if (provider_.ListConnectionRecords(names) != 0)
        return false;
    return CreateAdminConnection(ProductSettingsKeys::DefaultConnectionValue, kind, server, wxString());
}

bool ModelConnectionManager::CreateAdminConnection(const wxString& name, int kind, const wxString& server,
                                                   const wxString& extra) {
    ClearError();
    provider_.SetCodingMode(true);
    const wxString encoded = provider_.EncodeString(name);
    // A duplicate name fails with NameExists instead of overwriting the existing record.
    if (provider_.HasConnectionRecord(encoded)) {
        SetError(ConnectionErrorNameExists);
        return false;
    }
    NullConnectionRecord record = provider_.CreateConnectionRecord(encoded);
    record.SetDBMSKind(kind);
    record.SetServer(server);
    record.SetExtra(extra);
    record.SetDescription(wxString());
    if (!provider_.AddConnectionRecord(record)) {
        SetError(ConnectionErrorCreateAdminConnection);
        return false;
    }
    return true;
}

bool ModelConnectionManager::RemoveAdminConnection(const wxString& name) {
    ClearError();
    // The name is encoded in admin mode, matching how CreateAdminConnection stored it.
    if (!provider_.RemoveConnectionRecord(EncodeConnectionName(name, true))) {
        SetError(ConnectionErrorRemoveAdminConnection);
        return false;
    }
    return true;
}

bool ModelConnectionManager::OpenAdminConnection(const wxString& name, const wxString& user, const wxString& password) {
    // An SQLite store has no administration server to open.
    if (!IsServerStore()) {
        SetError(ConnectionErrorOpenAdminConnection);
        return false;
    }
    // The guard collects the connector's last error message for the error text.
    TempFileGuard guard;
    if (!adminDatabase_.Open(EncodeConnectionName(name, true), user, password, &guard)) {
        SetError(ConnectionErrorOpenAdminConnection, guard.GetLastErrorMessage());
        return false;
    }
    // From here on, the administration connection is the current one; ClearError follows so the
    // error state reflects the success.
    SetConnection(adminDatabase_.GetConnection());
    ClearError();
    return true;
}

void ModelConnectionManager::CloseAdminConnection() {
    if (!adminDatabase_.TestConnection())
        return;
    // The current connection is detached only when it is the administration one, so any other
    // current connection is kept.
    if (GetConnection() == adminDatabase_.GetConnection())
        SetConnection(nullptr);
    adminDatabase_.Close();
}

bool ModelConnectionManager::IsAdminConnectionOpen() {
    return adminDatabase_.TestConnection();
}

// ---------------------------------------------------------------------------
// Model connections

bool ModelConnectionManager::CreateModelConnection(const wxString& modelName, const wxString& /*adminName*/) {
    ClearError();
    provider_.SetCodingMode(false);
    NullConnectionRecord record = provider_.CreateConnectionRecord(provider_.EncodeString(modelName));
    // Model records are always created with the MySQL kind.
    record.SetDBMSKind(DBMS_MYSQL);
    record.SetDescription(wxString());
    if (!provider_.AddConnectionRecord(record)) {
        SetError(ConnectionErrorCreateModelConnection);
        return false;
    }
    return true;
}

bool ModelConnectionManager::RemoveConnection(const wxString& name) {
    ClearError();
    // The encoded name serves both the record and the model's settings group.
    const wxString encoded = EncodeConnectionName(name, false);
    if (!provider_.RemoveConnectionRecord(encoded)) {
        SetError(ConnectionErrorRemoveModelConnection);
        return false;
    }
    // The model's settings group in the store is deleted only after the record is gone.
    ConnectionSettings(config_, wxString(), encoded).DeleteModelGroup();
    return true;
}

void ModelConnectionManager::RemoveServerConnections(const wxString& serverName) {
    if (serverName.empty())
        return;
    wxArrayString names;
    GetModelNames(names, serverName);
    // Each removal resets the error, so only the last failure stays recorded.
    for (const wxString& name : names)
        RemoveConnection(name);
}

bool ModelConnectionManager::SyncServerModels(wxArrayString& models, const wxString& serverName) {
    models.clear();
    bool ok = false;
    // Models are listed only through an open, checked administration connection whose schema is
    // external.
    if (!serverName.empty() && adminDatabase_.TestConnection() && adminDatabase_.IsSchemaExternal() &&
        adminDatabase_.CheckConnection())
        ok = adminDatabase_.ListModels(models);
    // The names come back encoded and are decoded here, before they are compared with the records.
    for (wxString& model : models)
        model = DecodeConnectionName(model, false);
    if (!ok)
        return false;
    // Only a successful listing reconciles the records, so a failed listing never removes them
    // all.
    UpdateModelConnections(models, serverName);
    return true;
}

void ModelConnectionManager::UpdateModelConnections(const wxArrayString& models, const wxString& serverName) {
    wxArrayString existing;
    GetModelNames(existing, serverName);
    // The comparison is case-sensitive. For example, with records {a, b} and server models {b, c},
    // a is removed and c is created.
    for (const wxString& name : existing)
        if (models.Index(name, true) == wxNOT_FOUND)
            RemoveConnection(name);
    for (const wxString& model : models)
        if (existing.Index(model, true) == wxNOT_FOUND)
            CreateModelConnection(model, serverName);
}

// ---------------------------------------------------------------------------
// Server models

bool ModelConnectionManager::CreateModelDatabase(const wxString& name) {
    ClearError();
    if (!adminDatabase_.TestConnection()) {
        SetError(ConnectionErrorNoAdminConnection);
        return false;
    }
    // The guard on the administration connection captures the connector's message if the creation
    // fails.
    TempFileGuard guard(adminDatabase_.GetConnection());
    if (!adminDatabase_.CreateDatabase(EncodeConnectionName(name, false))) {
        SetError(ConnectionErrorCreateDatabase, guard.GetLastErrorMessage());
        return false;
    }
    return true;
}

bool ModelConnectionManager::DropModelDatabase(const wxString& name) {
    ClearError();
    if (!adminDatabase_.TestConnection()) {
        SetError(ConnectionErrorNoAdminConnection);
        return false;
    }
    if (!adminDatabase_.DropDatabase(EncodeConnectionName(name, false))) {
        SetError(ConnectionErrorRemoveDatabase);
        return false;
    }
    return true;
}

bool ModelConnectionManager::CreateModelUsers(const wxString& name) {
    ClearError();
    SetDatabaseName(name);
    // Each login pairs a user name with the role whose database key becomes its password.
    const struct {
        wxString user;
        Role role;
    } logins[] = {
        {name, Role::ModelOwner},
        {MakeDecisionMakerRoleName(name), Role::DecisionMaker},
        {MakeReadOnlyRoleName(name), Role::ReadOnly},
    };
    // Without a database key every login would get the same empty password.
    for (const auto& login : logins) {
        if (MakeDatabaseKey(name, login.role).empty()) {
            SetError(ConnectionErrorCreateUser);
            return false;
        }
    }
    // The log collects the connector's message; the statements that carry
    // a password stay out of it.
    TempFileGuard guard(GetConnection());
    // Logins are created in the order owner, decision maker, read-only. A failure stops the loop,
    // and the logins created before it stay in place.
    for (const auto& login : logins) {
        if (!CreateUser(login.user, MakeDatabaseKey(name, login.role))) {
            SetError(ConnectionErrorCreateUser, guard.GetLastErrorMessage());
            return false;
        }
    }
    return true;
}

bool ModelConnectionManager::DropModelUsers(const wxString& name) {
    ClearError();
    SetDatabaseName(name);
    // All three drops run even when one fails, so as many logins as possible are removed; the
    // error is set if any of them failed.
    const bool owner = DropUser(name);
    const bool decisionMaker = DropUser(MakeDecisionMakerRoleName(name));
    const bool readOnly = DropUser(MakeReadOnlyRoleName(name));
    if (owner && decisionMaker && readOnly)
        return true;
    SetError(ConnectionErrorRemoveUser);
    return false;
}

bool ModelConnectionManager::RemoveModel(const wxString& name) {
    // Without an open PostgreSQL administration connection, the first branch is skipped.
    DBConnection* admin = adminDatabase_.GetConnection();
    // PostgreSQL refuses to drop a login that still owns the database.
    if (admin && admin->IsOpen() && admin->Dbms() == DBMS_POSTGRESQL && DropModelDatabase(name) &&
        DropModelUsers(EncodeConnectionName(name, false)))
        return true;
    // Otherwise, or when the PostgreSQL order failed, the users go first, and the database is
    // dropped only when all three logins were removed. The users get the encoded name, while
    // DropModelDatabase encodes the plain name itself.
    return DropModelUsers(EncodeConnectionName(name, false)) && DropModelDatabase(name);
}

bool ModelConnectionManager::InitializeModel(const wxString& name, const wxString& ownerName,
                                             const wxString& ownerPassword, WeightingMode weightingMode) {
    SetDatabaseName(name);
    bool initialized = false;
    DBManager model;
    // Each step runs only if the previous one succeeded: the owner login is set up, the model is
    // opened as that owner, and the schema is created. Then the hashed owner password and the
    // weighting mode are stored and committed. Any false leaves initialized false.
    if (IsServerStore() && SetupUser(name, Role::ModelOwner, weightingMode, nullptr) &&
        model.OpenAs(name, name, MakeDatabaseKey(name, Role::ModelOwner), Role::ModelOwner) && model.CreateSchema()) {
        const SchemaTables& tables = model.GetTables();
        wxString storedForm;
        initialized = HashPassword(ownerPassword, storedForm) &&
                      tables.decisionMaker->InsertDecisionMaker(ownerName, storedForm) &&
                      tables.properties->SetWeightingMode(weightingMode) && model.CommitTrans();
    }

    SetDatabaseName(name);
    // The model's own PostgreSQL connection is the one that may grant on
    // the tables it just created.
    DBConnection* admin = GetConnection();
    DBConnection* local = model.GetConnection();
    // Only an open PostgreSQL model connection replaces the current one; for any other DBMS the
    // current connection stays as it was.
    const bool replaced = local && local->IsOpen() && local->Dbms() == DBMS_POSTGRESQL;
    if (replaced)
        SetConnection(local);
    bool result = false;
    // The remaining users are set up only after the model was initialized.
    if (initialized)
        result = SetupModelUsers(name, weightingMode, &model.GetTables());
    // The previous connection is restored before the model closes, so the current connection never
    // points at a closed one.
    if (replaced)
        SetConnection(admin);
    model.Close();

    // This final error replaces any set by the steps above: None on success, otherwise
    // InitializeModel.
    SetError(result ? ConnectionErrorNone : ConnectionErrorInitializeModel);
    return result;
}
