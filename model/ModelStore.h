// The persistence of one open model: opening and login, loads, writes.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "model/Criterion.h"
#include "model/DBLoginListener.h"
#include "model/DecisionMaker.h"
#include "model/Measurement.h"
#include "model/ModelError.h"
#include "model/ModelItem.h"
#include "model/ModelStoreInterface.h"
#include "storage/DBManager.h"
#include "storage/ModelItemID.h"
#include "storage/WeightingMode.h"

class CriterionInfoQuery;
class DBTable;

/// One value that an item holds on one ruler, by the ruler's id.
struct RulerValue {
    int rulerId = 0;
    double value = 0.0;
};
class DMWeightCalculator;

/// One stored row of criterion weights.
struct CriterionWeightRow {
    int decisionMakerId = 0;
    int criterionId = 0;
    double local = 1.0;
    double global = 1.0;
};

/// Takes the rating values of a scan as they are read, without a position
/// object per value: a report of millions of values keeps them as numbers.
class RatingValueSink {
public:
    /// One finite value of a ruler asked for. A ruler's rows for one
    /// alternative come in the order they were stored, so the last one given
    /// is the one a loaded rating keeps.
    virtual void TakeValue(int rulerId, int alternativeId, double value) = 0;
    /// done of about total rows; called every few thousand rows.
    virtual void TakeProgress(long long done, long long total) = 0;

protected:
    ~RatingValueSink() = default;
};

/// The model store: owns the model's DBManager, opens the model database,
/// logs the user in as a decision maker of the model, tells the login
/// listeners, and loads, inserts, updates and deletes model items through
/// the eleven table objects.
///
/// Whether opening a model under a name it does not hold adds that user.
enum class NewUser {
    Add,    ///< the file store's own open: the first open under a name adds it
    Refuse, ///< a login: only the model's own users get in
};

/// Loads hand new objects to the caller, who owns them. Writes commit their
/// work; an operation made of several statements runs as one unit and leaves
/// the file as it was when it fails. Inside a caller's own StoreTransaction
/// nothing is committed until that unit commits.
class ModelStore : public ModelStoreInterface, public DBLoginListenerRegistry {
public:
    /// Closed, no user (id 0); publishes itself to the criteria.
    ModelStore();

    ModelStore(const ModelStore&) = delete;
    ModelStore& operator=(const ModelStore&) = delete;

    /// Ratings and decision-maker weightings stored for the criterion.
    unsigned CountRatingsOfCriterion(int criterionId) override;
    ~ModelStore() override;
    /// Opens the model file at `path` (the working copy) once and logs `user`
    /// in, "Default User" when it is empty. ModelErrorOpen when the file
    /// cannot be opened or prepared, ModelErrorUnreadableFormat for a file
    /// of another format version, which is left untouched. With
    /// NewUser::Refuse a name the model does not hold gets
    /// ModelErrorWrongPassword and nothing is written.
    virtual ModelError Open(const wxString& path, const wxString& user = wxString(), NewUser newUser = NewUser::Add);
    /// Releases the cached criteria query and closes the database; the
    /// listeners are not told.
    virtual void Close();
    /// Writes the committed state of the file the connection has open into
    /// target (a new empty file) through SQLite's own backup, which reads
    /// through the connection's open handle, whatever its name now leads
    /// to. False, the cause kept on the connection, when it fails or a unit
    /// of work is open.
    bool CopyOpenFileTo(const wxString& target);
    /// Moves the connection to path, a copy of the file it has open: every
    /// statement ends, the old file is closed and path opened as Open opens
    /// it, with nothing loaded again and nobody told. False when a unit of
    /// work is open (nothing is done) or path cannot be opened.
    bool MoveTo(const wxString& path);
    /// The model lock between users; this store always grants it.
    virtual ModelError RequestLock(bool exclusive);
    /// Whether a stored criterion has this name, ignoring letter case as
    /// the database's UPPER does.
    virtual bool CriterionNameExists(const wxString& name);
    virtual int CountCriteria();
    /// Whether the password matches the stored form of the user's row (an
    /// empty name means the default user): ModelErrorNone accepted,
    /// ModelErrorWrongPassword refused (also for a user without a row; an
    /// empty stored form admits only the empty password), ModelErrorLoad
    /// when the database does not answer.
    virtual ModelError CheckPassword(const wxString& user, const wxString& password);
    /// The model's weighting mode; WeightingModeDefault without the Properties
    /// table object.
    virtual WeightingMode GetWeightParadigm();
    /// A criteria query on the open database, made on first request and
    /// kept (owned by the store) until released, closed or reopened.
    virtual CriterionInfoQuery* GetCriterionInfoQuery();
    virtual void ReleaseCriterionInfoQuery();
    virtual DecisionMaker& GetCurrentUser();

