// The load operations of the model store.
#include "model/ModelStore.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <map>
#include <vector>

#include "model/ModelTexts.h"
#include "storage/DBConnection.h"
#include "storage/ModelItemID.h"
#include "storage/SQLiteConnection.h"
#include "storage/SQLiteStatement.h"
#include "storage/SchemaTables.h"

#include <wx/log.h>

namespace {

// Prints the id as an unsigned decimal, so 42 becomes "42"; every id and count spliced into SQL
// text in this file passes through here or through Quoted.
wxString Decimal(int value) {
    return wxString::Format(wxS("%u"), static_cast<unsigned>(value));
}

// A number inside apostrophes, as the per-ruler and per-criterion lookups write it.
wxString Quoted(int value) {
    // For 7 this yields '7', the form the per-ruler and per-criterion WHERE clauses below compare
    // their id columns with.
    return wxS("'") + Decimal(value) + wxS("'");
}

// Binary search by id, so the array must be sorted by ascending id, as LoadDecisionMakers delivers
// it. A null array or an id not present yields null; for ids 2, 5, 9 and key 5, lower_bound stops
// on 5 and returns it, while key 6 stops on 9 and returns null.
DecisionMaker* FindDecisionMaker(const DecisionMakerArray* decisionMakers, int id) {
    if (!decisionMakers)
        return nullptr;
    const auto it = std::lower_bound(decisionMakers->begin(), decisionMakers->end(), id,
                                     [](const DecisionMaker* d, int key) { return d->GetID() < key; });
    return it != decisionMakers->end() && (*it)->GetID() == id ? *it : nullptr;
}

// Same search as FindDecisionMaker, over criteria; it finds an id only when the array is sorted by
// ascending id.
Criterion* FindCriterion(const CriterionArray* criteria, int id) {
    if (!criteria)
        return nullptr;
    const auto it = std::lower_bound(criteria->begin(), criteria->end(), id,
                                     [](const Criterion* c, int key) { return c->GetID() < key; });
    return it != criteria->end() && (*it)->GetID() == id ? *it : nullptr;
}

// The Val column of a values table; a row whose value is NULL (a NaN is
// stored as one), text or infinite holds nothing that a ruler could place.
bool HasUsableValue(const DBTable& table, double value) {
    // Finds the column by name on each call; a table without a Val column never yields a usable
    // value.
    for (size_t i = 0; i < table.GetColumnCount(); ++i)
        if (wxString(table.GetColumnDef(i)->name) == wxS("Val"))
            return table.HasValue(i) && std::isfinite(value);
    return false;
}

// The condition on a values table that picks the values above: a missing
// value, an infinite one, or text or a blob, which SQLite sorts above every
// number. Two comparisons per value read the column at half the cost of
// testing its type by name, on every value of the file at each open.
const wxChar* const kUnreadableValue =
    wxS("Val IS NULL OR NOT (Val BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308)");

// Only a stored 1 marks the criterion as preferred higher; 0, 2 or any other number reads as
// lower.
std::unique_ptr<Criterion> NewCriterionFromRow(const CriterionTable& row) {
    auto criterion = std::make_unique<Criterion>(row.ID, wxString(row.Name), row.IsPreferredHigher == 1);
    criterion->SetComments(wxString(row.Comments));
    return criterion;
}

// The rulers of the listed criteria and decision makers; the lists are
// checked id lists, empty for no restriction.
wxString RulerCondition(const wxString& decisionMakerIds, const wxString& criterionIds) {
    // For decision makers "(3,5)" and criteria "(2)" this builds "Ruler.CriterionID IN (2) AND
    // Ruler.DecisionMakerID IN (3,5)". With both lists empty it stays empty, which the callers
    // treat as no restriction.
    wxString condition;
    if (!criterionIds.empty())
        condition = wxS("Ruler.CriterionID IN ") + criterionIds;
    if (!decisionMakerIds.empty()) {
        if (!condition.empty())
            condition += wxS(" AND ");
        // The leading space is harmless SQL, so the decision-maker part needs no separate case
        // when it stands alone.
        condition += wxS(" Ruler.DecisionMakerID IN ") + decisionMakerIds;
    }
    return condition;
}

// One row of rating values: the ruler's value of an alternative when the
// row holds an id and a finite number, false for anything else.
bool ReadRatingValue(const SQLiteStatement& row, int alternativeColumn, int& alternativeId, double& value) {
    // The value sits in the column right after the id, so callers pass the id column: 0 for the
    // per-ruler query, 1 for the scan.
    std::int32_t id = 0;
    if (!row.ReadID(alternativeColumn, id) || !row.ReadNumber(alternativeColumn + 1, value) || !std::isfinite(value))
        return false;
    alternativeId = id;
    return true;
}

// How many rows between two progress reports.
constexpr long long kProgressRows = 16384;

// A few rulers, each found through the index on the ruler.
bool ReadRatingValuesByRuler(DBConnection& connection, const std::vector<int>& rulerIds, RatingValueSink& sink) {
    // Prepared once and restarted with each ruler id, so the statement is compiled a single time
    // however many rulers are asked for.
    SQLiteStatement query(connection, "SELECT AlternativeID, Val FROM RulerValues WHERE RulerID = ?");
    if (!query.IsOk())
        return false;
    long long done = 0;
    // Progress here counts rulers, not rows: the caller is told which ruler index has been reached
    // out of the list's length.
    sink.TakeProgress(0, static_cast<long long>(rulerIds.size()));
    for (size_t index = 0; index < rulerIds.size(); ++index) {
        const int rulerId = rulerIds[index];
        if (!query.Restart(rulerId))
            return false;
        SQLiteStatement::Step step;
        while ((step = query.Next()) == SQLiteStatement::Step::Row) {
            // Reports fall every 16384 rows read, counted over all rulers together, but carry the
            // index of the ruler being read.
            if (++done % kProgressRows == 0)
                sink.TakeProgress(static_cast<long long>(index), static_cast<long long>(rulerIds.size()));
            int alternativeId = 0;
            double value = 0;
            if (ReadRatingValue(query, 0, alternativeId, value))
                sink.TakeValue(rulerId, alternativeId, value);
        }
        // A ruler whose rows end in Failed stops the whole read; the values already handed to the
        // sink stay with it.
        if (step == SQLiteStatement::Step::Failed)
            return false;
    }
    return true;
}

// Most rulers: one scan of the table, which reads each page once.
bool ReadRatingValuesByScan(DBConnection& connection, const std::vector<int>& rulerIds, RatingValueSink& sink) {
    // The highest row id stands for the number of rows: counting them
    // would read the table once more.
    long long total = 0;
    {
        // Opened in its own block so this statement is finished before the scan opens the table
        // again.
        SQLiteStatement highest(connection, "SELECT MAX(rowid) FROM RulerValues");
        if (!highest.IsOk() || highest.Next() != SQLiteStatement::Step::Row)
            return false;
        total = highest.ReadInteger(0);
    }
    // No ORDER BY: rows come in table order, which is why the ruler check below is repeated
    // whenever the ruler id changes.
    SQLiteStatement query(connection, "SELECT RulerID, AlternativeID, Val FROM RulerValues");
    if (!query.IsOk())
        return false;
    // lastKnown makes the first row always run a search, even when its ruler id equals the
    // starting 0 of lastRuler.
    std::int32_t lastRuler = 0;
    bool lastWanted = false, lastKnown = false;
    long long done = 0;
    // Told before the first rows too: the caller's set-up took a while.
    sink.TakeProgress(0, total);
    SQLiteStatement::Step step;
    while ((step = query.Next()) == SQLiteStatement::Step::Row) {
        // Here progress counts rows against the highest row id, so the fraction can stay below one
        // when row ids have gaps.
        if (++done % kProgressRows == 0)
            sink.TakeProgress(done, total);
        std::int32_t rulerId = 0;
        // A row whose ruler id cannot be read is skipped, and its value is not offered to the
        // sink.
        if (!query.ReadID(0, rulerId))
            continue;
        // A ruler's values mostly lie together: one search per run of them.
        if (rulerId != lastRuler || !lastKnown) {
            lastRuler = rulerId;
            lastKnown = true;
            // binary_search needs rulerIds in ascending order; an unsorted list would drop values
            // of rulers that were asked for.
            lastWanted = std::binary_search(rulerIds.begin(), rulerIds.end(), rulerId);
        }
        int alternativeId = 0;
        double value = 0;
        if (lastWanted && ReadRatingValue(query, 1, alternativeId, value))
            sink.TakeValue(rulerId, alternativeId, value);
    }
    // Any end other than Done, such as a failed step, reports failure after the values read so far
    // have been passed on.
    return step == SQLiteStatement::Step::Done;
}

std::unique_ptr<PositionArray> NewPositionArray() {
    return std::make_unique<PositionArray>();
}

} // namespace

