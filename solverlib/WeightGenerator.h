// Local and global criteria weights of one decision maker, written to the
// model's CriterionWeights table.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "solverlib/SolverLists.h"
#include "solverlib/WeightDataSource.h"
#include "solverlib/WeightEngine.h"
#include "storage/DBTable.h"

class DBManager;
class SolutionContainer;

/// The id of a decision maker found by name.
class DMQuery : public DBTable {
public:
    explicit DMQuery(DBConnection* connection);
    /// The lowest id whose name reads as `name`; 0 for an empty name or a
    /// name no decision maker has.
    virtual std::int32_t FindDecisionMaker(const wxString& name);

    std::int32_t DecisionMakerID = 0;
    wchar_t Name[TextBufferChars(120)] = {};
};

/// Fills CriterionWeights for one decision maker at a time: estimates the
/// local weights of every node's children from the decision maker's
/// weightings (equal weights where there are none), then derives the global
/// weights along each criterion's path. In the default weighting mode the
/// result is copied to every other decision maker.
class WeightGenerator {
public:
    WeightGenerator();
    WeightGenerator(const WeightGenerator&) = delete;
    WeightGenerator& operator=(const WeightGenerator&) = delete;

    virtual ~WeightGenerator() = default;
    virtual void SetDBManager(DBManager* dbManager);
    /// Deletes every CriterionWeights row.
    virtual bool Initialize();
    /// One decision maker's run, in one transaction: on failure nothing it
    /// wrote stays, and the container names the failing node and why.
    virtual bool GenerateWeights(const wxString& decisionMaker, bool& defaultsUsed, SolutionContainer* container);

    /// Deletes all rows (everything, or in the default mode), else the
    /// current decision maker's rows. Does not commit.
    bool ClearWeights(bool everything);
    /// Equal weights 1 / count for the node's children, in the container.
    bool AssignEqualWeights(int criterionId, int count, SolutionContainer& container);
    bool ComputeLocalWeights(bool& defaultsUsed, SolutionContainer& container);
    bool ComputeGlobalWeights();
    bool CopyWeightsToAllDecisionMakers();

private:
    std::int32_t WeightingMode() const;
    /// Writes the run's rows, local and global weight together, through one
    /// prepared statement.
    bool InsertWeights();

    /// A criterion's local weight found by this run, and its global weight.
    struct RunWeight {
        std::int32_t criterion = 0;
        double local = 0.0;
        double global = 1.0;
    };
    std::vector<RunWeight> runWeights_;

    wxString decisionMaker_;
    std::int32_t decisionMakerId_ = 0;
    std::int32_t criterionId_ = 0;
    DBManager* dbManager_ = nullptr;
    WeightEngine engine_;
    WeightDataSource source_;
};
