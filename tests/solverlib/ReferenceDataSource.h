// The solver's data source as it read the model before the one-pass load:
// one join query per purpose, kept as the reference that the one-pass load
// must agree with.
#pragma once

#include <memory>
#include <vector>

#include <wx/wxsqlite3.h>

#include "solverlib/SolverDataSource.h"
#include "storage/DBManager.h"
#include "storage/DMWeightCalculator.h"
#include "storage/SchemaTables.h"

namespace solvertest {

class ReferenceDataSource : public SolverDataSource {
public:
    bool LoadData(ModelItemIDList& items, ModelItemIDList& second, MatrixList& matrices, ValueList& weights) override {
        items.clear();
        second.clear();
        matrices.Clear();
        weights.Clear();
        loadedRulers_.clear();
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