// Adds the rows of the rating-ruler table and the decision-maker-weighting table that name this
// criterion; a missing table adds nothing and a negative count adds zero.
unsigned ModelStore::CountRatingsOfCriterion(int criterionId) {
    const SchemaTables& tables = database_.GetTables();
    const wxString where = wxS("CriterionID = ") + Quoted(criterionId);
    unsigned count = 0;
    for (DBTable* table : {static_cast<DBTable*>(tables.ruler), static_cast<DBTable*>(tables.dmRuler)}) {
        if (!table)
            continue;
        table->SetWhereClause(where);
        count += static_cast<unsigned>(std::max(0, static_cast<int>(table->Count())));
        // The filter is cleared after each count, so later queries on these shared table objects
        // are not narrowed to this criterion.
        table->SetWhereClause(wxString());
    }
    return count;
}

bool ModelStore::CriterionNameExists(const wxString& name) {
    // Asked once or twice for every criterion pasted or imported: a scan of
    // every stored name each time would cost their square.
    wxString folded;
    // The cached set holds names folded by UPPER, so the name must be folded the same way before
    // lookup. When the cache cannot be built, the query below compares with UPPER on both sides.
    if (KnowCriterionNames() && FoldCriterionName(name, &folded))
        return criterionNames_.count(folded) != 0;
    CriterionTable* table = database_.GetTables().criterion;
    if (!table)
        return false;
    // The name is quoted for SQL before splicing, so names with apostrophes still compare as text.
    const wxString where = wxS("UPPER(Name) = UPPER(") + QuoteSQLString(name, database_.GetConnection()) + wxS(")");
    const bool found = QueryTable(table, where, wxString()) && table->GetNext();
    FinishReads();
    return found;
}

// Uses the database's own UPPER so a folded name matches the names KnowCriterionNames stored. It
// fails on a missing connection, a null output or a failed statement.
bool ModelStore::FoldCriterionName(const wxString& name, wxString* folded) {
    DBConnection* connection = database_.GetConnection();
    if (!connection || !folded)
        return false;
    SQLiteStatement upper(*connection, "SELECT UPPER(?)");
    if (!upper.IsOk() || !upper.Bind(1, name) || upper.Next() != SQLiteStatement::Step::Row)
        return false;
    *folded = upper.ReadString(0);
    return true;
}

