#include "solverlib/SolverDataSource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>

#include <wx/arrstr.h>
#include <wx/log.h>

#include "solverlib/ColumnReads.h"
#include "storage/CriterionInfoQuery.h"
#include "storage/DBManager.h"
#include "storage/DMWeightCalculator.h"
#include "storage/SchemaTables.h"
#include "storage/SQLiteStatement.h"

namespace {

constexpr int kMaxUnmeasuredNodes = 5;
wxString Id(int id) {
    return wxString::Format(L"%u", static_cast<unsigned>(id));
}

// Named queries are read-only tables named after themselves, opened without
// any check.
void DefineInteger(DBTable& table, int index, const wchar_t* name, std::int32_t* buffer) {
    table.SetColDefs(index, name, COLUMN_KIND_INTEGER, buffer, COLUMN_CTYPE_INTEGER, 4, false, false, false, true);
}

void DefineDouble(DBTable& table, int index, const wchar_t* name, double* buffer) {
    table.SetColDefs(index, name, COLUMN_KIND_FLOAT, buffer, COLUMN_CTYPE_DOUBLE, 8, false, false, false, true);
}

} // namespace

void RatedItems::Clear() {
    ids_.clear();
    ends_.clear();
    bytes_.clear();
    ids_.shrink_to_fit();
    ends_.shrink_to_fit();
    bytes_.shrink_to_fit();
}

void RatedItems::ShrinkToFit() {
    ids_.shrink_to_fit();
    ends_.shrink_to_fit();
    bytes_.shrink_to_fit();
}

void RatedItems::Append(std::int32_t id, const unsigned char* text, size_t length) {
    ids_.push_back(id);
    if (text)
        bytes_.append(reinterpret_cast<const char*>(text), length);
    ends_.push_back(bytes_.size());
}

void RatedItems::Append(std::int32_t id, const wxString& name) {
    const wxScopedCharBuffer utf8 = name.utf8_str();
    Append(id, reinterpret_cast<const unsigned char*>(utf8.data()), utf8.length());
}

void RatedItems::Keep(const std::vector<size_t>& positions) {
    size_t kept = 0;
    size_t end = 0;
    for (size_t from : positions) {
        const size_t begin = from == 0 ? 0 : ends_[from - 1];
        const size_t length = ends_[from] - begin;
        if (begin != end)
            std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(begin),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(begin + length),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(end));
        end += length;
        ids_[kept] = ids_[from];
        ends_[kept] = end;
        ++kept;
    }
    ids_.resize(kept);
    ends_.resize(kept);
    bytes_.resize(end);
}

wxString RatedItems::Name(size_t i) const {
    const size_t begin = i == 0 ? 0 : ends_[i - 1];
    const size_t length = ends_[i] - begin;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes_.data()) + begin;
    // Plain ASCII, the common case, decodes a byte to a character: one
    // allocation instead of the lenient decoder's two.
    wchar_t wide[solverlib::kNameChars];
    const size_t shown = std::min(length, solverlib::kNameChars);
    for (size_t at = 0; at < shown; ++at) {
        if (text[at] >= 0x80)
            return solverlib::DecodeName(text, length);
        wide[at] = static_cast<wchar_t>(text[at]);
    }
    return wxString(wide, shown);
}

DBConnection* DataSource::OpenConnection() const {
    DBConnection* connection = dbManager_ ? dbManager_->GetConnection() : nullptr;
    return connection && connection->IsOpen() ? connection : nullptr;
}

wxString BuildRulerWhereClause(const SolveFilter& filter, int dbmsKind) {
    wxString clause = L"WHERE ";
    if (!filter.decisionMakerIds.empty())
        clause += L"(DecisionMaker.ID IN " + filter.decisionMakerIds + L") AND ";
    if (!filter.criterionIds.empty())
        clause += L"(Criterion.ID IN " + filter.criterionIds + L") AND ";
    if (!filter.alternativeIds.empty())
        clause += L"(Alternative.ID IN " + filter.alternativeIds + L") AND ";
    clause += L"DecisionMaker.ID = Ruler.DecisionMakerID AND Ruler.CriterionID = Criterion.ID AND "
              L"Ruler.ID = RulerValues.RulerID ";
    clause += L"AND Alternative.ID = RulerValues.AlternativeID ";
    clause += L"AND " + BitAndExpression(dbmsKind, L"Ruler.Type", L"1") + L" = 0 ";
    clause += L"AND " + BitAndExpression(dbmsKind, L"Alternative.Type", L"1") + L" = 0 ";
    return clause;
}

// ---------------------------------------------------------------------------

