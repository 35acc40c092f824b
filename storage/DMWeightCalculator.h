// Weights of the decision makers, read from the decision-maker weightings.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/DBTable.h"
#include "storage/Matrix.h"
#include "storage/ModelItemID.h"
#include "storage/WeightingMode.h"

/// One row of the weighting query.
struct RecDMWeightQuery {
    std::int32_t decisionMakerId = 0;
    std::int32_t criterionId = 0;
    double value = 0.0;
    /// DecisionMaker.Type of the ruler's owner in the per-criterion mode, else 0.
    std::int32_t type = 0;
};

/// Named query of the values on decision-maker weightings.
class DMInfoQuery : public DBTable {
public:
    explicit DMInfoQuery(DBConnection* connection);
    ~DMInfoQuery() override;

    /// Reads the weighting values, one row per (decision maker, criterion):
    /// of several rows for one pair the first is kept (in the per-criterion
    /// mode, the one whose ruler owner has the highest type). The id lists
    /// are SQL id lists or empty for no restriction; false when a list is not
    /// an id list or the query fails.
    bool Run(WeightingMode mode, const wxString& decisionMakerIdList, const wxString& criterionIdList);
    /// Rows of DecisionMaker, all of them or those in the list; 0 on failure.
    int CountDecisionMakers(const wxString& decisionMakerIdList);
    const std::vector<std::unique_ptr<RecDMWeightQuery>>& GetRows() const { return rows_; }

private:
    std::int32_t decisionMakerId_ = 0;
    std::int32_t criterionId_ = 0;
    double value_ = 0.0;
    std::int32_t type_ = 0;
    std::vector<std::unique_ptr<RecDMWeightQuery>> rows_;
};

/// Named query that fills in the names of an id-sorted list.
class IDListNameQuery : public DBTable {
public:
    explicit IDListNameQuery(DBConnection* connection);
    ~IDListNameQuery() override;

    /// Sets the name of every entry of `list` from the rows of `tableName`
    /// ("Criterion" or "DecisionMaker"); whether the query ran.
    bool LoadNames(ModelItemIDList& list, const wxString& tableName);

private:
    std::int32_t id_ = 0;
    wchar_t name_[TextBufferChars(TextColumnBytes(60))] = {};
};

/// Reads the decision-maker weightings once into a criteria x decision-makers
/// matrix and answers the weight of a decision maker for a criterion: its
/// value divided by the sum of its weighting, or the equal share 1 / n when
/// no usable weighting exists.
class DMWeightCalculator {
public:
    DMWeightCalculator();
    virtual ~DMWeightCalculator();

    DMWeightCalculator(const DMWeightCalculator&) = delete;
    DMWeightCalculator& operator=(const DMWeightCalculator&) = delete;

    /// SQL id lists as MakeIDList makes them, or empty for no restriction.
    virtual void SetIDLists(const wxString& decisionMakerIdList, const wxString& criterionIdList);
    virtual void SetWeightingMode(WeightingMode mode);
    /// Reads the weightings; with `withNames` also the names of both lists.
    virtual bool Load(DBConnection* connection, bool withNames);
    virtual double GetWeight(int criterionId, int decisionMakerId);
    /// The criteria (rows) and decision makers (columns), sorted by id.
    virtual const ModelItemIDList& GetCriteria();
    virtual const ModelItemIDList& GetDecisionMakers();
    /// Empties both lists, zeroes both matrices (their shapes stay), n = 0.
    virtual void Reset();
    /// Inserts the id at its sorted place unless it is there.
    virtual void AddID(ModelItemIDList& list, int id);

private:
    Matrix values_;
    Matrix rowSums_;
    std::int32_t decisionMakerCount_ = 0;
    std::unique_ptr<ModelItemIDList> criteria_;
    std::unique_ptr<ModelItemIDList> decisionMakers_;
    WeightingMode weightingMode_ = WeightingModeDefault;
    wxString criterionIdList_;
    wxString decisionMakerIdList_;
};