// The cached set counts as current only while the connection's undo mark equals the one taken when
// the set was built; any change to that mark invalidates it.
bool ModelStore::CriterionNamesCurrent() const {
    const DBConnection* connection = database_.GetConnection();
    return criterionNamesKnown_ && connection && connection->GetUndoMark() == criterionNamesMark_;
}

bool ModelStore::KnowCriterionNames() {
    if (CriterionNamesCurrent())
        return true;
    DBConnection* connection = database_.GetConnection();
    if (!connection || !connection->IsOpen())
        return false;
    // The mark is taken before reading, so a write made during the read shows up as a changed mark
    // below and the set is dropped.
    criterionNames_.clear();
    criterionNamesMark_ = connection->GetUndoMark();
    // Rows with a NULL name are left out, so they never make a name count as taken.
    SQLiteStatement names(*connection, "SELECT UPPER(Name) FROM Criterion WHERE Name IS NOT NULL");
    SQLiteStatement::Step step = names.IsOk() ? names.Next() : SQLiteStatement::Step::Failed;
    for (; step == SQLiteStatement::Step::Row; step = names.Next())
        criterionNames_.insert(names.ReadString(0));
    // A read that ended in anything but Done, or during which the mark moved, leaves the cache
    // empty and unknown, and callers fall back to querying.
    criterionNamesKnown_ = step == SQLiteStatement::Step::Done && connection->GetUndoMark() == criterionNamesMark_;
    if (!criterionNamesKnown_)
        criterionNames_.clear();
    return criterionNamesKnown_;
}

// Clears the cache unconditionally; the next lookup rebuilds it from the file.
void ModelStore::ForgetCriterionNames() {
    criterionNamesKnown_ = false;
    criterionNames_.clear();
}

int ModelStore::CountCriteria() {
    CriterionTable* table = database_.GetTables().criterion;
    if (!table)
        return 0;
    // Both clauses are reset first, so a filter left by another caller on this shared table object
    // does not shrink the count.
    table->SetWhereClause(wxString());
    table->SetFromClause(wxString());
    return table->Count();
}

WeightingMode ModelStore::GetWeightParadigm() {
    PropertiesTable* table = database_.GetTables().properties;
    // Without a properties table the default weighting mode is returned rather than a failure.
    return table ? table->GetWeightingMode() : kDefaultWeightingMode;
}

std::unique_ptr<OwnedDecisionMakers> ModelStore::LoadDecisionMakers() {
    DecisionMakerTable* table = database_.GetTables().decisionMaker;
    if (!table)
        return nullptr;
    // Sorting by ID is what lets FindDecisionMaker binary-search the returned array. The order is
    // reset right after the query, whether it ran or not.
    table->SetOrderByClause(wxS("ID"));
    const bool ran = QueryTable(table, wxString(), wxString());
    table->SetOrderByClause(wxString());
    if (!ran)
        return nullptr;
    // An empty table gives an empty array, not null; null means the query failed or the table
    // object is missing.
    auto decisionMakers = std::make_unique<OwnedDecisionMakers>();
    while (table->GetNext()) {
        auto decisionMaker = std::make_unique<DecisionMaker>(table->ID, wxString(table->Name), table->Type);
        decisionMaker->SetPasswordHash(wxString(table->Password));
        decisionMaker->SetComments(wxString(table->Comments));
        decisionMakers->Adopt(std::move(decisionMaker));
    }
    return decisionMakers;
}

bool ModelStore::LoadAlternatives(OwnedAlternatives* ordinary, OwnedAlternatives* reference) {
    AlternativeTable* table = database_.GetTables().alternative;
    if (!table || !ordinary || !reference)
        return false;
    table->SetOrderByClause(wxS("ID"));
    const bool ran = QueryTable(table, wxString(), wxString());
    table->SetOrderByClause(wxString());
    if (!ran)
        return false;
    while (table->GetNext()) {
        auto alternative = std::make_unique<Alternative>(table->ID, wxString(table->Name));
        // Bit 0 of Type marks a reference alternative; the other bits play no part here.
        alternative->SetReference((table->Type & 1) != 0);
        alternative->SetComments(wxString(table->Comments));
        OwnedAlternatives* into = alternative->IsReference() ? reference : ordinary;
        into->Adopt(std::move(alternative));
    }
    return true;
}

bool ModelStore::LoadRatings(DecisionMakerArray* decisionMakers, OwnedCriteria* criteriaOut,
                             AlternativeArray* alternatives, OwnedMeasurements* measurementsOut,
                             const wxString& decisionMakerIds, const wxString& criterionIds,
                             const wxString& alternativeIds) {
    // The output is emptied, and the criteria are reloaded, before any check, so on failure both
    // outputs may already have changed.
    DeleteMeasurements(measurementsOut);
    LoadCriteriaByIds(criteriaOut, criterionIds);

    const SchemaTables& tables = database_.GetTables();
    RulerTable* rulers = tables.ruler;
    RulerValuesTable* values = tables.rulerValues;
    if (!rulers || !values)
        return false;
    // The lists are spliced into the statements: only integer id lists may.
    for (const wxString* list : {&decisionMakerIds, &criterionIds, &alternativeIds})
        if (!list->empty() && !IsSQLIDList(*list))
            return false;

    // Rulers and values must both come out sorted by ruler id: BuildRatings walks the two result
    // sets side by side, taking each ruler's values as it meets that ruler.
    const wxString rulerCondition = RulerCondition(decisionMakerIds, criterionIds);
    wxString valueCondition = wxS("Ruler.ID = RulerValues.RulerID ");
    if (!rulerCondition.empty())
        valueCondition += wxS("AND ") + rulerCondition;
    if (!alternativeIds.empty())
        valueCondition += wxS(" AND AlternativeID IN ") + alternativeIds;

    rulers->SetFromClause(wxString());
    rulers->SetWhereClause(rulerCondition);
    rulers->SetOrderByClause(wxS("ID"));
    // The extra FROM entry joins Ruler, so the ruler filter applies to values as well. With
    // criteria "(2)" and alternatives "(8)" the value condition reads "Ruler.ID =
    // RulerValues.RulerID AND Ruler.CriterionID IN (2) AND AlternativeID IN (8)".
    values->SetFromClause(wxS(", Ruler"));
    values->SetWhereClause(valueCondition);
    values->SetOrderByClause(wxS("RulerID"));

    bool result = false;
    // The values query only runs when the rulers query succeeded; both stay open while
    // BuildRatings reads them.
    if (rulers->Query() && values->Query())
        result = BuildRatings(measurementsOut, decisionMakers, criteriaOut, alternatives);

    // Every clause set above is cleared, whatever the result, so the shared table objects return
    // to unfiltered for the next caller.
    for (DBTable* table : {static_cast<DBTable*>(rulers), static_cast<DBTable*>(values)}) {
        table->SetWhereClause(wxString());
        table->SetFromClause(wxString());
        table->SetOrderByClause(wxString());
    }
    FinishReads();
    return result;
}