    // Loads.
    std::unique_ptr<OwnedDecisionMakers> LoadDecisionMakers() override;
    /// Adds every stored alternative to one of the arrays by its reference
    /// flag; the arrays are not emptied first. False when either is missing
    /// or the query fails.
    virtual bool LoadAlternatives(OwnedAlternatives* ordinary, OwnedAlternatives* reference);
    /// Ratings with their values for reports, restricted by three SQL id
    /// lists (empty: no restriction; an empty criterion list leaves
    /// criteriaOut empty). The ratings' criteria are new objects in
    /// criteriaOut; positions point into `alternatives`.
    virtual bool LoadRatings(DecisionMakerArray* decisionMakers, OwnedCriteria* criteriaOut,
                             AlternativeArray* alternatives, OwnedMeasurements* measurementsOut,
                             const wxString& decisionMakerIds, const wxString& criterionIds,
                             const wxString& alternativeIds);
    /// The rating rulers of LoadRatings without values, ordered by id, and
    /// their criteria; nothing is read of the values.
    virtual bool LoadRatingRulers(DecisionMakerArray* decisionMakers, OwnedCriteria* criteriaOut,
                                  OwnedMeasurements* measurementsOut, const wxString& decisionMakerIds,
                                  const wxString& criterionIds);
    /// Every finite value of the rulers listed (ascending ids) into the
    /// sink, read with SQLite's own column calls; false when the read fails.
    virtual bool ReadRatingValues(const std::vector<int>& rulerIds, RatingValueSink& sink);
    /// The criterion's rating rulers without values; only the current user's
    /// unless `all`. Null when the query fails.
    virtual std::unique_ptr<OwnedMeasurements> LoadRatingsOfCriterion(int criterionId,
                                                                      DecisionMakerArray* decisionMakers, bool all);
    virtual std::unique_ptr<OwnedMeasurements> LoadWeightingsOfCriterion(int criterionId,
                                                                         DecisionMakerArray* decisionMakers, bool all);
    /// Adds the criterion's decision-maker weightings to `out`, then sets
    /// the read-only flags of all of `out` by owner.
    virtual bool LoadDMWeightingsOfCriterion(OwnedMeasurements* out, int criterionId,
                                             DecisionMakerArray* decisionMakers, bool all);
    /// Positions of the ruler on the given alternatives; values of others are
    /// left out. An empty array for a ruler without values, null on failure.
    virtual std::unique_ptr<PositionArray> LoadRatingValues(int rulerId, AlternativeArray* alternatives);
    /// Positions on the children of `criterion`; other rows are left out.
    virtual std::unique_ptr<PositionArray> LoadWeightingValues(int weightRulerId, Criterion* criterion);
    /// Positions of the decision makers; one not in the array gets a
    /// position without item.
    virtual std::unique_ptr<PositionArray> LoadDMWeightingValues(int dmRulerId, DecisionMakerArray* decisionMakers);
    /// The reference ratings without values into `out` (emptied first),
    /// every one read-only as asked.
    virtual bool LoadReferenceRatings(OwnedMeasurements* out, DecisionMakerArray* decisionMakers, bool readOnly);
    /// The children of a criterion, sorted by id; null when the query fails.
    /// A row that would make the tree loop (the criterion itself, or the
    /// id that means "no item") is left out.
    virtual std::unique_ptr<OwnedCriteria> LoadChildCriteria(int parentId);
    /// The stored root (the lowest id without parent), or a new root named
    /// "Criteria" stored at once when the file has none; null on failure.
    /// A new root is remembered as made up (LeaveOutMadeUpRoot).
    virtual std::unique_ptr<Criterion> LoadRootCriterion();
    /// Takes the root that LoadRootCriterion made up for a file without one
    /// out of the copy of the model file at copyPath, as long as nothing
    /// hangs on it there (no criterion, ruler, weight or value names it): a
    /// save must not add to the user's file a criterion that the user never
    /// made. True when there is nothing to take out or it was taken out or
    /// kept; false when the copy cannot be changed.
    bool LeaveOutMadeUpRoot(const wxString& copyPath);
    /// The names of the stored criteria that the tree under the root never
    /// reaches (a parent chain that loops or names a missing criterion, a
    /// second root and what hangs below it), sorted; false when the
    /// criteria cannot be read.
    bool FindUnreachableCriteria(int rootId, wxArrayString& names);
    /// The rulers holding a value that cannot be placed (NULL, text, NaN or
    /// an infinity), as their measurement kind's display name and their
    /// name, in kind order and then by name.
    bool FindRulersWithUnreadableValues(wxArrayString& kinds, wxArrayString& names);
    /// The alternative's readable values on every stored rating, reference
    /// ratings and every decision maker's included; false when the query fails.
    bool LoadValuesOfAlternative(int alternativeId, std::vector<RulerValue>& out);
    /// The criterion's readable values on every stored criteria weighting.
    bool LoadValuesOfCriterion(int criterionId, std::vector<RulerValue>& out);
    /// Whether a rating (or, with weighting, a criteria weighting) of that id is stored.
    bool RulerExists(int rulerId, bool weighting);
    /// The values that the decision maker's ratings of the criterion hold
    /// twice or more for one alternative, as the rating's name and the
    /// alternative's, by rating and then alternative name; false when they
    /// cannot be read.
    bool FindRepeatedRatingValues(int decisionMakerId, int criterionId, wxArrayString& rulers,
                                  wxArrayString& alternatives);
    /// The stored weights of the pair, 1.0 and 1.0 without a row; false only
    /// without the table object.
    virtual bool GetCriterionWeights(int criterionId, int decisionMakerId, double* local, double* global);
    /// Every stored row of criterion weights in stored order, read as
    /// GetCriterionWeights reads one; false when they cannot be read.
    bool LoadCriterionWeights(std::vector<CriterionWeightRow>& out);

