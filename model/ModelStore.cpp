#include "model/ModelStore.h"

#include <algorithm>

#include <wx/log.h>

#include "model/RulerGenerator.h"
#include "storage/StoreTransaction.h"
#include "storage/CriterionInfoQuery.h"
#include "storage/DMWeightCalculator.h"
#include "storage/SchemaTables.h"

namespace {

const wxString kDefaultUserName = wxS("Default User");

constexpr size_t kSchemaTableCount = 11;

} // namespace

ModelStore::ModelStore() : currentUser_(0, wxString(), 0) {}

ModelStore::~ModelStore() {
    ReleaseCriterionInfoQuery();
    database_.Close();
}

ModelError ModelStore::Open(const wxString& path, const wxString& user, NewUser newUser) {
    // The cached query lives on the connection that the open replaces.
    ReleaseCriterionInfoQuery();
    ForgetCriterionNames();
    missingTables_.Clear();
    tablesWithoutKey_.Clear();
    // Opened again (a reload after a failed import), the file holds the
    // made-up root as if it were stored; it stays made up.
    if (path != openedPath_)
        madeUpRootId_ = 0;
    openedPath_ = path;

    // The file store grants its user full rights, so the file is opened once,
    // as its owner: that accepts a file without tables as a new model.
    // The model's file is written by this connection alone: anything else
    // that writes there is noticed, and never committed into or saved.
    database_.WatchOwnCommits();
    const bool complete = database_.OpenAs(path, user, wxString(), Role::ModelOwner);
    if (!complete) {
        if (IsDamaged(database_))
            return ModelErrorMissingTables;
        if (!database_.TestConnection())
            return ModelErrorOpen;
        // An older format is refused untouched.
        if (!database_.IsSchemaCurrent())
            return ModelErrorUnreadableFormat;
    }
    if (!database_.TablesWithoutKey(tablesWithoutKey_))
        return ModelErrorOpen;
    if (!tablesWithoutKey_.IsEmpty())
        return ModelErrorMissingKeys;

    // A login holds no user in a file without tables: nothing is built there.
    bool none = false;
    if (newUser == NewUser::Refuse && (!database_.CheckTables(path, &none) || none))
        return ModelErrorOpen;
    if (!database_.CreateSchema())
        return ModelErrorOpen;
    const ModelError login = SetCurrentUser(user, newUser);
    if (login != ModelErrorNone)
        return login;
    if (complete)
        AddRatingIndex();

    // A listener may remove itself while told; walk a copy.
    const std::vector<DBLoginListener*> listeners = loginListeners_;
    for (DBLoginListener* listener : listeners)
        if (listener)
            listener->DatabaseOpened(&database_);
    return ModelErrorNone;
}

void ModelStore::AddRatingIndex() {
    // One rating's values are read by its ruler: without this index every
    // rating page scans all values of the model. New models get it, older
    // files get it on the working copy; readers that do not know it are not
    // affected. Only speed depends on it, so a failure leaves the model open.
    DBConnection* connection = database_.GetConnection();
    if (connection && !connection->ExecSql(wxS("CREATE INDEX IF NOT EXISTS RulerValuesByRuler "
                                               "ON RulerValues(RulerID, AlternativeID)")))
        wxLogTrace(kSqlTraceMask, "the index on rating values could not be added");
    if (connection)
        connection->CommitTrans();
}

bool ModelStore::IsDamaged(DBManager& probe) {
    // Read before anything is built in the file: the table objects create
    // what they miss, so a later look would find the tables all there, and
    // the model would open with its ratings or weights silently gone.
    const wxArrayString missing = probe.MissingTables();
    if (missing.IsEmpty() || missing.GetCount() == kSchemaTableCount)
        return false;
    // Without Properties the version is unknown, and no format this program
    // reads lacks that table; with it, an older format that lacks tables is
    // for the upgrade to complete.
    if (missing.Index(wxS("Properties")) == wxNOT_FOUND && !probe.IsSchemaCurrent())
        return false;
    missingTables_ = missing;
    return true;
}

void ModelStore::Close() {
    ReleaseCriterionInfoQuery();
    ForgetCriterionNames();
    database_.Close();
}

bool ModelStore::CopyOpenFileTo(const wxString& target) {
    if (StoreTransaction::IsOpen(database_.GetConnection()))
        return false;
    FinishReads();
    return database_.CopyOpenFileTo(target);
}