bool ModelStore::LoadRatingRulers(DecisionMakerArray* decisionMakers, OwnedCriteria* criteriaOut,
                                  OwnedMeasurements* measurementsOut, const wxString& decisionMakerIds,
                                  const wxString& criterionIds) {
    // Only ruler rows are read: BuildRatings is given no alternatives, so these measurements get
    // no positions.
    DeleteMeasurements(measurementsOut);
    LoadCriteriaByIds(criteriaOut, criterionIds);
    RulerTable* rulers = database_.GetTables().ruler;
    if (!rulers || !measurementsOut)
        return false;
    for (const wxString* list : {&decisionMakerIds, &criterionIds})
        if (!list->empty() && !IsSQLIDList(*list))
            return false;
    rulers->SetFromClause(wxString());
    rulers->SetWhereClause(RulerCondition(decisionMakerIds, criterionIds));
    rulers->SetOrderByClause(wxS("ID"));
    // The id lists were checked above before RulerCondition splices them into the WHERE clause.
    const bool result = rulers->Query() && BuildRatings(measurementsOut, decisionMakers, criteriaOut, nullptr);
    // A report's snapshot, gone before any alternative can be.
    for (Measurement* measurement : *measurementsOut)
        measurement->SetObservingItems(false);
    rulers->SetWhereClause(wxString());
    rulers->SetOrderByClause(wxString());
    FinishReads();
    return result;
}

bool ModelStore::ReadRatingValues(const std::vector<int>& rulerIds, RatingValueSink& sink) {
    DBConnection* connection = database_.GetConnection();
    if (!connection || !connection->IsOpen())
        return false;
    // An empty list is a success that touches neither the sink nor the database.
    if (rulerIds.empty())
        return true;
    // No statement of the table layer may stay open beside these.
    FinishReads();
    long long rulerCount = 0;
    bool indexed = false;
    {
        // One statement fetches both the ruler count and whether the ruler index exists, for the
        // choice below.
        SQLiteStatement count(*connection, "SELECT (SELECT COUNT(*) FROM Ruler), EXISTS (SELECT 1 FROM sqlite_master "
                                           "WHERE type = 'index' AND name = 'RulerValuesByRuler')");
        if (!count.IsOk() || count.Next() != SQLiteStatement::Step::Row)
            return false;
        rulerCount = count.ReadInteger(0);
        indexed = count.ReadInteger(1) != 0;
    }
    // Per-ruler lookups are chosen only with the index and when fewer than a quarter of all rulers
    // are wanted. Of 1000 rulers, asking for 100 gives 400 < 1000 and uses the index; asking for
    // 300 gives 1200 and scans.
    if (indexed && static_cast<long long>(rulerIds.size()) * 4 < rulerCount)
        return ReadRatingValuesByRuler(*connection, rulerIds, sink);
    return ReadRatingValuesByScan(*connection, rulerIds, sink);
}

std::unique_ptr<OwnedMeasurements> ModelStore::LoadRatingsOfCriterion(int criterionId,
                                                                      DecisionMakerArray* decisionMakers, bool all) {
    RulerTable* table = database_.GetTables().ruler;
    if (!table)
        return nullptr;
    // With all set, every ruler of the criterion is loaded; otherwise only those of the current
    // user.
    wxString where = wxS("CriterionID = ") + Decimal(criterionId);
    if (!all)
        where += wxS(" AND DecisionMakerID = ") + Decimal(currentUser_.GetID());
    if (!QueryTable(table, where, wxString()))
        return nullptr;
    auto measurements = std::make_unique<OwnedMeasurements>();
    // No criteria and no alternatives are passed, so these rulers get neither a criterion link nor
    // positions.
    if (!BuildRatings(measurements.get(), decisionMakers, nullptr, nullptr))
        return nullptr;
    SetReadOnlyByOwner(measurements.get());
    return measurements;
}

