// The solver's data source as it read the model before the one-pass load:
// one join query per purpose, kept (queries included) as the reference that
// the one-pass load must agree with. The program itself no longer runs them.
#pragma once

#include <memory>
#include <vector>

#include <wx/wxsqlite3.h>

#include "solverlib/SolverDataSource.h"
#include "storage/DBManager.h"
#include "storage/DMWeightCalculator.h"
#include "storage/SchemaTables.h"

namespace solvertest {

/// The values of the selected rating rulers, one row per value, ordered by
/// decision maker, ruler and alternative, with the ruler's criterion weight
/// (1 for a decision maker without any criterion weights).
class RulerValuesQuery : public DBTable {
public:
    explicit RulerValuesQuery(DBConnection* connection)
        : DBTable(connection, L"RulerValuesQuery", 7, L"RulerValuesQuery", true) {
        SetColDefs(0, L"RulerID", COLUMN_KIND_INTEGER, &RulerID, COLUMN_CTYPE_INTEGER, 4, false, false, false, true);
        SetColDefs(1, L"AlternativeID", COLUMN_KIND_INTEGER, &AlternativeID, COLUMN_CTYPE_INTEGER, 4, false, false,
                   false, true);
        SetColDefs(2, L"Val", COLUMN_KIND_FLOAT, &Val, COLUMN_CTYPE_DOUBLE, 8, false, false, false, true);
        SetColDefs(3, L"DecisionMakerID", COLUMN_KIND_INTEGER, &DecisionMakerID, COLUMN_CTYPE_INTEGER, 4, false, false,
                   false, true);
        SetColDefs(4, L"CriterionID", COLUMN_KIND_INTEGER, &CriterionID, COLUMN_CTYPE_INTEGER, 4, false, false, false,
                   true);
        SetColDefs(5, L"CritWeight", COLUMN_KIND_FLOAT, &CritWeight, COLUMN_CTYPE_DOUBLE, 8, false, false, false, true);
        SetColDefs(6, L"IsPreferredHigher", COLUMN_KIND_INTEGER, &IsPreferredHigher, COLUMN_CTYPE_INTEGER, 2, false,
                   false, false, true);
        Open(false, false);
    }

    bool Run(const SolveFilter& filter) {
        // A decision maker without any criterion weight counts each ruler
        // with weight 1; one that has weights, but none for the ruler's
        // criterion, yields no row for that ruler.
        return QueryBySqlStmt(
            L"SELECT RulerValues.RulerID, RulerValues.AlternativeID, RulerValues.Val, Ruler.DecisionMakerID, "
            L"Ruler.CriterionID, COALESCE(DCW.GlobalWeight, 1.0) CritWeight, Criterion.IsPreferredHigher "
            L" FROM Criterion, Ruler, RulerValues, Alternative "
            L", DecisionMaker LEFT JOIN CriterionWeights DCW ON DecisionMaker.ID = DCW.DecisionMakerID "
            L"AND Criterion.ID = DCW.CriterionID " +
            BuildRulerWhereClause(filter, GetDBMSKind()) +
            L" AND (DCW.DecisionMakerID IS NOT NULL OR DecisionMaker.ID NOT IN "
            L"(SELECT DecisionMakerID FROM CriterionWeights WHERE DecisionMakerID IS NOT NULL))"
            L" ORDER BY Ruler.DecisionMakerID, RulerValues.RulerID, RulerValues.AlternativeID ");
    }

    std::int32_t RulerID = 0;
    std::int32_t AlternativeID = 0;
    double Val = 0.0;
    std::int32_t DecisionMakerID = 0;
    std::int32_t CriterionID = 0;
    double CritWeight = 0.0;
    std::int16_t IsPreferredHigher = 0;
};

/// The alternatives that carry selected ratings, by id.
class UsedAlternativesQuery : public DBTable {
public:
    explicit UsedAlternativesQuery(DBConnection* connection)
        : DBTable(connection, L"UsedAlternativesQuery", 2, L"UsedAlternativesQuery", true) {
        SetColDefs(0, L"AlternativeID", COLUMN_KIND_INTEGER, &AlternativeID, COLUMN_CTYPE_INTEGER, 4);
        SetColDefs(1, L"Name", COLUMN_KIND_TEXT, Name, COLUMN_CTYPE_TEXT, 120);
        Open(false, false);
    }

    /// Empties `items`, then inserts one entry per alternative in id order.
    bool Load(const SolveFilter& filter, ModelItemIDList& items) {
        items.clear();
        if (!QueryBySqlStmt(L"SELECT RulerValues.AlternativeID, Alternative.Name "
                            L"FROM DecisionMaker, Criterion, Ruler, RulerValues, Alternative " +
                            BuildRulerWhereClause(filter, GetDBMSKind()) +
                            L" GROUP BY RulerValues.AlternativeID, Alternative.Name"
                            L" ORDER BY RulerValues.AlternativeID"))
            return false;
        while (GetNext())
            InsertSortedByID(items, std::make_unique<ModelItemID>(AlternativeID, wxString(Name)));
        return true;
    }

