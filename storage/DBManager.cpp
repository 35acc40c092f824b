#include "storage/DBManager.h"

#include <crypt.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/config.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <wx/wxsqlite3.h>

#include "storage/DBProvider.h"
#include "storage/DatabaseFileSet.h"
#include "storage/SchemaTables.h"
#include "storage/SQLiteConnection.h"
#include "storage/SQLiteTickingFiles.h"

namespace {

void* g_environmentHandle = nullptr;

// Where MakeDatabaseKey finds its key, relative to the version path of the
// global configuration store.
const wxString kDatabaseKeySetting = wxS("Settings/Database Key");

// The tables a complete model holds, in the order CheckTables tests them.
const wchar_t* const kSchemaTableNames[] = {
    L"DecisionMaker", L"Criterion",         L"Alternative", L"Ruler",         L"RulerValues", L"CriterionWeights",
    L"WeightRuler",   L"WeightRulerValues", L"DMRuler",     L"DMRulerValues", L"Properties",
};

// The tables whose rows the program finds, updates and deletes by ID, and
// whose new rows get their ID from SQLite.
const wchar_t* const kKeyedTableNames[] = {
    L"DecisionMaker", L"Criterion", L"Alternative", L"Ruler", L"WeightRuler", L"DMRuler", L"Properties",
};

// Present keyed tables whose ID is not the row id: another tool may have
// rebuilt one without its key, and two rows of one ID become one item that
// deletes both. Throws the wrapper's exception when the schema cannot be read.
wxArrayString ListTablesWithoutKey(wxSQLite3Database& database) {
    wxArrayString keyless;
    // A key other than INTEGER, a descending one or WITHOUT ROWID gets an
    // index of its own and is no row id.
    const wxString sql = wxS("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1), "
                             "(SELECT COUNT(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1 "
                             "AND EXISTS (SELECT 1 FROM pragma_table_info(?1) "
                             "WHERE name = 'ID' COLLATE NOCASE AND pk = 1 AND upper(type) = 'INTEGER') "
                             "AND NOT EXISTS (SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk')");
    for (const wchar_t* name : kKeyedTableNames) {
        wxSQLite3Statement statement = database.PrepareStatement(sql);
        statement.Bind(1, wxString(name));
        wxSQLite3ResultSet row = statement.ExecuteQuery();
        if (!row.Eof() && row.GetInt(0) != 0 && row.GetInt(1) == 0)
            keyless.Add(name);
        // Finalizing the rows finalizes their statement too.
        row.Finalize();
    }
    return keyless;
}

// Database names are spliced into CREATE/DROP DATABASE as identifiers: only
// plain names may get there.
bool IsPlainIdentifier(const wxString& name) {
    if (name.empty())
        return false;
    for (const wxUniChar c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool SameBytes(const char* a, const char* b) {
    const size_t na = std::strlen(a);
    const size_t nb = std::strlen(b);
    unsigned char diff = na == nb ? 0 : 1;
    const size_t n = na < nb ? na : nb;
    for (size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

const wchar_t* const kDecisionMakerRolePrefix = L"OVXDM0";
const wchar_t* const kReadOnlyRolePrefix = L"OVXRO0";

// ---------------------------------------------------------------------------

DBEnvironment::DBEnvironment() {
    // The file store has no environment to set up.
}

DBEnvironment::~DBEnvironment() {
    g_environmentHandle = nullptr;
}

void* DBEnvironment::GetHandle() {
    return g_environmentHandle;
}

// ---------------------------------------------------------------------------

TempFileGuard::TempFileGuard(DBConnection* connection) : connection_(nullptr) {
    Attach(connection);
}

TempFileGuard::~TempFileGuard() {
    Release();
}

void TempFileGuard::Release() {
    if (connection_)
        connection_->SetSqlLogging(false, wxEmptyString);
    if (!logPath_.empty() && wxFileName::FileExists(logPath_))
        wxRemoveFile(logPath_);
    logPath_.clear();
    connection_ = nullptr;
}

void TempFileGuard::Attach(DBConnection* connection) {
    Release();
    connection_ = connection;
    if (!connection_)
        return;
    logPath_ = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + wxFileName::GetPathSeparator() + wxS("~OVXL"));
    if (!logPath_.empty())
        connection_->SetSqlLogging(true, logPath_, false);
}

wxString TempFileGuard::GetLastErrorMessage() {
    if (connection_)
        connection_->SetSqlLogging(false, wxEmptyString);

    wxString message;
    wxTextFile log;
    if (!logPath_.empty() && wxFileName::FileExists(logPath_) && log.Open(logPath_)) {
        for (size_t i = 0; i < log.GetLineCount(); ++i) {
            const wxString& line = log[i];
            if (!line.StartsWith(wxS("Error Message")))
                continue;
            const int bracket = line.Find(wxS(']'), true);
            message =
                wxS("\"") + (bracket == wxNOT_FOUND ? line : line.Mid(static_cast<size_t>(bracket) + 1)) + wxS("\"");
            break;
        }
        log.Close();
    }

    if (connection_ && !logPath_.empty())
        connection_->SetSqlLogging(true, logPath_, false);
    return message.empty() ? wxString(wxS("(no message)")) : message;
}

// ---------------------------------------------------------------------------

struct DBManager::OwnedTables {
    explicit OwnedTables(DBConnection* connection)
        : alternative(std::make_unique<AlternativeTable>(connection)),
          criterion(std::make_unique<CriterionTable>(connection)),
          criterionWeights(std::make_unique<CriterionWeightsTable>(connection)),
          decisionMaker(std::make_unique<DecisionMakerTable>(connection)),
          ruler(std::make_unique<RulerTable>(connection)), rulerValues(std::make_unique<RulerValuesTable>(connection)),
          weightRuler(std::make_unique<WeightRulerTable>(connection)),
          weightRulerValues(std::make_unique<WeightRulerValuesTable>(connection)),
          dmRuler(std::make_unique<DMRulerTable>(connection)),
          dmRulerValues(std::make_unique<DMRulerValuesTable>(connection)),
          properties(std::make_unique<PropertiesTable>(connection)) {}
    SchemaTables Borrowed() const {
        SchemaTables tables;
        tables.alternative = alternative.get();
        tables.criterion = criterion.get();
        tables.criterionWeights = criterionWeights.get();
        tables.decisionMaker = decisionMaker.get();
        tables.ruler = ruler.get();
        tables.rulerValues = rulerValues.get();
        tables.weightRuler = weightRuler.get();
        tables.weightRulerValues = weightRulerValues.get();
        tables.dmRuler = dmRuler.get();
        tables.dmRulerValues = dmRulerValues.get();
        tables.properties = properties.get();
        return tables;
    }
    std::unique_ptr<AlternativeTable> alternative;
    std::unique_ptr<CriterionTable> criterion;
    std::unique_ptr<CriterionWeightsTable> criterionWeights;
    std::unique_ptr<DecisionMakerTable> decisionMaker;
    std::unique_ptr<RulerTable> ruler;
    std::unique_ptr<RulerValuesTable> rulerValues;
    std::unique_ptr<WeightRulerTable> weightRuler;
    std::unique_ptr<WeightRulerValuesTable> weightRulerValues;
    std::unique_ptr<DMRulerTable> dmRuler;
    std::unique_ptr<DMRulerValuesTable> dmRulerValues;
    std::unique_ptr<PropertiesTable> properties;
};

DBManager::DBManager() : schemaExternal_(false) {}

void DBManager::ReleaseTables() {
    tables_ = SchemaTables();
    owned_.reset();
}

DBManager::~DBManager() {
    Close();
}

bool DBManager::CreateDatabase(const wxString& name, const wxString& /*user*/, const wxString& /*password*/) {
    if (!connection_ || !connection_->IsOpen() || name.empty() || !IsPlainIdentifier(name))
        return false;
    switch (connection_->Dbms()) {
        case DBMS_ORACLE:
            return connection_->ExecSql(wxS("CREATE TABLESPACE ") + name + wxS(" DATAFILE '") + name +
                                        wxS(".f' SIZE 10M"));
        case DBMS_SQLSERVER:
            return ExecSql(connection_.get(), wxS("CREATE DATABASE ") + name, true);
        case DBMS_MYSQL:
        case DBMS_POSTGRESQL:
            return connection_->ExecSql(wxS("CREATE DATABASE ") + name);
        default:
            return false;
    }
}

bool DBManager::DropDatabase(const wxString& name, const wxString& /*user*/, const wxString& /*password*/) {
    if (!connection_ || !connection_->IsOpen() || name.empty() || !IsPlainIdentifier(name))
        return false;
    switch (connection_->Dbms()) {
        case DBMS_ORACLE:
            return connection_->ExecSql(wxS("DROP TABLESPACE ") + name + wxS(" INCLUDING CONTENTS AND DATAFILES"));
        case DBMS_SQLSERVER:
        case DBMS_MYSQL:
        case DBMS_POSTGRESQL:
            return ExecSql(connection_.get(), wxS("DROP DATABASE ") + name, true);
        default:
            return false;
    }
}

bool DBManager::ListModels(wxArrayString& /*models*/) {
    return false;
}

bool DBManager::Open(const wxString& dataSource, const wxString& databaseName, const wxString& password,
                     TempFileGuard* guard) {
    Close();
    connection_ = std::make_unique<SQLiteConnection>(DBEnvironment::GetHandle());
    if (watchOwnCommits_)
        connection_->WatchOwnCommits();
    if (guard)
        guard->Attach(connection_.get());

    NullDBProvider provider;
    schemaExternal_ = provider.IsSchemaExternal();
    const DBMSKind kind = provider.GetDBMSKind();
    const wxString name = kind == DBMS_POSTGRESQL ? databaseName.Lower() : databaseName;
    return connection_->Open(dataSource, name, password, kind != DBMS_MYSQL);
}

bool DBManager::OpenAs(const wxString& modelName, const wxString& /*user*/, const wxString& /*password*/, Role role) {
    const wxString key = MakeDatabaseKey(modelName, role);
    if (!Open(modelName, modelName, key, nullptr))
        return false;
    if (role == Role::ModelOwner) {
        bool none = false;
        if (!CheckTables(modelName, &none))
            return false;
        // A file without tables is a new model; CreateSchema completes it.
        if (none)
            return true;
    }
    if (schemaExternal_)
        return true;
    if (!connection_ || !connection_->IsOpen())
        return false;
    PropertiesTable properties(connection_.get());
    return properties.GetVersion() == kCurrentSchemaVersion;
}

bool DBManager::CheckTables(const wxString& /*modelName*/, bool* none) {
    if (none)
        *none = true;
    if (!connection_)
        return false;
    int present = 0;
    for (const wchar_t* name : kSchemaTableNames)
        if (connection_->TableExists(name))
            ++present;
    if (none)
        *none = present == 0;
    const int all = static_cast<int>(sizeof(kSchemaTableNames) / sizeof(kSchemaTableNames[0]));
    return present == 0 || present == all;
}

wxArrayString DBManager::MissingTables() {
    wxArrayString missing;
    if (!connection_)
        return missing;
    for (const wchar_t* name : kSchemaTableNames)
        if (!connection_->TableExists(name))
            missing.Add(name);
    return missing;
}

bool DBManager::TablesWithoutKey(wxArrayString& keyless) {
    keyless.Clear();
    wxSQLite3Database* database = connection_ && connection_->IsOpen() ? connection_->GetDatabase() : nullptr;
    if (!database)
        return false;
    connection_->FinishAllResultSets();
    try {
        keyless = ListTablesWithoutKey(*database);
        return true;
    } catch (const wxSQLite3Exception& e) {
        connection_->KeepError(e, wxS("the keys of the model's tables"));
        return false;
    }
}

bool DBManager::CreateSchema() {
    if (!TestConnection() || schemaExternal_)
        return false;
    // Called once after each Open; a second call replaces the first set.
    ReleaseTables();
    owned_ = std::make_unique<OwnedTables>(connection_.get());
    tables_ = owned_->Borrowed();
    return true;
}

void DBManager::Close() {
    if (connection_.get())
        connection_->CommitTrans();
    ReleaseTables();
    if (connection_.get()) {
        connection_->CommitTrans();
        connection_->Close();
        connection_.reset();
    }
}

bool DBManager::CommitTrans() {
    return connection_ ? connection_->CommitTrans() : false;
}

bool DBManager::CopyOpenFileTo(const wxString& target) {
    wxSQLite3Database* database = connection_ ? connection_->GetDatabase() : nullptr;
    if (!database || !database->IsOpen())
        return false;
    // Not the wrapper's own backup, which opens the target through SQLite's
    // default file layer.
    FileSetError error;
    if (BackupInto(SQLiteHandleOf(*database), target, error))
        return true;
    wxString why = error.detail;
    if (why.empty())
        why = wxSysErrorMsgStr(error.systemError);
    connection_->KeepError(why, wxS("backup to ") + target);
    return false;
}

bool DBManager::TestConnection() {
    if (!connection_ || !connection_->IsOpen())
        return false;
    return connection_->ExecSql(connection_->Dbms() == DBMS_ORACLE ? wxS("SELECT 1 FROM dual") : wxS("SELECT 1"));
}

bool DBManager::IsSchemaCurrent() {
    if (schemaExternal_)
        return true;
    if (!connection_ || !connection_->IsOpen())
        return false;
    PropertiesTable properties(connection_.get());
    return properties.GetVersion() == kCurrentSchemaVersion;
}

bool DBManager::VerifyPassword(const wxString& /*password*/) const {
    return true;
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

wxString MakeDatabaseKey(const wxString& /*modelName*/, Role /*role*/) {
    wxConfigBase* config = wxConfigBase::Get(false);
    return config ? config->Read(kDatabaseKeySetting, wxString()) : wxString();
}

bool HashPassword(const wxString& password, wxString& storedForm) {
    storedForm.clear();
    // No password, nothing to protect: the empty stored form, as files made
    // without passwords already hold.
    if (password.empty())
        return true;
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2b$", 0, nullptr, 0, salt, sizeof(salt)))
        return false;
    auto data = std::make_unique<crypt_data>();
    const char* hashed = crypt_rn(password.utf8_str().data(), salt, data.get(), sizeof(*data));
    const bool ok = hashed && hashed[0] == '$';
    if (ok)
        storedForm = wxString::FromUTF8(hashed);
    explicit_bzero(data.get(), sizeof(*data));
    return ok;
}

bool VerifyPasswordHash(const wxString& password, const wxString& storedForm) {
    if (storedForm.empty())
        return password.empty();
    const wxScopedCharBuffer stored = storedForm.utf8_str();
    auto data = std::make_unique<crypt_data>();
    const char* hashed = crypt_rn(password.utf8_str().data(), stored.data(), data.get(), sizeof(*data));
    const bool match = hashed && hashed[0] == '$' && SameBytes(hashed, stored.data());
    explicit_bzero(data.get(), sizeof(*data));
    return match;
}

bool UseDatabase(DBConnection* /*connection*/, const wxString& /*databaseName*/) {
    return true;
}

void MapUserToDatabase(DBConnection* /*connection*/, const wxString& /*user*/, const wxString& /*databaseName*/) {}

wxString MakeDecisionMakerRoleName(const wxString& roleName) {
    return wxString(kDecisionMakerRolePrefix) + roleName.Mid(6);
}

wxString MakeReadOnlyRoleName(const wxString& roleName) {
    return wxString(kReadOnlyRolePrefix) + roleName.Mid(6);
}

namespace {

// The database header at the start of every SQLite file.
constexpr size_t kSQLiteHeaderSize = 100;

// The database's length as its header records it: the page count times
// the page size, or 0 where the header does not vouch for the count (a
// writer that does not keep it leaves the change counters apart, or 0).
wxFileOffset SQLiteRecordedLength(const unsigned char (&header)[kSQLiteHeaderSize]) {
    const auto bigEndian = [&header](size_t at, size_t bytes) {
        wxFileOffset value = 0;
        for (size_t i = 0; i < bytes; ++i)
            value = (value << 8) | header[at + i];
        return value;
    };
    const wxFileOffset pageSize = bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2);
    const wxFileOffset pages = bigEndian(28, 4);
    // A size SQLite would refuse is left for it to refuse.
    const bool validSize = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    if (!validSize || pages == 0 || bigEndian(24, 4) != bigEndian(92, 4))
        return 0;
    return pages * pageSize;
}

// Opens the file for reading; a failure leaves its errno in the check.
bool OpenToRead(const wxString& path, wxFile& file, ModelFileCheck& check) {
    wxLogNull quiet;
    errno = 0;
    if (file.Open(path, wxFile::read))
        return true;
    check.systemError = errno;
    return false;
}

// The check of the file's own bytes, as they lie: no journal beside it is read.
ModelFileCheck CheckFileAsItLies(const wxString& path) {
    ModelFileCheck check;
    {
        wxLogNull quiet;
        wxFile file;
        if (!OpenToRead(path, file, check))
            return check;
        // An empty file is what a new model starts as: the store makes its
        // tables, as it does for a database without any.
        if (file.Length() == 0) {
            check.kind = ModelFileKind::Model;
            check.noTables = true;
            return check;
        }
        static const char kHeader[] = "SQLite format 3";
        unsigned char header[kSQLiteHeaderSize] = {};
        errno = 0;
        const ssize_t got = file.Read(header, sizeof(header));
        if (got == wxInvalidOffset) {
            check.systemError = errno;
            return check;
        }
        if (got < static_cast<ssize_t>(sizeof(kHeader)) || std::memcmp(header, kHeader, sizeof(kHeader)) != 0) {
            check.kind = ModelFileKind::NotAModel;
            return check;
        }
        // SQLite counts a last page cut short as whole and reads it as far as
        // it goes: the model would open with its end missing, and Save would
        // carry that on. Cut shorter, it is damaged all the same, which says
        // more than that SQLite cannot read it.
        if (got < static_cast<ssize_t>(sizeof(header)) || file.Length() < SQLiteRecordedLength(header)) {
            check.kind = ModelFileKind::CutShort;
            return check;
        }
    }

    // Immutable and read-only: no lock, no journal, nothing rolled back or
    // created beside the user's file.
    const char* layer = SQLiteTickingFilesName();
    if (!layer) {
        wxLogTrace(kSqlTraceMask, "checking %s: %s", path, kFileLayerRefused);
        return check;
    }
    wxSQLite3Database database;
    try {
        database.Open(SQLiteFileUri(path) + wxS("?immutable=1&vfs=") + SQLiteUriQueryValue(layer), wxEmptyString,
                      WXSQLITE_OPEN_READONLY | WXSQLITE_OPEN_URI);
        wxArrayString present;
        wxSQLite3ResultSet tables = database.ExecuteQuery(wxS("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (tables.NextRow())
            present.Add(tables.GetString(0));
        tables.Finalize();
        for (const wchar_t* name : kSchemaTableNames)
            if (present.Index(name, true) == wxNOT_FOUND)
                check.missingTables.Add(name);
        const size_t all = sizeof(kSchemaTableNames) / sizeof(kSchemaTableNames[0]);
        const bool hasProperties = check.missingTables.Index(wxS("Properties")) == wxNOT_FOUND;
        if (check.missingTables.GetCount() == all) {
            // Tables of some other program are no model; no tables at all
            // is an empty database, which the store takes as a new model.
            check.kind = present.IsEmpty() ? ModelFileKind::Model : ModelFileKind::NotAModel;
            check.noTables = present.IsEmpty();
            check.missingTables.Clear();
        } else if (hasProperties) {
            wxSQLite3Statement statement = database.PrepareStatement(wxS("SELECT Val FROM Properties WHERE Name = ?"));
            statement.Bind(1, wxS("VER"));
            wxSQLite3ResultSet row = statement.ExecuteQuery();
            double version = 0.0;
            if (!row.Eof() && !row.GetString(0).ToCDouble(&version))
                version = 0.0;
            row.Finalize();
            statement.Finalize();
            if (version != kCurrentSchemaVersion) {
                check.kind = ModelFileKind::OtherFormat;
                check.version = version;
                check.missingTables.Clear();
            } else if (!check.missingTables.IsEmpty()) {
                check.kind = ModelFileKind::MissingTables;
            } else {
                check.tablesWithoutKey = ListTablesWithoutKey(database);
                check.kind = check.tablesWithoutKey.IsEmpty() ? ModelFileKind::Model : ModelFileKind::MissingKeys;
            }
        } else {
            check.kind = ModelFileKind::MissingTables;
        }
        database.Close();
    } catch (const wxSQLite3Exception& e) {
        wxLogTrace(kSqlTraceMask, "checking %s: %s", path, e.GetMessage());
        check = ModelFileCheck();
        // A damaged database: its header is SQLite's, its content cannot be read.
        check.kind = ModelFileKind::Unreadable;
    }
    return check;
}

} // namespace

ModelFileCheck CheckModelFile(const wxString& path) {
    const DatabaseFileSet set(path);
    if (set.GetRealPath().empty()) {
        ModelFileCheck check;
        check.systemError = ELOOP;
        return check;
    }
    if (!set.NeedsRecovery())
        return CheckFileAsItLies(set.GetRealPath());
    // A commit was killed, or a log holds commits: the state that counts is
    // the one SQLite recovers, judged on the working copy it is recovered
    // in. Here only what needs no copy: the file's own header, and whether
    // what SQLite would play into it can be read at all.
    ModelFileCheck check;
    {
        wxFile file;
        if (!OpenToRead(set.GetRealPath(), file, check))
            return check;
        static const char kHeader[] = "SQLite format 3";
        char header[sizeof(kHeader)] = {};
        if (file.Read(header, sizeof(header)) != static_cast<ssize_t>(sizeof(header)) ||
            std::memcmp(header, kHeader, sizeof(kHeader)) != 0) {
            check.kind = ModelFileKind::NotAModel;
            return check;
        }
    }
    FileSetError error;
    if (!set.CheckSideFilesReadable(error)) {
        check.kind = ModelFileKind::SideFileUnreadable;
        check.sidePath = error.path;
        check.systemError = error.systemError;
        check.sideNotAFile = error.failure == FileSetFailure::SideFileInWay;
        return check;
    }
    check.kind = ModelFileKind::Model;
    check.judgedOnRecovery = true;
    return check;
}