std::unique_ptr<OwnedMeasurements> ModelStore::LoadWeightingsOfCriterion(int criterionId,
                                                                         DecisionMakerArray* decisionMakers, bool all) {
    WeightRulerTable* table = database_.GetTables().weightRuler;
    if (!table)
        return nullptr;
    wxString where = wxS("CriterionID = ") + Decimal(criterionId);
    // Weighting rulers record their owner in DMOwnerID rather than in a DecisionMakerID column.
    if (!all)
        where += wxS(" AND DMOwnerID = ") + Decimal(currentUser_.GetID());
    if (!QueryTable(table, where, wxString()))
        return nullptr;
    auto measurements = std::make_unique<OwnedMeasurements>();
    while (table->GetNext()) {
        auto measurement = std::make_unique<Measurement>(table->ID, wxString(table->Name), MeasurementCriteriaWeighting,
                                                         (table->Type & 1) != 0);
        // Without a decision-maker array the measurements keep no owner, and SetReadOnlyByOwner
        // then leaves them unchanged.
        if (decisionMakers)
            measurement->SetDecisionMaker(FindDecisionMaker(decisionMakers, table->DMOwnerID));
        measurement->SetComments(wxString(table->Comments));
        measurements->Adopt(std::move(measurement));
    }
    SetReadOnlyByOwner(measurements.get());
    return measurements;
}

bool ModelStore::LoadDMWeightingsOfCriterion(OwnedMeasurements* out, int criterionId,
                                             DecisionMakerArray* decisionMakers, bool all) {
    DMRulerTable* table = database_.GetTables().dmRuler;
    if (!table || !out)
        return false;
    wxString where = wxS("CriterionID = ") + Decimal(criterionId);
    if (!all)
        where += wxS(" AND DecisionMakerID = ") + Decimal(currentUser_.GetID());
    if (!QueryTable(table, where, wxString()))
        return false;
    // Rows are appended to out without clearing it, and the read-only pass below covers everything
    // out holds, including earlier entries.
    while (table->GetNext()) {
        auto measurement = std::make_unique<Measurement>(table->ID, wxString(table->Name), MeasurementDMWeighting,
                                                         (table->Type & 1) != 0);
        measurement->SetDecisionMaker(FindDecisionMaker(decisionMakers, table->DecisionMakerID));
        measurement->SetComments(wxString(table->Comments));
        out->Adopt(std::move(measurement));
    }
    SetReadOnlyByOwner(out);
    return true;
}

std::unique_ptr<PositionArray> ModelStore::LoadRatingValues(int rulerId, AlternativeArray* alternatives) {
    RulerValuesTable* table = database_.GetTables().rulerValues;
    if (!table)
        return nullptr;
    if (!QueryTable(table, wxS("RulerID = ") + Quoted(rulerId), wxString()))
        return nullptr;
    // The first row is fetched here because TakeRulerValues expects a row already pending when it
    // starts.
    bool pending = table->GetNext();
    return TakeRulerValues(rulerId, alternatives, pending);
}

std::unique_ptr<PositionArray> ModelStore::LoadWeightingValues(int weightRulerId, Criterion* criterion) {
    WeightRulerValuesTable* table = database_.GetTables().weightRulerValues;
    if (!table)
        return nullptr;
    if (!QueryTable(table, wxS("WeightRulerID = ") + Quoted(weightRulerId), wxString()))
        return nullptr;
    auto positions = NewPositionArray();
    while (table->GetNext()) {
        // Values whose criterion is not a child of the given criterion, or with no criterion
        // given, are dropped.
        Criterion* child = criterion ? criterion->FindChildByID(table->CriterionID) : nullptr;
        if (child && HasUsableValue(*table, table->Val))
            positions->push_back(new Position(child, table->Val));
    }
    return positions;
}

wxString ModelStore::OnEveryRuler(const wxString& alternativeCondition) {
    DBConnection* connection = database_.GetConnection();
    bool indexed = false;
    if (connection && connection->IsOpen()) {
        // Looks up the ruler index by name, as ReadRatingValues does, on every call.
        SQLiteStatement probe(*connection, "SELECT EXISTS (SELECT 1 FROM sqlite_master "
                                           "WHERE type = 'index' AND name = 'RulerValuesByRuler')");
        indexed = probe.IsOk() && probe.Next() == SQLiteStatement::Step::Row && probe.ReadInteger(0) != 0;
    }
    // The index leads with the ruler: one alternative's values are a
    // lookup per ruler, where the alternative alone reads every value of
    // the model. The rulers are taken from the values themselves, one
    // step along the index each, so a value whose ruler is gone is met as
    // before. Without the index each step would read the whole table.
    if (!indexed)
        return alternativeCondition;
    // The recursive part walks the distinct ruler ids in ascending order, one index step each: for
    // values with rulers 3, 3, 7, 9 it yields 3, 7, 9 and then NULL, which ends it; the NULL is
    // filtered out.
    return wxS("RulerID IN (WITH RECURSIVE present(id) AS (SELECT MIN(RulerID) FROM RulerValues UNION ALL "
               "SELECT (SELECT MIN(RulerID) FROM RulerValues WHERE RulerID > present.id) FROM present "
               "WHERE present.id IS NOT NULL) SELECT id FROM present WHERE id IS NOT NULL) AND ") +
           alternativeCondition;
}

bool ModelStore::LoadValuesOfAlternative(int alternativeId, std::vector<RulerValue>& out) {
    out.clear();
    RulerValuesTable* table = database_.GetTables().rulerValues;
    // Values of one alternative are read through the ruler index when the file has one.
    if (!table || !QueryTable(table, OnEveryRuler(wxS("AlternativeID = ") + Quoted(alternativeId)), wxString()))
        return false;
    while (table->GetNext())
        if (HasUsableValue(*table, table->Val))
            out.push_back({table->RulerID, table->Val});
    FinishReads();
    return true;
}