    std::int32_t AlternativeID = 0;
    wchar_t Name[TextBufferChars(120)] = {};
};

class ReferenceDataSource : public SolverDataSource {
public:
    bool LoadData(ModelItemIDList& items, ModelItemIDList& second, MatrixList& matrices, ValueList& weights) override {
        items.clear();
        second.clear();
        matrices.Clear();
        weights.Clear();
        loadedRulers_.clear();
        ratedItems_.Clear();
        DBConnection* connection = OpenConnection();
        if (!connection)
            return false;
        DMWeightCalculator calculator;
        calculator.SetIDLists(GetFilter().decisionMakerIds, GetFilter().criterionIds);
        const PropertiesTable* properties = dbManager_->GetTables().properties;
        calculator.SetWeightingMode(properties ? properties->GetWeightingMode() : kDefaultWeightingMode);

        UsedAlternativesQuery used(connection);
        RulerValuesQuery rows(connection);
        WeightInfoQuery norm(connection, GetFilter());
        if (!used.Load(GetFilter(), items) || !calculator.Load(connection, false) || !rows.Run(GetFilter()))
            return false;

        // Rulers in query order; each becomes the matrix the solver takes:
        // its values by alternative position, or nothing when the ruler does
        // not hold exactly one value per alternative.
        const int n = static_cast<int>(items.size());
        bool current = rows.GetNext();
        while (current) {
            const std::int32_t ruler = rows.RulerID;
            LoadedRuler info;
            info.id = ruler;
            info.decisionMakerId = rows.DecisionMakerID;
            info.criterionId = rows.CriterionID;
            double weight = 0.0;
            std::vector<int> positions;
            std::vector<double> values;
            do {
                const int index = IndexOfID(items, rows.AlternativeID);
                if (index < 0)
                    return false;
                positions.push_back(index);
                values.push_back(rows.IsPreferredHigher != 0 ? rows.Val : -rows.Val);
                weight += calculator.GetWeight(rows.CriterionID, rows.DecisionMakerID) * rows.CritWeight /
                          norm.GetNormFactor(rows.DecisionMakerID);
                current = rows.GetNext();
            } while (current && rows.RulerID == ruler);

            Matrix matrix;
            if (static_cast<int>(values.size()) == n) {
                matrix.Resize(n, 1);
                std::vector<bool> placed(static_cast<size_t>(n), false);
                for (size_t i = 0; i < values.size() && !matrix.IsEmpty(); ++i) {
                    if (placed[static_cast<size_t>(positions[i])])
                        matrix.Clear();
                    else
                        *matrix.At(positions[i], 0) = values[i];
                    placed[static_cast<size_t>(positions[i])] = true;
                }
            }
            weights.Append(weight);
            matrices.Append(matrix);
            loadedRulers_.push_back(info);
        }
        // The solver takes its items from the rated ones.
        for (const auto& item : items)
            ratedItems_.Append(item->id, item->name);
        items.clear();
        // The ruler names, for the reasons a solve gives.
        for (LoadedRuler& info : loadedRulers_) {
            wxSQLite3ResultSet name = connection->GetDatabase()->ExecuteQuery(
                wxString::Format(L"SELECT Name FROM Ruler WHERE ID = %d", info.id));
            if (name.NextRow())
                info.name = name.GetAsString(0);
        }
        return true;
    }

    bool CheckSolvability(SolutionContainer* container) override {
        if (!container)
            return true;
        container->ClearUnmeasuredNodes();
        DBConnection* connection = OpenConnection();
        if (!connection)
            return true;
        const SchemaTables& tables = dbManager_->GetTables();
        if (!tables.decisionMaker || !tables.criterion || (GetFilter().alternativeIds.empty() && !tables.alternative))
            return true;
        long expected = 0;
        if (!GetFilter().alternativeIds.empty()) {
            expected = static_cast<long>(GetFilter().alternativeIds.Freq(IDListSeparator)) + 1;
        } else {
            AlternativeTable& alternatives = *tables.alternative;
            alternatives.SetWhereClause(BitAndExpression(alternatives.GetDBMSKind(), L"Type", L"1") + L" = 0 ");
            alternatives.SetFromClause(wxString());
            expected = alternatives.Count();
            alternatives.SetWhereClause(wxString());
        }
        SolvabilityInfoQuery query(connection, GetFilter());
        return query.FindUnmeasuredNodes(expected, container->GetUnmeasuredNodes());
    }
};

} // namespace solvertest