WeightInfoQuery::WeightInfoQuery(DBConnection* connection, const SolveFilter& filter)
    : DBTable(connection, L"WeightInfoQuery", 1, L"WeightInfoQuery", true), filter_(filter) {
    DefineDouble(*this, 0, L"Value", &Value);
    Open(false, false);
}

double WeightInfoQuery::GetNormFactor(int decisionMakerId) {
    const auto byId = [](const NormFactorInfo& entry, int id) {
        return entry.decisionMakerId < id;
    };
    auto it = std::lower_bound(cache_.begin(), cache_.end(), decisionMakerId, byId);
    if (it != cache_.end() && it->decisionMakerId == decisionMakerId)
        return it->factor;
    NormFactorInfo entry;
    entry.decisionMakerId = decisionMakerId;
    entry.factor = ComputeNormFactor(decisionMakerId);
    cache_.insert(std::lower_bound(cache_.begin(), cache_.end(), decisionMakerId, byId), entry);
    return entry.factor;
}

double WeightInfoQuery::ComputeNormFactor(int decisionMakerId) {
    if (filter_.criterionIds.empty())
        return 1.0;
    ModelItemIDList path;
    {
        CriterionInfoQuery pathQuery(GetConnection());
        if (!pathQuery.GetCriterionPath(filter_.criterionId, path))
            return 1.0;
    }
    if (!QueryBySqlStmt(L"SELECT GlobalWeight FROM CriterionWeights WHERE CriterionID IN " + MakeIDList(path) +
                        L" AND DecisionMakerID = " + Id(decisionMakerId)) ||
        !GetNext())
        return 1.0;
    double factor = 1.0;
    do {
        if (Value == 0.0)
            break;
        factor *= Value;
    } while (GetNext());
    return factor;
}

// ---------------------------------------------------------------------------

SolvabilityInfoQuery::SolvabilityInfoQuery(DBConnection* connection, const SolveFilter& filter)
    : DBTable(connection, L"SolvabilityInfoQuery", 4, L"SolvabilityInfoQuery", true), filter_(filter) {
    DefineInteger(*this, 0, L"DMID", &DMID);
    DefineInteger(*this, 1, L"CritID", &CritID);
    DefineInteger(*this, 2, L"AltID", &AltID);
    SetColDefs(3, L"AltName", COLUMN_KIND_TEXT, AltName, COLUMN_CTYPE_TEXT, 120, false, false, false, true);
    Open(false, false);
}

wxString SolvabilityInfoQuery::FilterPrefix() const {
    wxString prefix;
    if (!filter_.decisionMakerIds.empty())
        prefix += L"(DecisionMaker.ID IN " + filter_.decisionMakerIds + L") AND ";
    if (!filter_.criterionIds.empty())
        prefix += L"(Criterion.ID IN " + filter_.criterionIds + L") AND ";
    else
        prefix += L"(Criterion.ID NOT IN (SELECT ParentID FROM Criterion)) AND ";
    return prefix;
}

wxString SolvabilityInfoQuery::QueryIncompleteRatings(long expected) {
    const wxString prefix = FilterPrefix();
    const wxString select = L"SELECT DecisionMaker.ID, Criterion.ID ";
    // Pairs where the decision maker or the criterion has no ruler at all,
    // rulers without any value, and rulers whose number of values is wrong.
    return select +
           L"FROM DecisionMaker LEFT JOIN Ruler DR ON DecisionMaker.ID = DR.DecisionMakerID, "
           L"Criterion LEFT JOIN Ruler CR ON Criterion.ID = CR.CriterionID "
           L"WHERE " +
           prefix + L" (DR.ID IS NULL OR CR.ID IS NULL)" + L" UNION " + select +
           L"FROM DecisionMaker, Criterion, Ruler LEFT JOIN RulerValues ON Ruler.ID = RulerValues.RulerID "
           L"WHERE " +
           prefix +
           L"DecisionMaker.ID = Ruler.DecisionMakerID AND Criterion.ID = Ruler.CriterionID "
           L"AND RulerValues.RulerID IS NULL" +
           L" UNION " +
           L"SELECT Ruler.DecisionMakerID, Ruler.CriterionID "
           L"FROM DecisionMaker, Criterion, Ruler, RulerValues, Alternative " +
           BuildRulerWhereClause(filter_, GetDBMSKind()) +
           L" AND Ruler.ID = RulerValues.RulerID AND Alternative.ID = RulerValues.AlternativeID "
           L"GROUP BY Ruler.DecisionMakerID, Ruler.CriterionID "
           L"HAVING COUNT(RulerValues.AlternativeID) <> " +
           wxString::Format(L"%ld", expected);
}