bool ModelStore::LoadValuesOfCriterion(int criterionId, std::vector<RulerValue>& out) {
    out.clear();
    WeightRulerValuesTable* table = database_.GetTables().weightRulerValues;
    // Weighting values of every weighting ruler that scores this criterion; each entry pairs the
    // weighting ruler's id with the value.
    if (!table || !QueryTable(table, wxS("CriterionID = ") + Quoted(criterionId), wxString()))
        return false;
    while (table->GetNext())
        if (HasUsableValue(*table, table->Val))
            out.push_back({table->WeightRulerID, table->Val});
    FinishReads();
    return true;
}

bool ModelStore::RulerExists(int rulerId, bool weighting) {
    const SchemaTables& tables = database_.GetTables();
    // The flag picks the table: the weighting-ruler table when true, the rating-ruler table
    // otherwise.
    DBTable* table = weighting ? static_cast<DBTable*>(tables.weightRuler) : static_cast<DBTable*>(tables.ruler);
    if (!table || !QueryTable(table, wxS("ID = ") + Quoted(rulerId), wxString()))
        return false;
    const bool found = table->GetNext();
    FinishReads();
    return found;
}

std::unique_ptr<PositionArray> ModelStore::LoadDMWeightingValues(int dmRulerId, DecisionMakerArray* decisionMakers) {
    DMRulerValuesTable* table = database_.GetTables().dmRulerValues;
    if (!table)
        return nullptr;
    if (!QueryTable(table, wxS("DMRulerID = ") + Quoted(dmRulerId), wxString()))
        return nullptr;
    auto positions = NewPositionArray();
    while (table->GetNext())
        if (HasUsableValue(*table, table->Val))
            positions->push_back(new Position(FindDecisionMaker(decisionMakers, table->DecisionMakerID), table->Val));
    return positions;
}

bool ModelStore::LoadReferenceRatings(OwnedMeasurements* out, DecisionMakerArray* decisionMakers, bool readOnly) {
    RulerTable* table = database_.GetTables().ruler;
    if (!table || !out || !decisionMakers)
        return false;
    DBConnection* connection = database_.GetConnection();
    // Bit 0 of Type marks a reference rating; the AND is written the way the connection's database
    // engine expects it.
    const wxString where =
        connection ? BitAndExpression(connection->Dbms(), wxS("Type"), wxS("1")) + wxS(" = 1") : wxString();
    if (!QueryTable(table, where, wxString()))
        return false;
    if (!BuildRatings(out, decisionMakers, nullptr, nullptr))
        return false;
    // The given flag applies to every measurement in out, not only to those just loaded.
    for (Measurement* measurement : *out)
        measurement->SetReadOnly(readOnly);
    return true;
}

std::unique_ptr<OwnedCriteria> ModelStore::LoadChildCriteria(int parentId) {
    CriterionTable* table = database_.GetTables().criterion;
    if (!table)
        return nullptr;
    if (!QueryTable(table, wxS("ParentID = ") + Quoted(parentId), wxString()))
        return nullptr;
    auto children = std::make_unique<OwnedCriteria>();
    while (table->GetNext()) {
        // In a damaged file a criterion may name itself as parent, or carry
        // the "no item" id that roots have as parent: loading its children
        // would come back to it for ever. Every other loop needs two rows
        // with one id, which the primary key rules out.
        if (table->ID == parentId || table->ID == kNoItemID)
            continue;
        children->Adopt(NewCriterionFromRow(*table));
    }
    return children;
}

std::unique_ptr<Criterion> ModelStore::LoadRootCriterion() {
    // The rows of the criteria table with the "no item" id as parent are the roots.
    std::unique_ptr<OwnedCriteria> roots = LoadChildCriteria(kNoItemID);
    // The lowest id wins when a damaged file has several roots.
    if (roots && !roots->IsEmpty())
        return roots->ReleaseAt(0);

    // A file whose every criterion hangs below another (its root inside a
    // circle) gets a new root all the same, under a name still free.
    wxString name = UiTexts::Criteria;
    // Appends 1, 2, ... to the base text until the name is free, so with the base and base+"1"
    // taken the new root gets base+"2".
    for (int n = 1; CriterionNameExists(name); ++n)
        name = wxString(UiTexts::Criteria) + Decimal(n);
    // Starts with id -1; the insert is expected to store the new row's id into the object, which
    // is then remembered for LeaveOutMadeUpRoot.
    auto root = std::make_unique<Criterion>(-1, name, true);
    if (!InsertCriterion(root.get()))
        return nullptr;
    madeUpRootId_ = root->GetID();
    return root;
}

bool ModelStore::LeaveOutMadeUpRoot(const wxString& copyPath) {
    // Nothing was made up, so there is nothing to delete and the call succeeds.
    if (madeUpRootId_ <= 0 || madeUpRootId_ == kNoItemID)
        return true;
    // Once the user hangs something on it, the root is theirs: without it
    // what they made would hang in the air.
    const wxString id = Decimal(madeUpRootId_);
    // The delete is guarded on each listed table: for root 12 it gains " AND NOT EXISTS (SELECT 1
    // FROM Ruler WHERE CriterionID = 12)" and five more like it, so the row only goes while
    // nothing refers to it.
    wxString statement = wxS("DELETE FROM Criterion WHERE ID = ") + id + wxS(" AND ParentID = ") + Decimal(kNoItemID);
    const struct {
        const wxChar* table;
        const wxChar* column;
    } uses[] = {
        {wxS("Criterion"), wxS("ParentID")},      {wxS("Ruler"), wxS("CriterionID")},
        {wxS("WeightRuler"), wxS("CriterionID")}, {wxS("WeightRulerValues"), wxS("CriterionID")},
        {wxS("DMRuler"), wxS("CriterionID")},     {wxS("CriterionWeights"), wxS("CriterionID")},
    };
    for (const auto& use : uses)
        statement +=
            wxString::Format(wxS(" AND NOT EXISTS (SELECT 1 FROM %s WHERE %s = %s)"), use.table, use.column, id);
    // The copy is opened on its own connection, so the model's own open file keeps its made-up
    // root.
    SQLiteConnection copy;
    if (!copy.Open(copyPath))
        return false;
    // If no row matches because something refers to the root, the delete removes nothing and still
    // counts as done.
    const bool done = copy.ExecSql(statement) && copy.CommitTrans();
    if (!done)
        wxLogTrace(kSqlTraceMask, "the made-up root could not be left out of the saved copy: %s", statement);
    copy.Close();
    return done;
}

