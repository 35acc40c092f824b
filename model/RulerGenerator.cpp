/*
 * Adds, for one decision maker, the rating rulers of leaf criteria or the weightings of parent
 * criteria that it lacks, each through one INSERT ... SELECT whose new rows carry GeneratedTag as
 * Type. Generate lists the criteria with CriterionInfoQuery, runs the insert and, on request, the
 * value insert inside one StoreTransaction, then resets the tag to 0. The value inserts pick their
 * rulers by that tag, so they must run between the ruler insert and ClearGeneratedTag. Key columns
 * and values come from a sequence where the table uses one.
 */
#include "model/RulerGenerator.h"

#include "model/ModelTexts.h"
#include "storage/StoreTransaction.h"
#include "storage/CriterionInfoQuery.h"
#include "storage/DBManager.h"
#include "storage/ModelItemID.h"
#include "storage/SchemaTables.h"

namespace {

wxString Blanks(size_t count) {
    return wxString(wxS(' '), count);
}

// Clauses are joined with the given number of blanks between them and none before the first: {"A",
// "B"} with 2 gives "A  B"; SQL reads the run of blanks as one separator.
wxString Join(std::initializer_list<const wchar_t*> clauses, size_t blanks) {
    wxString text;
    for (const wchar_t* clause : clauses) {
        if (!text.empty())
            text += Blanks(blanks);
        text += clause;
    }
    return text;
}

} // namespace

// With no database the connection stays null, and every SQL method then returns false.
RulerGenerator::RulerGenerator(DBManager* database)
    : database_(database), connection_(database ? database->GetConnection() : nullptr) {}

bool RulerGenerator::GenerateRatings(int decisionMakerId, bool withValues) {
    return Generate(false, decisionMakerId, withValues);
}

bool RulerGenerator::GenerateWeightings(int decisionMakerId, bool withValues) {
    return Generate(true, decisionMakerId, withValues);
}

bool RulerGenerator::Generate(bool parents, int decisionMakerId, bool withValues) {
    if (!connection_)
        return false;

    CriterionInfoQuery query(connection_);
    ModelItemIDList criteria;
    const bool listed = parents ? query.GetParentCriteria(criteria) : query.GetLeafCriteria(criteria);
    const wxString idList = MakeIDList(criteria);
    // A failed listing, or an ID list that IsSQLIDList rejects, stops before any statement runs.
    if (!listed || !IsSQLIDList(idList))
        return false;

    // The ruler names are translated texts: they reach SQL quoted.
    wxString statement;
    if (!parents) {
        // The NOT IN subquery skips criteria this decision maker already has a ruler for, so a
        // repeated call inserts nothing twice.
        const wxString selection =
            wxString::Format(Join({L"SELECT %s %d, ID, %s, %d FROM", L"Criterion WHERE (ID IN %s) AND",
                                   L"(ID NOT IN (SELECT CriterionID FROM", L"Ruler WHERE DecisionMakerID = %d))"},
                                  50),
                             KeyValuePrefix(0), decisionMakerId, QuoteSQLString(UiTexts::Ratings, connection_),
                             GeneratedTag, idList, decisionMakerId);
        statement = wxString::Format(wxS("INSERT INTO Ruler(%s DecisionMakerID,") + Blanks(51) +
                                         wxS("CriterionID, Name, Type) %s"),
                                     KeyColumnPrefix(), selection);
    } else {
        // The decision maker fills both DMOwnerID and DMEvaluatorID of each new weighting.
        const wxString selection = wxString::Format(
            Join({L"SELECT %s %d, %d, ID, %s, %d FROM", L"Criterion WHERE (ID IN %s) AND",
                  L"(ID NOT IN (SELECT CriterionID FROM", L"WeightRuler WHERE DMOwnerID = %d))"},
                 50),
            KeyValuePrefix(1), decisionMakerId, decisionMakerId, QuoteSQLString(UiTexts::CriteriaWeights, connection_),
            GeneratedTag, idList, decisionMakerId);
        statement = wxString::Format(wxS("INSERT INTO WeightRuler(%s DMOwnerID,") + Blanks(51) +
                                         wxS("DMEvaluatorID, CriterionID, Name, Type) %s"),
                                     KeyColumnPrefix(), selection);
    }

    // Rulers, values and the cleared tag stand together: half a generation
    // would leave rulers without values or rows still carrying the tag.
    StoreTransaction unit(connection_);
    if (!unit.IsActive())
        return false;
    bool result = connection_->ExecSql(statement);
    if (result && withValues)
        result = parents ? AddUnitWeightValues() : AddZeroRatingValues();
    // The tag is cleared even after a failure, and the result stays false if either step failed.
    result = ClearGeneratedTag(parents ? wxS("WeightRuler") : wxS("Ruler")) && result;
    // Commit runs only when every step succeeded.
    return result && unit.Commit();
}

bool RulerGenerator::AddZeroRatingValues() {
    if (!connection_)
        return false;
    // Pairs every tagged ruler with every alternative: 2 new rulers and 3 alternatives give 6
    // values of 0.
    const wxString statement = wxString::Format(
        Join({L"INSERT INTO %s (RulerID, AlternativeID, Val)", L"SELECT Ruler.ID AS RID, Alternative.ID AS AID, 0",
              L"FROM %s, %s WHERE Ruler.Type = %d"},
             43),
        wxS("RulerValues"), wxS("Ruler"), wxS("Alternative"), GeneratedTag);
    return connection_->ExecSql(statement);
}

bool RulerGenerator::AddUnitWeightValues() {
    if (!connection_)
        return false;
    // Only sub-criteria whose ParentID is the ruler's criterion get a row, each with the value 1.
    const wxString statement = wxString::Format(
        Join({L"INSERT INTO %s (WeightRulerID, CriterionID, Val)",
              L"SELECT WeightRuler.ID AS WRID, Criterion.ID AS CID, 1", L"FROM %s, %s WHERE WeightRuler.Type = %d",
              L"AND Criterion.ParentID = WeightRuler.CriterionID"},
             46),
        wxS("WeightRulerValues"), wxS("WeightRuler"), wxS("Criterion"), GeneratedTag);
    return connection_->ExecSql(statement);
}

bool RulerGenerator::ClearGeneratedTag(const wxString& table) {
    if (!connection_)
        return false;
    return connection_->ExecSql(wxString::Format(wxS("UPDATE %s SET Type = 0 WHERE Type = %d"), table, GeneratedTag));
}

wxString RulerGenerator::KeyColumnPrefix() {
    // The Ruler table decides for both kinds: the key column is the same
    // generated ID in Ruler and WeightRuler.
    DBTable* rulers = database_ ? database_->GetTables().ruler : nullptr;
    return rulers && rulers->UsesSequence() ? wxString(wxS(" ID, ")) : wxString();
}

wxString RulerGenerator::KeyValuePrefix(int kind) {
    if (!database_)
        return wxString();
    DBTable* table = nullptr;
    if (kind == 0)
        table = database_->GetTables().ruler;
    else if (kind == 1)
        table = database_->GetTables().weightRuler;
    // A kind other than 0 or 1 finds no table and gives an empty prefix.
    return table && table->UsesSequence() ? table->GetSequenceName() + wxS(", ") : wxString();
}
