// The model database object and its small companions.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>

#include "storage/DBTable.h"
#include "storage/DBConnection.h"
#include "storage/Role.h"

class AlternativeTable;
class CriterionTable;
class CriterionWeightsTable;
class DMRulerTable;
class DMRulerValuesTable;
class DecisionMakerTable;
class PropertiesTable;
class RulerTable;
class RulerValuesTable;
class WeightRulerTable;
class WeightRulerValuesTable;

/// The eleven schema table objects of an open model. The pointers are
/// borrowed: the DBManager that made them owns the objects and clears this
/// set when it frees them. The order is fixed: callers (and the solver
/// library) rely on it.
struct SchemaTables {
    DecisionMakerTable* decisionMaker = nullptr;
    CriterionTable* criterion = nullptr;
    RulerTable* ruler = nullptr;
    AlternativeTable* alternative = nullptr;
    RulerValuesTable* rulerValues = nullptr;
    CriterionWeightsTable* criterionWeights = nullptr;
    WeightRulerTable* weightRuler = nullptr;
    WeightRulerValuesTable* weightRulerValues = nullptr;
    DMRulerTable* dmRuler = nullptr;
    DMRulerValuesTable* dmRulerValues = nullptr;
    PropertiesTable* properties = nullptr;
};

/// Process-wide database environment; the Application holds one for the
/// program's lifetime. The file store needs no environment handle.
class DBEnvironment {
public:
    DBEnvironment();
    DBEnvironment(const DBEnvironment&) = delete;
    DBEnvironment& operator=(const DBEnvironment&) = delete;
    virtual ~DBEnvironment();

    /// The handle passed to every new connection (null on the file store).
    static void* GetHandle();
};

/// Collects a connector's log in a temporary "~OVXL" file so that its error
/// message can be shown. The file store logs nothing. The guard must not
/// outlive the connection it is attached to.
class TempFileGuard {
public:
    explicit TempFileGuard(DBConnection* connection = nullptr);
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    virtual ~TempFileGuard();

    void Attach(DBConnection* connection);
    /// The first "Error Message" line of the log, after its last "]", in
    /// double quotes; "(no message)" when there is none.
    wxString GetLastErrorMessage();
    const wxString& GetLogPath() const { return logPath_; }

private:
    void Release();

    wxString logPath_;
    DBConnection* connection_;
};

/// The model database object: opens a model file through a new connection,
/// checks it is a complete model of the current schema version, builds the
/// eleven schema table objects and hands them out, commits and closes.
///
/// The same object is handed to the solver library, which runs its own build
/// of this code on it: field order and types are one definition for both.
/// Usual sequence: OpenAs, CreateSchema, work through GetTables and
/// GetConnection with CommitTrans after changes, Close.
class DBManager {
public:
    DBManager();
    DBManager(const DBManager&) = delete;
    DBManager& operator=(const DBManager&) = delete;

    virtual ~DBManager();
    /// Server back end only; false on the file store.
    virtual bool CreateDatabase(const wxString& name, const wxString& user = wxEmptyString,
                                const wxString& password = wxEmptyString);
    /// Server back end only; false on the file store.
    virtual bool DropDatabase(const wxString& name, const wxString& user = wxEmptyString,
                              const wxString& password = wxEmptyString);
    /// The file store has no list of models: false.
    virtual bool ListModels(wxArrayString& models);

    /// Closes, then opens `dataSource` (the model file's path) through a new
    /// connection. The other arguments belong to the server back end.
    /// Every connection opened from now on follows its own commits
    /// (DBConnection::WatchOwnCommits), from its open.
    void WatchOwnCommits() { watchOwnCommits_ = true; }
    bool Open(const wxString& dataSource, const wxString& databaseName, const wxString& password,
              TempFileGuard* guard = nullptr);
    /// Opens the model and checks it: as model owner a file without tables is
    /// accepted as new, one with some but not all tables is refused; then
    /// the schema version must be current. User and password are not used.
    bool OpenAs(const wxString& modelName, const wxString& user, const wxString& password, Role role);
    /// True when none or all of the eleven tables exist; `none` tells which.
    bool CheckTables(const wxString& modelName, bool* none = nullptr);
    /// The names of the eleven tables that the open file lacks, in the order
    /// CheckTables tests them; empty without a connection.
    wxArrayString MissingTables();
    /// The present tables of those whose rows are found by ID that lack
    /// their key (ID as the row id); false when the schema cannot be read.
    bool TablesWithoutKey(wxArrayString& keyless);
    /// Builds the eleven table objects, creating missing tables.
    bool CreateSchema();
    void Close();
    bool CommitTrans();
    /// Writes the committed state of the open file into target (a new empty
    /// file) through SQLite's backup, which reads through the connection's
    /// open handle whatever the file's name now leads to. Every result set
    /// must be finished first. False, the cause kept on the connection, when
    /// it fails.
    bool CopyOpenFileTo(const wxString& target);