bool ModelStore::FindUnreachableCriteria(int rootId, wxArrayString& names) {
    names.Clear();
    CriterionTable* table = database_.GetTables().criterion;
    if (!table || !QueryTable(table, wxString(), wxString()))
        return false;
    // Parent id maps to child ids; the name map starts with every criterion and shrinks as the
    // walk reaches each one.
    std::multimap<int, int> children;
    std::map<int, wxString> named;
    while (table->GetNext()) {
        children.emplace(table->ParentID, table->ID);
        named[table->ID] = wxString(table->Name);
    }
    FinishReads();

    // Walk down from the root as the tree does, which never descends into
    // a criterion from itself or from the "no item" id.
    std::vector<int> pending{rootId};
    // Erasing a criterion as it is reached also stops cycles: an id already removed returns 0 from
    // erase and is not pushed again.
    named.erase(rootId);
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        // Children listed under the "no item" id are never descended into from here, matching how
        // LoadChildCriteria treats that id.
        if (parent == kNoItemID)
            continue;
        const auto range = children.equal_range(parent);
        for (auto it = range.first; it != range.second; ++it)
            if (named.erase(it->second) != 0)
                pending.push_back(it->second);
    }
    for (const auto& left : named)
        names.Add(left.second);
    // The remaining names, those the walk never reached, are returned in sorted order.
    names.Sort();
    return true;
}

bool ModelStore::FindRulersWithUnreadableValues(wxArrayString& kinds, wxArrayString& names) {
    kinds.Clear();
    names.Clear();
    const SchemaTables& tables = database_.GetTables();
    const wxString rulerValues =
        wxString(wxS("ID IN (SELECT RulerID FROM RulerValues WHERE ")) + kUnreadableValue + wxS(")");
    const wxString weightValues =
        wxString(wxS("ID IN (SELECT WeightRulerID FROM WeightRulerValues WHERE ")) + kUnreadableValue + wxS(")");
    const wxString dmValues =
        wxString(wxS("ID IN (SELECT DMRulerID FROM DMRulerValues WHERE ")) + kUnreadableValue + wxS(")");
    // ok accumulates failures: each later query still runs, but once one has failed no further
    // rulers are listed.
    bool ok = true;
    if (RulerTable* rulers = tables.ruler) {
        rulers->SetOrderByClause(wxS("Name"));
        ok = QueryTable(rulers, rulerValues, wxString()) && ok;
        rulers->SetOrderByClause(wxString());
        while (ok && rulers->GetNext()) {
            // kinds and names grow in step, one entry each per ruler, grouped by kind and sorted
            // by name within each kind.
            kinds.Add(MeasurementItemKindName((rulers->Type & 1) != 0 ? ItemKindReferenceRating : ItemKindRating));
            names.Add(wxString(rulers->Name));
        }
    }
    if (WeightRulerTable* rulers = tables.weightRuler) {
        rulers->SetOrderByClause(wxS("Name"));
        ok = QueryTable(rulers, weightValues, wxString()) && ok;
        rulers->SetOrderByClause(wxString());
        while (ok && rulers->GetNext()) {
            kinds.Add(MeasurementItemKindName(ItemKindWeighting));
            names.Add(wxString(rulers->Name));
        }
    }
    if (DMRulerTable* rulers = tables.dmRuler) {
        rulers->SetOrderByClause(wxS("Name"));
        ok = QueryTable(rulers, dmValues, wxString()) && ok;
        rulers->SetOrderByClause(wxString());
        while (ok && rulers->GetNext()) {
            kinds.Add(MeasurementItemKindName(ItemKindDMWeighting));
            names.Add(wxString(rulers->Name));
        }
    }
    FinishReads();
    return ok;
}

bool ModelStore::FindRepeatedRatingValues(int decisionMakerId, int criterionId, wxArrayString& rulers,
                                          wxArrayString& alternatives) {
    rulers.Clear();
    alternatives.Clear();
    DBConnection* connection = database_.GetConnection();
    if (!connection)
        return false;
    // No statement of the table layer may stay open beside this one.
    FinishReads();
    // Groups the values by ruler and alternative and keeps the pairs stored more than once,
    // limited to one decision maker and one criterion.
    SQLiteStatement rows(*connection, "SELECT Ruler.Name, Alternative.Name FROM RulerValues "
                                      "JOIN Ruler ON Ruler.ID = RulerValues.RulerID "
                                      "JOIN Alternative ON Alternative.ID = RulerValues.AlternativeID "
                                      "WHERE Ruler.DecisionMakerID = ? AND Ruler.CriterionID = ? "
                                      "GROUP BY RulerValues.RulerID, RulerValues.AlternativeID HAVING COUNT(*) > 1 "
                                      "ORDER BY Ruler.Name, Alternative.Name");
    // Starting at Failed makes a failed bind report failure, and any end other than Done clears
    // both lists.
    SQLiteStatement::Step step = SQLiteStatement::Step::Failed;
    if (rows.Bind(1, decisionMakerId) && rows.Bind(2, criterionId)) {
        while ((step = rows.Next()) == SQLiteStatement::Step::Row) {
            rulers.Add(rows.ReadString(0));
            alternatives.Add(rows.ReadString(1));
        }
    }
    if (step == SQLiteStatement::Step::Done)
        return true;
    rulers.Clear();
    alternatives.Clear();
    return false;
}