bool ModelStore::MoveTo(const wxString& path) {
    DBConnection* connection = database_.GetConnection();
    if (!connection || StoreTransaction::IsOpen(connection))
        return false;
    // The query's statements live on the handle that goes.
    ReleaseCriterionInfoQuery();
    ForgetCriterionNames();
    if (!connection->Open(path))
        return false;
    connection->ForgetFileSystemRefusal();
    openedPath_ = path;
    return true;
}

ModelError ModelStore::RequestLock(bool /*exclusive*/) {
    // A file model is used by this process alone: nobody to wait for.
    return ModelErrorNone;
}

ModelError ModelStore::CheckPassword(const wxString& user, const wxString& password) {
    // The typed password is checked against the user's own stored form, read
    // afresh: a hash of it with a new salt would never match, and a store
    // that let anyone in would make the login a formality.
    const wxString userName = user.empty() ? kDefaultUserName : user;
    DecisionMakerTable* table = database_.GetTables().decisionMaker;
    if (!table || !database_.CheckConnection())
        return ModelErrorLoad;
    if (!QueryTable(table, wxS("Name = ") + QuoteSQLString(userName, database_.GetConnection()), wxString()))
        return ModelErrorLoad;
    bool found = false;
    wxString storedForm;
    if (table->GetNext()) {
        found = true;
        storedForm = wxString(table->Password);
    }
    FinishReads();
    return found && VerifyPasswordHash(password, storedForm) ? ModelErrorNone : ModelErrorWrongPassword;
}

CriterionInfoQuery* ModelStore::GetCriterionInfoQuery() {
    if (!criterionInfoQuery_)
        criterionInfoQuery_ = std::make_unique<CriterionInfoQuery>(database_.GetConnection());
    return criterionInfoQuery_.get();
}

void ModelStore::ReleaseCriterionInfoQuery() {
    criterionInfoQuery_.reset();
}

DecisionMaker& ModelStore::GetCurrentUser() {
    return currentUser_;
}

void ModelStore::AddLoginListener(DBLoginListener* listener) {
    loginListeners_.push_back(listener);
}

void ModelStore::RemoveLoginListener(DBLoginListener* listener) {
    const auto it = std::find(loginListeners_.begin(), loginListeners_.end(), listener);
    if (it != loginListeners_.end())
        loginListeners_.erase(it);
}

ModelError ModelStore::SetCurrentUser(const wxString& name, NewUser newUser) {
    currentUser_.SetID(-1);
    const wxString userName = name.empty() ? kDefaultUserName : name;

    DecisionMakerTable* table = database_.GetTables().decisionMaker;
    if (!table)
        return ModelErrorOpen;
    const bool ran =
        QueryTable(table, wxS("Name = ") + QuoteSQLString(userName, database_.GetConnection()), wxString());
    if (!ran)
        return ModelErrorOpen;

    if (table->GetNext()) {
        currentUser_.SetID(table->ID);
        currentUser_.SetPasswordHash(wxString(table->Password));
        currentUser_.SetComments(wxString(table->Comments));
        currentUser_.SetName(wxString(table->Name));
        currentUser_.SetType(table->Type);
        FinishReads();
        return ModelErrorNone;
    }
    FinishReads();
    // Added with an empty password, a typed name would let anyone in.
    if (newUser == NewUser::Refuse)
        return ModelErrorWrongPassword;

    currentUser_.SetID(0);
    currentUser_.SetName(userName);
    currentUser_.SetRole(Role::ModelOwner);
    return InsertDecisionMaker(&currentUser_) ? ModelErrorNone : ModelErrorOpen;
}

bool ModelStore::GenerateRatings(bool withValues) {
    RulerGenerator generator(&database_);
    return generator.GenerateRatings(currentUser_.GetID(), withValues);
}

bool ModelStore::GenerateWeightings(bool withValues) {
    RulerGenerator generator(&database_);
    return generator.GenerateWeightings(currentUser_.GetID(), withValues);
}

bool ModelStore::LoadDMWeights(DMWeightCalculator* calculator) {
    if (!calculator)
        return false;
    const bool loaded = calculator->Load(database_.GetConnection(), true);
    FinishReads();
    return loaded;
}

bool ModelStore::QueryTable(DBTable* table, const wxString& where, const wxString& from) {
    if (!table)
        return false;
    table->SetWhereClause(where);
    table->SetFromClause(from);
    const bool ran = table->Query();
    table->SetWhereClause(wxString());
    table->SetFromClause(wxString());
    return ran;
}

void ModelStore::CommitOutside() {
    if (!StoreTransaction::IsOpen(database_.GetConnection()))
        database_.CommitTrans();
}

void ModelStore::FinishReads() {
    if (DBConnection* connection = database_.GetConnection())
        connection->FinishAllResultSets();
}