    // Writes.
    virtual bool StoreRatingValue(int rulerId, int alternativeId, double value);
    virtual bool StoreWeightingValue(int weightRulerId, int criterionId, double value);
    virtual bool StoreDMWeightingValue(int dmRulerId, int decisionMakerId, double value);
    /// Inserts the positions of a ruler whose values were deleted before,
    /// through one prepared statement: one row per item, the last value
    /// given for it. False (nothing kept by itself) when a row fails.
    bool InsertMeasurementValues(const Measurement* measurement);
    virtual bool InsertAlternative(Alternative* alternative);
    virtual bool InsertCriterion(Criterion* criterion);
    virtual bool InsertMeasurement(Measurement* measurement);
    bool InsertDecisionMaker(DecisionMaker* decisionMaker) override;
    virtual bool UpdateAlternative(Alternative* alternative);
    virtual bool UpdateCriterion(Criterion* criterion);
    virtual bool SaveMeasurement(Measurement* measurement);
    bool UpdateDecisionMaker(DecisionMaker* decisionMaker) override;
    virtual bool DeleteAlternative(Alternative* alternative);
    /// Deletes the criterion's rulers with their values, its places on its
    /// parent's weightings and its row. Refused while child criteria rows
    /// remain: the children go first, and none may be left without parent.
    virtual bool DeleteCriterion(Criterion* criterion);
    /// DeleteCriterion for every criterion of the list at once (a criterion
    /// and its subtree), all or nothing: refused while a criterion outside
    /// the list names one in it as its parent.
    bool DeleteCriteria(const std::vector<int>& ids);
    virtual bool DeleteMeasurement(Measurement* measurement);
    virtual bool DeleteMeasurementValues(Measurement* measurement);
    /// Deletes the decision maker with its rulers and their values and its
    /// places on other decision makers' weightings; all or nothing.
    bool DeleteDecisionMaker(DecisionMaker* decisionMaker) override;
    /// Adds the current user's missing rating rulers (values 0 with
    /// `withValues`).
    virtual bool GenerateRatings(bool withValues);
    /// Adds the current user's missing criteria weightings (values 1 with
    /// `withValues`).
    virtual bool GenerateWeightings(bool withValues);
    /// Lets the calculator read the decision-maker weightings.
    virtual bool LoadDMWeights(DMWeightCalculator* calculator);

    // The login listener registry.
    void AddLoginListener(DBLoginListener* listener) override;
    void RemoveLoginListener(DBLoginListener* listener) override;

    /// Logs the user in: reads the decision maker of that name ("Default
    /// User" for an empty name), or inserts it as a model owner unless
    /// `newUser` refuses names the model does not hold
    /// (ModelErrorWrongPassword). ModelErrorOpen when reading or inserting fails.
    ModelError SetCurrentUser(const wxString& name, NewUser newUser = NewUser::Add);