bool ModelStore::GetCriterionWeights(int criterionId, int decisionMakerId, double* local, double* global) {
    CriterionWeightsTable* table = database_.GetTables().criterionWeights;
    if (!table)
        return false;
    // The key fields are set on the table object before QueryOnKeyFields, which searches by them.
    table->DecisionMakerID = decisionMakerId;
    table->CriterionID = criterionId;
    // With no stored row, both weights come out as 1.0 and the call still returns true.
    double localWeight = 1.0;
    double globalWeight = 1.0;
    if (table->QueryOnKeyFields() && table->GetNext()) {
        localWeight = table->LocalWeight;
        globalWeight = table->GlobalWeight;
    }
    FinishReads();
    if (local)
        *local = localWeight;
    if (global)
        *global = globalWeight;
    return true;
}

// Reads every stored weight row in table order, clearing out first.
bool ModelStore::LoadCriterionWeights(std::vector<CriterionWeightRow>& out) {
    out.clear();
    CriterionWeightsTable* table = database_.GetTables().criterionWeights;
    if (!table || !QueryTable(table, wxString(), wxString()))
        return false;
    while (table->GetNext())
        out.push_back({table->DecisionMakerID, table->CriterionID, table->LocalWeight, table->GlobalWeight});
    FinishReads();
    return true;
}

bool ModelStore::BuildRatings(OwnedMeasurements* out, DecisionMakerArray* decisionMakers, CriterionArray* criteria,
                              AlternativeArray* alternatives) {
    DeleteMeasurements(out);
    const SchemaTables& tables = database_.GetTables();
    RulerTable* rulers = tables.ruler;
    RulerValuesTable* values = tables.rulerValues;
    if (!out || !rulers || !values)
        return false;

    // Values are merged only when alternatives are given; then the values query must already be
    // open and sorted by ruler id, like the rulers query.
    const bool merge = alternatives != nullptr;
    // The first value row is fetched once here, and TakeRulerValues moves it forward across all
    // the rulers.
    bool valuesPending = merge && values->GetNext();
    while (rulers->GetNext()) {
        auto measurement = std::make_unique<Measurement>(rulers->ID, wxString(rulers->Name), MeasurementRating,
                                                         (rulers->Type & 1) != 0);
        measurement->SetComments(wxString(rulers->Comments));
        if (merge) {
            // A report's snapshot, gone before any alternative can be: thousands
            // of them need not register on every alternative.
            measurement->SetObservingItems(false);
            measurement->SetPositions(TakeRulerValues(rulers->ID, alternatives, valuesPending));
        }
        if (decisionMakers)
            measurement->SetDecisionMaker(FindDecisionMaker(decisionMakers, rulers->DecisionMakerID));
        if (criteria)
            measurement->SetCriterion(FindCriterion(criteria, rulers->CriterionID));
        out->Adopt(std::move(measurement));
    }
    return true;
}

// Rulers with ids 4 and 9 and value rows for rulers 2, 4, 4, 9: the call for 4 skips the row of 2,
// takes both rows of 4 and stops on 9, leaving that row pending for the next call.
std::unique_ptr<PositionArray> ModelStore::TakeRulerValues(int rulerId, AlternativeArray* alternatives,
                                                           bool& valuesPending) {
    RulerValuesTable* values = database_.GetTables().rulerValues;
    auto positions = NewPositionArray();
    if (!values)
        return positions;
    // Rulers and values come in the same order; rows of a lower ruler id
    // than this one belong to no ruler being built and are passed over.
    while (valuesPending && values->RulerID <= rulerId) {
        if (values->RulerID == rulerId && HasUsableValue(*values, values->Val)) {
            // Values whose alternative is not among those given are dropped, though the row is
            // still used up.
            if (Alternative* alternative = FindAlternativeByID(alternatives, values->AlternativeID))
                positions->push_back(new Position(alternative, values->Val));
        }
        valuesPending = values->GetNext();
    }
    return positions;
}

void ModelStore::LoadCriteriaByIds(OwnedCriteria* out, const wxString& criterionIds) {
    if (!out)
        return;
    // The output is emptied before any check, so a missing table or a bad list leaves it empty.
    out->DeleteContents();
    CriterionTable* table = database_.GetTables().criterion;
    // Without a list the statement would not even parse; a text that is not
    // an id list must not reach it.
    if (!table || !IsSQLIDList(criterionIds))
        return;
    table->SetFromClause(wxString());
    table->SetWhereClause(wxS("ID IN ") + criterionIds);
    table->SetOrderByClause(wxString());
    // No order is requested here, so the criteria come in the order the query returns them.
    if (table->Query()) {
        while (table->GetNext())
            out->Adopt(NewCriterionFromRow(*table));
    }
    table->SetWhereClause(wxString());
}

void ModelStore::SetReadOnlyByOwner(MeasurementArray* measurements) {
    if (!measurements)
        return;
    for (Measurement* measurement : *measurements) {
        const DecisionMaker* owner = measurement->GetDecisionMaker();
        if (!owner)
            continue;
        // A measurement is writable only when the current user owns it and is not read-only;
        // measurements without an owner keep their current setting.
        const bool own = owner->GetID() == currentUser_.GetID() && owner->GetRole() != Role::ReadOnly;
        measurement->SetReadOnly(!own);
    }
}