bool SolvabilityInfoQuery::FindUnmeasuredNodes(long expected, UnmeasuredNodeList& nodes) {
    if (!QueryBySqlStmt(QueryIncompleteRatings(expected)))
        return true;
    const size_t first = nodes.size();
    for (int taken = 0; taken < kMaxUnmeasuredNodes && GetNext(); ++taken)
        nodes.push_back(std::make_unique<UnmeasuredNode>(DMID, CritID));
    if (nodes.size() == first)
        return false;
    // A list of missing alternatives that cannot be read leaves that node's
    // list empty; the ratings stay incomplete all the same.
    for (size_t i = first; i < nodes.size(); ++i)
        LoadMissingAlternatives(nodes[i]->decisionMakerId, nodes[i]->criterionId, nodes[i]->missingAlternatives);
    return true;
}

bool SolvabilityInfoQuery::LoadMissingAlternatives(int decisionMakerId, int criterionId, ModelItemIDList& list) {
    list.clear();
    const wxString d = Id(decisionMakerId);
    const wxString c = Id(criterionId);
    wxString sql = L"SELECT " + d + L", " + c +
                   L", Alternative.ID, Alternative.Name "
                   L"FROM Alternative LEFT JOIN "
                   L"(Ruler INNER JOIN RulerValues ON Ruler.ID = RulerValues.RulerID "
                   L"AND Ruler.DecisionMakerID = " +
                   d + L" AND Ruler.CriterionID = " + c +
                   L") "
                   L"ON Alternative.ID = AlternativeID "
                   L"WHERE (DecisionMakerID = " +
                   d +
                   L" OR DecisionMakerID IS NULL) "
                   L"AND (CriterionID = " +
                   c +
                   L" OR CriterionID IS NULL) "
                   // A value that is not a finite number is as good as none.
                   L"AND (AlternativeID IS NULL OR NOT (typeof(Val) IN ('integer', 'real') AND abs(Val) < 9e999)) ";
    if (!filter_.alternativeIds.empty())
        sql += L"AND (Alternative.ID IN " + filter_.alternativeIds + L")";
    sql += L"AND " + BitAndExpression(GetDBMSKind(), L"Alternative.Type", L"1") + L" = 0 ORDER BY Alternative.Name";
    if (!QueryBySqlStmt(sql))
        return false;
    while (GetNext())
        list.push_back(std::make_unique<ModelItemID>(AltID, wxString(AltName)));
    return true;
}

// ---------------------------------------------------------------------------

SolverDataSource::~SolverDataSource() {
    FreeQueries();
}

void SolverDataSource::SetFilter(const SolveFilter& filter) {
    filter_ = filter;
}

void SolverDataSource::MakeQueries() {
    DBConnection* connection = OpenConnection();
    if (connection && !weightInfoQuery_)
        weightInfoQuery_ = std::make_unique<WeightInfoQuery>(connection, filter_);
}

void SolverDataSource::FreeQueries() {
    weightInfoQuery_.reset();
}