    /// The model database; the listeners get it when it is opened.
    DBManager& GetDatabase() { return database_; }
    /// The tables whose absence made the last Open refuse the file (27).
    const wxArrayString& GetMissingTables() const { return missingTables_; }
    /// The tables that lost their key, after Open answered ModelErrorMissingKeys.
    const wxArrayString& GetTablesWithoutKey() const { return tablesWithoutKey_; }

private:
    /// Adds the index that finds one rating's values.
    void AddRatingIndex();
    /// The condition on RulerValues that picks the rows meeting the given
    /// condition on AlternativeID, written so that the rating index finds
    /// them; the condition alone where the file has no such index.
    wxString OnEveryRuler(const wxString& alternativeCondition);
    /// Whether the file that the probe could not open is a model that lost
    /// some of its tables; their names are kept for the error text.
    bool IsDamaged(DBManager& probe);
    /// Sets where and from clauses, queries, and resets both.
    bool QueryTable(DBTable* table, const wxString& where, const wxString& from);
    /// Rating measurements from the current Ruler result, merged with the
    /// current RulerValues result when alternatives are given.
    bool BuildRatings(OwnedMeasurements* out, DecisionMakerArray* decisionMakers, CriterionArray* criteria,
                      AlternativeArray* alternatives);
    /// The positions of one ruler from the RulerValues result, which is read
    /// on from its current row; `valuesPending` tells whether one is held.
    std::unique_ptr<PositionArray> TakeRulerValues(int rulerId, AlternativeArray* alternatives, bool& valuesPending);
    /// Replaces the criteria of `out` by those with the listed ids.
    void LoadCriteriaByIds(OwnedCriteria* out, const wxString& criterionIds);
    void SetReadOnlyByOwner(MeasurementArray* measurements);

    void FillAlternativeRow(const Alternative* alternative);
    void FillCriterionRow(const Criterion* criterion);
    void FillDecisionMakerRow(const DecisionMaker* decisionMaker);
    void FillRulerRow(const Measurement* measurement);
    void FillWeightRulerRow(const Measurement* measurement);
    void FillDMRulerRow(const Measurement* measurement);
    /// The id of the measurement's decision maker, else the current user's.
    int OwnerIdOf(const Measurement* measurement);

    /// Inserts the filled row and writes the new id into the item (-1 on
    /// failure).
    bool InsertFilledRow(DBTable* table, ModelItem* item);
    /// Updates the filled row of `id` when it exists.
    template <typename Table, typename Fill>
    bool UpdateRow(Table* table, int id, Fill fill);
    /// Writes one value of one item on one ruler: update when the pair has a
    /// row, else insert.
    template <typename Table>
    bool StoreValue(Table* table, std::int32_t& rulerKey, std::int32_t& itemKey, int rulerId, int itemId, double value);

    bool DeleteRatingsOfDecisionMaker(int decisionMakerId);
    bool DeleteWeightingsOfDecisionMaker(int decisionMakerId);
    bool DeleteDMWeightingsOfDecisionMaker(int decisionMakerId);

    /// The name as the database's UPPER writes it; false when it cannot be
    /// asked.
    bool FoldCriterionName(const wxString& name, wxString* folded);
    /// Reads the folded names of all stored criteria once, and again after
    /// anything on the connection may have been undone; false when they
    /// cannot be read.
    bool KnowCriterionNames();
    /// Whether the names read are still those of the file.
    bool CriterionNamesCurrent() const;
    void ForgetCriterionNames();

    /// Commits when no caller's unit is open; inside one, the unit commits.
    void CommitOutside();
    /// Ends every statement still being read, so none holds the file.
    void FinishReads();

    DecisionMaker currentUser_;
    DBManager database_;
    std::unique_ptr<CriterionInfoQuery> criterionInfoQuery_;
    std::vector<DBLoginListener*> loginListeners_;
    wxArrayString missingTables_;
    wxArrayString tablesWithoutKey_;
    /// The id of the root that the open made up; 0 for a stored one.
    int madeUpRootId_ = 0;
    /// The path of the last Open.
    wxString openedPath_;
    /// The folded names of the stored criteria, read once a name is looked
    /// for and kept while only this store writes them: a file model is used
    /// by this process alone. Forgotten at open and close (a unit taken back
    /// reloads the model), when a criterion is renamed, when one goes, and
    /// after a rollback or a failed statement, which may have taken back an
    /// insert.
    std::multiset<wxString> criterionNames_;
    bool criterionNamesKnown_ = false;
    unsigned long criterionNamesMark_ = 0; // the connection's undo mark then
};