    DBConnection* GetConnection() const { return connection_.get(); }
    const SchemaTables& GetTables() const { return tables_; }
    bool IsSchemaExternal() const { return schemaExternal_; }

    bool TestConnection();
    bool CheckConnection() { return TestConnection(); }
    bool IsSchemaCurrent();
    /// The role an opened model grants its user: all rights.
    Role GetUserRole() const { return Role::ModelOwner; }
    /// The file store asks for no password: every one is accepted. A user's
    /// password is checked against the user's stored form instead
    /// (VerifyPasswordHash).
    bool VerifyPassword(const wxString& password) const;

private:
    /// Frees the table objects and clears the borrowed set.
    void ReleaseTables();

    struct OwnedTables;
    std::unique_ptr<DBConnection> connection_;
    bool watchOwnCommits_ = false;
    std::unique_ptr<OwnedTables> owned_;
    SchemaTables tables_;
    bool schemaExternal_;
};

/// What a file on disk is, as far as opening it as a model goes.
enum class ModelFileKind : int {
    Model = 0,              ///< a model of the current format, or a file without any tables
    Unreadable = 1,         ///< the file cannot be read (permission, I/O) or SQLite cannot read it
    NotAModel = 2,          ///< no SQLite header, or a database without the model's tables
    MissingTables = 3,      ///< some of the model's tables are missing
    OtherFormat = 4,        ///< a model of another format version
    MissingKeys = 5,        ///< tables whose rows are found by ID have lost that key
    CutShort = 6,           ///< shorter than the pages its header counts: its end is lost
    SideFileUnreadable = 7, ///< a journal or log that SQLite would play into it cannot be read
};

/// The answer of CheckModelFile.
struct ModelFileCheck {
    ModelFileKind kind = ModelFileKind::Unreadable;
    /// The model tables the file lacks, for MissingTables.
    wxArrayString missingTables;
    /// The tables without their key, for MissingKeys.
    wxArrayString tablesWithoutKey;
    /// A Model that holds none of the model's tables yet: an empty file or a
    /// database without tables, which the store takes as a new model.
    bool noTables = false;
    /// The version the file records, for OtherFormat (0 when unreadable).
    double version = 0.0;
    /// errno of a file that could not be read, 0 otherwise.
    int systemError = 0;
    /// The side file that could not be read, for SideFileUnreadable.
    wxString sidePath;
    /// That side file is no regular file (a FIFO, a device, a folder).
    bool sideNotAFile = false;
    /// A hot journal or a log with commits lies beside the file: only the
    /// copy SQLite recovers tells what it holds, so the rest of the check
    /// is made on that copy when the model opens (the header was judged).
    bool judgedOnRecovery = false;
};

/// Looks at a model file without changing it or anything beside it, or
/// copying it: the header, the tables and the version are read as the store
/// would judge them on opening, from the file a link resolves to. Stricter
/// than the store, it refuses a file shorter than the pages its header
/// counts. Where SQLite would recover the file from a journal or a log
/// beside it, only the header and the side files' readability are judged
/// here (judgedOnRecovery): the rest waits for the recovered copy.
ModelFileCheck CheckModelFile(const wxString& path);

/// Role-name prefixes of a server model's decision-maker and read-only logins.
extern const wchar_t* const kDecisionMakerRolePrefix; // "OVXDM0"
extern const wchar_t* const kReadOnlyRolePrefix;      // "OVXRO0"

/// The database key for a model and a role. Read from the setting
/// "Settings/Database Key" of the global configuration store, empty by default.
wxString MakeDatabaseKey(const wxString& modelName, Role role);
/// The stored form of a password: empty for the empty password, otherwise a
/// salted bcrypt hash. False when no hash could be made.
bool HashPassword(const wxString& password, wxString& storedForm);
/// Whether `password` matches a stored form made by HashPassword.
bool VerifyPasswordHash(const wxString& password, const wxString& storedForm);
/// Switches a server connection to a model database: nothing to do here.
bool UseDatabase(DBConnection* connection, const wxString& databaseName);
/// Maps a server login into a model database: nothing to do here.
void MapUserToDatabase(DBConnection* connection, const wxString& user, const wxString& databaseName);
/// "OVXDM0" + the owner role name from its seventh character on.
wxString MakeDecisionMakerRoleName(const wxString& roleName);
/// "OVXRO0" + the owner role name from its seventh character on.
wxString MakeReadOnlyRoleName(const wxString& roleName);