namespace {

// Ids of an id list as MakeIDList writes them, sorted; Load has checked the
// text.
std::vector<long long> ParseIDList(const wxString& list) {
    std::vector<long long> ids;
    wxString body = list.Mid(1, list.length() >= 2 ? list.length() - 2 : 0);
    for (const wxString& part : wxSplit(body, IDListSeparator, 0)) {
        long long id = 0;
        if (part.ToLongLong(&id))
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool Contains(const std::vector<long long>& sorted, long long id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

using solverlib::RawQuery;
using solverlib::ReadName;

struct CriterionRow {
    std::int32_t id = 0;
    std::int32_t parent = 0;
    bool parentKnown = false;
    bool preferredHigher = false;
};

struct RulerRow {
    std::int32_t id = 0;
    std::int32_t decisionMaker = 0;
    std::int32_t criterion = 0;
    bool decisionMakerKnown = false;
    bool criterionKnown = false;
    bool selected = false;  // passes the filter and the type test
    bool weighted = false;  // its decision maker has a weight for its criterion
    bool anyValue = false;  // any RulerValues row names it
    bool duplicate = false; // an alternative has two values on it
    bool unusable = false;  // a value that is not a finite number
    long joined = 0;        // values of selected alternatives
    long usable = 0;        // of those, the finite numbers
    double sign = 1.0;
    int blockRow = -1;
    wxString name;
    std::vector<double> critWeights;
};

// The criteria whose parent chain reaches the top criterion (the top one
// included); a chain that runs in a circle or to a missing parent does not.
std::vector<char> ReachableCriteria(const std::vector<CriterionRow>& criteria, const IDIndex& index, std::int32_t top) {
    enum : char { Unknown = 0, Visiting, Yes, No };
    std::vector<char> state(criteria.size(), Unknown);
    std::vector<int> chain;
    for (size_t start = 0; start < criteria.size(); ++start) {
        chain.clear();
        int at = static_cast<int>(start);
        char answer = No;
        while (true) {
            if (at < 0) {
                answer = No;
                break;
            }
            char& s = state[static_cast<size_t>(at)];
            if (s == Yes || s == No) {
                answer = s;
                break;
            }
            if (s == Visiting) {
                answer = No;
                break;
            }
            const CriterionRow& row = criteria[static_cast<size_t>(at)];
            if (row.id == top) {
                answer = Yes;
                break;
            }
            s = Visiting;
            chain.push_back(at);
            at = row.parentKnown ? index.Find(row.parent) : -1;
        }
        if (at >= 0 && criteria[static_cast<size_t>(at)].id == top)
            state[static_cast<size_t>(at)] = Yes;
        for (int visited : chain)
            state[static_cast<size_t>(visited)] = answer;
    }
    std::vector<char> reachable(criteria.size());
    for (size_t i = 0; i < criteria.size(); ++i)
        reachable[i] = state[i] == Yes;
    return reachable;
}

// The filter's id lists, parsed once.
struct FilterLists {
    explicit FilterLists(const SolveFilter& filter)
        : dmListed(!filter.decisionMakerIds.empty()), criterionListed(!filter.criterionIds.empty()),
          alternativeListed(!filter.alternativeIds.empty()),
          dms(dmListed ? ParseIDList(filter.decisionMakerIds) : std::vector<long long>()),
          criteria(criterionListed ? ParseIDList(filter.criterionIds) : std::vector<long long>()),
          alternatives(alternativeListed ? ParseIDList(filter.alternativeIds) : std::vector<long long>()) {}

    bool TakesDecisionMaker(long long id) const { return !dmListed || Contains(dms, id); }
    bool TakesCriterion(long long id) const { return !criterionListed || Contains(criteria, id); }
    bool TakesAlternative(long long id) const { return !alternativeListed || Contains(alternatives, id); }

    bool dmListed;
    bool criterionListed;
    bool alternativeListed;
    std::vector<long long> dms;
    std::vector<long long> criteria;
    std::vector<long long> alternatives;
};

struct DecisionMakers {
    std::vector<std::int32_t> ids;
    IDIndex index;
};

bool ReadDecisionMakers(DBConnection& db, DecisionMakers& dms) {
    RawQuery query(db, "SELECT ID FROM DecisionMaker");
    const SQLiteRow row(query);
    std::int32_t id = 0;
    while (query.NextRow())
        if (row.ReadID(0, id))
            dms.ids.push_back(id);
    dms.index = IDIndex(dms.ids);
    return !query.Failed();
}

struct Criteria {
    std::vector<CriterionRow> rows;
    std::vector<long long> parents; // sorted
    bool parentMissing = false;     // a NULL parent leaves "NOT IN parents" with no leaf
    IDIndex index;
    std::vector<char> reachable; // by row: below the solve's top criterion

    bool IsLeaf(std::int32_t id) const {
        return !parentMissing && !std::binary_search(parents.begin(), parents.end(), id);
    }
};

bool ReadCriteria(DBConnection& db, std::int32_t top, Criteria& criteria) {
    {
        RawQuery query(db, "SELECT ID, ParentID, IsPreferredHigher FROM Criterion");
        const SQLiteRow rows(query);
        while (query.NextRow()) {
            CriterionRow row;
            if (!rows.ReadID(0, row.id))
                continue;
            row.parentKnown = rows.ReadID(1, row.parent);
            if (rows.TypeOf(1) == SQLiteStatement::Type::Null)
                criteria.parentMissing = true;
            else if (row.parentKnown)
                criteria.parents.push_back(row.parent);
            // Read as the table layer reads a two-byte integer column.
            row.preferredHigher = rows.TypeOf(2) == SQLiteStatement::Type::Integer &&
                                  static_cast<std::int16_t>(static_cast<std::int32_t>(rows.ReadInteger(2))) != 0;
            criteria.rows.push_back(row);
        }
        if (query.Failed())
            return false;
    }
    std::sort(criteria.parents.begin(), criteria.parents.end());
    std::vector<std::int32_t> ids;
    for (const CriterionRow& row : criteria.rows)
        ids.push_back(row.id);
    criteria.index = IDIndex(ids);
    criteria.reachable = ReachableCriteria(criteria.rows, criteria.index, top);
    return true;
}

// The alternatives that may be rated: not reference ones, and in the
// filter's list when it has one. They are the block's columns.
struct Alternatives {
    std::vector<std::int32_t> ids;
    IDIndex index;
    // Every one that is no reference alternative, whatever the filter and
    // the id: the number each rating must hold when the filter lists none.
    long ordinary = 0;
};

bool ReadAlternatives(DBConnection& db, const FilterLists& lists, Alternatives& alternatives, RatedItems& items) {
    items.Clear();
    {
        RawQuery query(db, "SELECT ID, Name, Type&1 FROM Alternative ORDER BY ID");
        const SQLiteRow row(query);
        std::int32_t id = 0;
        while (query.NextRow()) {
            if (row.TypeOf(2) == SQLiteStatement::Type::Null || row.ReadInteger(2) != 0)
                continue;
            ++alternatives.ordinary;
            if (!row.ReadID(0, id) || !lists.TakesAlternative(id))
                continue;
            alternatives.ids.push_back(id);
            // Read as ReadName reads: the bytes of a text, nothing else.
            size_t length = 0;
            const unsigned char* bytes = row.ReadText(1, length);
            items.Append(id, bytes, length);
        }
        if (query.Failed())
            return false;
    }
    // The block comes next: the room the lists grew by goes first.
    alternatives.ids.shrink_to_fit();
    items.ShrinkToFit();
    alternatives.index = IDIndex(alternatives.ids);
    return true;
}

using IdPair = std::pair<std::int32_t, std::int32_t>;

// Criterion weights by decision maker and criterion. A decision maker
// without any counts each ruler with weight 1; one that has some, but none
// for a ruler's criterion, leaves that ruler out.
struct CriterionWeights {
    std::vector<char> dmHasWeights; // by decision-maker position
    std::map<IdPair, std::vector<double>> byPair;
};

bool ReadCriterionWeights(DBConnection& db, const DecisionMakers& dms, CriterionWeights& weights) {
    weights.dmHasWeights.assign(dms.ids.size(), 0);
    RawQuery query(db, "SELECT DecisionMakerID, CriterionID, GlobalWeight FROM CriterionWeights ORDER BY rowid");
    const SQLiteRow rows(query);
    std::int32_t dm = 0;
    std::int32_t criterion = 0;
    while (query.NextRow()) {
        if (!rows.ReadID(0, dm))
            continue;
        const int at = dms.index.Find(dm);
        if (at >= 0)
            weights.dmHasWeights[static_cast<size_t>(at)] = 1;
        if (!rows.ReadID(1, criterion))
            continue;
        // A missing weight counts as 1; anything but a number as the table
        // layer reads it, 0.
        const double weight =
            rows.TypeOf(2) == SQLiteStatement::Type::Null ? 1.0 : solverlib::ReadStoredDouble(rows, 2);
        weights.byPair[IdPair(dm, criterion)].push_back(weight);
    }
    return !query.Failed();
}

// Every rating ruler, the selected ones with their sign, name and criterion
// weights, in the order of the matrices: by decision maker, then ruler.
bool ReadRulers(DBConnection& db, const FilterLists& lists, const DecisionMakers& dms, const Criteria& criteria,
                const CriterionWeights& weights, std::vector<RulerRow>& rulers) {
    {
        RawQuery query(db, "SELECT ID, DecisionMakerID, CriterionID, Type&1, Name FROM Ruler");
        const SQLiteRow rows(query);
        while (query.NextRow()) {
            RulerRow row;
            if (!rows.ReadID(0, row.id))
                continue;
            row.decisionMakerKnown = rows.ReadID(1, row.decisionMaker) && dms.index.Find(row.decisionMaker) >= 0;
            row.criterionKnown = rows.ReadID(2, row.criterion) && criteria.index.Find(row.criterion) >= 0;
            const bool typeOk = rows.TypeOf(3) != SQLiteStatement::Type::Null && rows.ReadInteger(3) == 0;
            if (typeOk && row.decisionMakerKnown && row.criterionKnown && lists.TakesDecisionMaker(row.decisionMaker) &&
                lists.TakesCriterion(row.criterion) &&
                criteria.reachable[static_cast<size_t>(criteria.index.Find(row.criterion))]) {
                row.selected = true;
                row.name = ReadName(rows, 4);
                const CriterionRow& criterion = criteria.rows[static_cast<size_t>(criteria.index.Find(row.criterion))];
                row.sign = criterion.preferredHigher ? 1.0 : -1.0;
                if (!weights.dmHasWeights[static_cast<size_t>(dms.index.Find(row.decisionMaker))]) {
                    row.weighted = true;
                    row.critWeights.assign(1, 1.0);
                } else {
                    const auto it = weights.byPair.find(IdPair(row.decisionMaker, row.criterion));
                    row.weighted = it != weights.byPair.end();
                    if (row.weighted)
                        row.critWeights = it->second;
                }
            }
            rulers.push_back(std::move(row));
        }
        if (query.Failed())
            return false;
    }
    std::sort(rulers.begin(), rulers.end(), [](const RulerRow& a, const RulerRow& b) {
        return a.decisionMaker != b.decisionMaker ? a.decisionMaker < b.decisionMaker : a.id < b.id;
    });
    return true;
}

// Gives each selected, weighted ruler its row of the block; answers the
// number of rows.
int AssignBlockRows(std::vector<RulerRow>& rulers) {
    int blockRows = 0;
    for (RulerRow& row : rulers)
        if (row.selected && row.weighted)
            row.blockRow = blockRows++;
    return blockRows;
}

// Every value once: no join, no sort, and no more calls per row than the
// plain scan makes. The values of block rulers go into the block (rulers x
// alternatives, not zero-filled); every ruler counts what it holds. `used`
// tells by column whether any selected ruler rates that alternative.
bool ReadValues(DBConnection& db, std::vector<RulerRow>& rulers, int blockRows, const Alternatives& alternatives,
                double* block, std::vector<char>& used) {
    std::vector<std::int32_t> rulerIds;
    for (const RulerRow& row : rulers)
        rulerIds.push_back(row.id);
    const IDIndex rulerIndex(rulerIds);
    const size_t columns = alternatives.ids.size();
    const size_t cells = static_cast<size_t>(blockRows) * columns;
    std::vector<bool> filled(cells, false); // a bit a cell: a byte would add an eighth to the block
    used.assign(columns, 0);
    RawQuery query(db, "SELECT RulerID, AlternativeID, Val FROM RulerValues");
    const SQLiteRow row(query);
    std::int32_t id = 0;
    while (query.NextRow()) {
        if (!row.ReadID(0, id))
            continue;
        const int r = rulerIndex.Find(id);
        if (r < 0)
            continue;
        RulerRow& ruler = rulers[static_cast<size_t>(r)];
        ruler.anyValue = true;
        if (!ruler.selected || !row.ReadID(1, id))
            continue;
        const int column = alternatives.index.Find(id);
        if (column < 0)
            continue;
        used[static_cast<size_t>(column)] = 1;
        ++ruler.joined;
        // NULL, text and blobs are no value.
        double value = std::numeric_limits<double>::quiet_NaN();
        row.ReadNumber(2, value);
        const bool usable = std::isfinite(value);
        if (usable)
            ++ruler.usable;
        else
            ruler.unusable = true;
        if (ruler.blockRow < 0)
            continue;
        const size_t cell = static_cast<size_t>(ruler.blockRow) * columns + static_cast<size_t>(column);
        if (filled[cell])
            ruler.duplicate = true;
        filled[cell] = true;
        block[cell] = ruler.sign * value;
    }
    return !query.Failed();
}

// Only the rated alternatives stay in `items`; the block keeps only their
// columns and the rows of rulers that hold any of their values. Answers the
// number of columns kept.
size_t KeepRatedAlternatives(const std::vector<char>& used, const Alternatives& alternatives,
                             const std::vector<RulerRow>& rulers, double* block, RatedItems& items) {
    const size_t columns = alternatives.ids.size();
    std::vector<size_t> usedColumns;
    for (size_t c = 0; c < columns; ++c)
        if (used[c])
            usedColumns.push_back(c);
    const size_t n = usedColumns.size();
    if (n != columns)
        items.Keep(usedColumns);
    size_t kept = 0;
    for (const RulerRow& ruler : rulers) {
        if (ruler.blockRow < 0 || ruler.joined == 0)
            continue;
        const double* from = block + static_cast<size_t>(ruler.blockRow) * columns;
        double* to = block + kept * n;
        if (from != to || n != columns)
            for (size_t i = 0; i < n; ++i)
                to[i] = from[usedColumns[i]];
        ++kept;
    }
    return n;
}

} // namespace

struct SolverDataSource::ReadState {
    explicit ReadState(const SolveFilter& filter) : lists(filter) {}

    FilterLists lists;
    DecisionMakers decisionMakers;
    Criteria criteria;
    Alternatives alternatives;
    std::vector<RulerRow> rulers; // in the order of the matrices
    size_t ratedAlternatives = 0; // the block's columns
};

void SolverDataSource::ValuesSpent() {
    // A result row, an object and a short name on the heap, costs about
    // what 20 values do. Beside a block of many rulers the rows are small,
    // and the block can stay while they are built; elsewhere the rows would
    // double the memory a solve holds, so the block goes before they are
    // built and the heap hands its pages to them.
    const size_t rowBytes = 160;
    if (block_.Bytes() < 8 * rowBytes * ratedItems_.size())
        block_.Release();
}

void SolverDataSource::ReleaseItems() {
    ratedItems_.Clear();
    block_.Release();
}

void SolverDataSource::ResetCounts() {
    ordinaryAlternatives_ = 0;
    loadedRulers_.clear();
    ratedItems_.Clear();
    missingRatings_.clear();
    groups_.clear();
    loaded_ = false;
}

bool SolverDataSource::LoadData(ModelItemIDList& items, ModelItemIDList& second, MatrixList& matrices,
                                ValueList& weights) {
    // The lists may view the block: empty them before it is written over.
    items.clear();
    second.clear();
    matrices.Clear();
    weights.Clear();
    ResetCounts();
    MakeQueries();

    DBConnection* connection = OpenConnection();
    bool ok = false;
    if (connection && weightInfoQuery_)
        ok = ReadModel(*connection, matrices, weights);
    if (!ok) {
        items.clear();
        matrices.Clear();
        weights.Clear();
        ResetCounts();
        block_.Release();
    }
    FreeQueries();
    loaded_ = ok;
    return ok;
}

bool SolverDataSource::ReadModel(DBConnection& connection, MatrixList& matrices, ValueList& weights) {
    // The small tables, each read once, then every rating value in one pass.
    // A read that fails has kept its cause on the connection.
    ReadState state(filter_);
    CriterionWeights criterionWeights;
    if (!ReadDecisionMakers(connection, state.decisionMakers) ||
        !ReadCriteria(connection, filter_.criterionId, state.criteria) ||
        !ReadAlternatives(connection, state.lists, state.alternatives, ratedItems_))
        return false;
    ordinaryAlternatives_ = state.alternatives.ordinary;
    if (!ReadCriterionWeights(connection, state.decisionMakers, criterionWeights) ||
        !ReadRulers(connection, state.lists, state.decisionMakers, state.criteria, criterionWeights, state.rulers))
        return false;
    const int blockRows = AssignBlockRows(state.rulers);
    const size_t cells = static_cast<size_t>(blockRows) * state.alternatives.ids.size();
    block_.Allocate(cells);
    std::vector<char> used;
    if (!ReadValues(connection, state.rulers, blockRows, state.alternatives, block_.get(), used))
        return false;
    state.ratedAlternatives = KeepRatedAlternatives(used, state.alternatives, state.rulers, block_.get(), ratedItems_);
    if (!AppendRulers(connection, state, matrices, weights))
        return false;
    CountRatings(state);
    return true;
}

bool SolverDataSource::AppendRulers(DBConnection& connection, ReadState& state, MatrixList& matrices,
                                    ValueList& weights) {
    DMWeightCalculator calculator;
    calculator.SetIDLists(filter_.decisionMakerIds, filter_.criterionIds);
    const PropertiesTable* properties = dbManager_->GetTables().properties;
    calculator.SetWeightingMode(properties ? properties->GetWeightingMode() : kDefaultWeightingMode);
    if (!calculator.Load(&connection, false))
        return false;

    const size_t n = state.ratedAlternatives;
    size_t row = 0;
    for (RulerRow& ruler : state.rulers) {
        if (ruler.blockRow < 0 || ruler.joined == 0)
            continue;
        // One term per value row, as the rows came when each value was
        // joined with each of the decision maker's weights for the criterion.
        const double dmWeight = calculator.GetWeight(ruler.criterion, ruler.decisionMaker);
        const double norm = weightInfoQuery_->GetNormFactor(ruler.decisionMaker);
        std::vector<double> terms;
        for (double critWeight : ruler.critWeights)
            terms.push_back(dmWeight * critWeight / norm);
        double weight = 0.0;
        for (long i = 0; i < ruler.joined; ++i)
            for (double term : terms)
                weight += term;
        const bool wellFormed = !ruler.duplicate && !ruler.unusable && ruler.critWeights.size() == 1 &&
                                static_cast<size_t>(ruler.joined) == n;
        matrices.AppendOwned(wellFormed ? std::make_unique<Matrix>(static_cast<int>(n), 1, block_.get() + row * n)
                                        : std::make_unique<Matrix>());
        weights.Append(weight);
        LoadedRuler info;
        info.id = ruler.id;
        info.name.swap(ruler.name); // held once: the load needs it no more
        info.decisionMakerId = ruler.decisionMaker;
        info.criterionId = ruler.criterion;
        loadedRulers_.push_back(info);
        ++row;
    }
    return true;
}

void SolverDataSource::CountRatings(const ReadState& state) {
    // Pairs of a selected decision maker and a selected criterion (the
    // leaves unless the filter lists criteria) where either has no ruler at
    // all or a ruler holds no value, and per pair the values its selected
    // rulers hold.
    std::vector<std::int32_t> checkedDms;
    for (std::int32_t id : state.decisionMakers.ids)
        if (state.lists.TakesDecisionMaker(id))
            checkedDms.push_back(id);
    std::vector<std::int32_t> checkedCriteria;
    const Criteria& criteria = state.criteria;
    for (size_t i = 0; i < criteria.rows.size(); ++i) {
        const std::int32_t id = criteria.rows[i].id;
        const bool chosen = state.lists.criterionListed ? Contains(state.lists.criteria, id) : criteria.IsLeaf(id);
        if (chosen && criteria.reachable[i])
            checkedCriteria.push_back(id);
    }
    std::set<std::int32_t> dmsWithRuler;
    std::set<std::int32_t> criteriaWithRuler;
    for (const RulerRow& ruler : state.rulers) {
        if (ruler.decisionMakerKnown)
            dmsWithRuler.insert(ruler.decisionMaker);
        if (ruler.criterionKnown)
            criteriaWithRuler.insert(ruler.criterion);
    }
    const std::set<std::int32_t> checkedDmSet(checkedDms.begin(), checkedDms.end());
    const std::set<std::int32_t> checkedCriterionSet(checkedCriteria.begin(), checkedCriteria.end());
    for (std::int32_t dm : checkedDms)
        for (std::int32_t criterion : checkedCriteria)
            if (!dmsWithRuler.count(dm) || !criteriaWithRuler.count(criterion))
                missingRatings_.emplace_back(dm, criterion);
    std::map<Pair, RatingGroup> groups;
    for (const RulerRow& ruler : state.rulers) {
        if (!ruler.anyValue && ruler.decisionMakerKnown && ruler.criterionKnown &&
            checkedDmSet.count(ruler.decisionMaker) && checkedCriterionSet.count(ruler.criterion))
            missingRatings_.emplace_back(ruler.decisionMaker, ruler.criterion);
        if (!ruler.selected || ruler.joined == 0)
            continue;
        RatingGroup& group = groups[Pair(ruler.decisionMaker, ruler.criterion)];
        group.pair = Pair(ruler.decisionMaker, ruler.criterion);
        group.usable += ruler.usable;
        group.unusable = group.unusable || ruler.unusable;
    }
    for (const auto& entry : groups)
        groups_.push_back(entry.second);
}

bool SolverDataSource::CheckSolvability(SolutionContainer* container) {
    // Fails closed: a check that cannot run answers "cannot be solved", so
    // the solve never goes on with ratings nobody looked at.
    if (!container)
        return true;
    container->ClearUnmeasuredNodes();
    DBConnection* connection = OpenConnection();
    if (!connection || !loaded_)
        return true;
    const SchemaTables& tables = dbManager_->GetTables();
    if (!tables.decisionMaker || !tables.criterion || (filter_.alternativeIds.empty() && !tables.alternative))
        return true;

    long expected = 0;
    if (!filter_.alternativeIds.empty()) {
        expected = static_cast<long>(filter_.alternativeIds.Freq(IDListSeparator)) + 1;
    } else {
        // Counted by the load, which read every alternative anyway.
        expected = ordinaryAlternatives_;
    }

    std::vector<Pair> incomplete = missingRatings_;
    for (const RatingGroup& group : groups_)
        if (group.usable != expected || group.unusable)
            incomplete.push_back(group.pair);
    if (incomplete.empty())
        return false;
    std::sort(incomplete.begin(), incomplete.end());
    incomplete.erase(std::unique(incomplete.begin(), incomplete.end()), incomplete.end());

    UnmeasuredNodeList& nodes = container->GetUnmeasuredNodes();
    SolvabilityInfoQuery query(connection, filter_);
    for (size_t i = 0; i < incomplete.size() && i < static_cast<size_t>(kMaxUnmeasuredNodes); ++i) {
        nodes.push_back(std::make_unique<UnmeasuredNode>(incomplete[i].first, incomplete[i].second));
        // A list that cannot be read stays empty; the rating stays incomplete.
        query.LoadMissingAlternatives(incomplete[i].first, incomplete[i].second, nodes.back()->missingAlternatives);
    }
    return true;
}
