// The weight estimation's data source: one decision maker's criteria
// weightings of one criterion node.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "solverlib/DataSource.h"
#include "storage/DBTable.h"

/// The where clause of the weighting queries: the evaluator and the node
/// (each dropped when its name is empty), matched by name.
wxString BuildWeightRulerWhereClause(const wxString& decisionMaker, const wxString& criterion,
                                     DBConnection* connection);

/// The child criteria that appear on the selected weightings, by id.
class UsedCriteriaQuery : public DBTable {
public:
    explicit UsedCriteriaQuery(DBConnection* connection);
    /// Empties `items`, then inserts one entry per criterion in id order.
    virtual bool Load(const wxString& decisionMaker, const wxString& criterion, ModelItemIDList& items);

    std::int32_t CriterionID = 0;
    wchar_t Name[TextBufferChars(120)] = {};
};

/// One row per selected weighting, in increasing ruler id.
class WeightRulerInfoQuery : public DBTable {
public:
    explicit WeightRulerInfoQuery(DBConnection* connection);
    virtual bool Run(const wxString& decisionMaker, const wxString& criterion);

    wchar_t Name[TextBufferChars(120)] = {};
    std::int32_t DMEvaluatorID = 0;
    std::int32_t ItemCount = 0;
    std::int32_t WeightRulerID = 0;
};

/// The values on the selected weightings, by ruler and criterion.
class WeightRulerValuesQuery : public DBTable {
public:
    explicit WeightRulerValuesQuery(DBConnection* connection);
    virtual bool Run(const wxString& decisionMaker, const wxString& criterion);

    std::int32_t WeightRulerID = 0;
    std::int32_t CriterionID = 0;
    double Val = 0.0;
};

/// Reads the weightings that the decision maker set for the node: the child
/// criteria placed on them, one record, one matrix (position of a child from
/// 1, its value) and one weight of 1 per weighting, and the node's number of
/// children.
class WeightDataSource : public DataSource {
public:
    WeightDataSource() = default;
    ~WeightDataSource() override;

    bool LoadData(ModelItemIDList& items, ModelItemIDList& weightings, MatrixList& matrices,
                  ValueList& weights) override;
    void MakeQueries() override;
    void FreeQueries() override;
    virtual void SetDecisionMaker(const wxString& name);
    /// The evaluator by id (0: by name only). With an id, Preload reads the
    /// evaluator's weightings once and every node is served from memory.
    void SetDecisionMakerId(std::int32_t id);
    /// Reads the criteria and all of the evaluator's weightings at once.
    bool Preload();
    /// The parent id of a criterion as Preload read it; false when the
    /// criterion is not there.
    bool FindParent(std::int32_t criterion, std::int32_t& parent) const;
    /// Sets the node by name and counts its children.
    virtual void SetCriterion(const wxString& name);
    /// Sets the node by id and counts its children; served only after
    /// Preload (the per-node queries match by name).
    void SetCriterionId(std::int32_t id);
    virtual int GetChildCount() { return childCount_; }
    virtual void CountChildren();

private:
    /// One value row as the values query gives it.
    struct ValueRow {
        std::int32_t ruler = 0;
        std::int32_t criterion = 0;
        double value = 0.0;
    };
    struct RulerRow {
        std::int32_t id = 0;
        std::int32_t criterion = 0;
        wxString name;
    };
    struct CriterionRow {
        std::int32_t id = 0;
        std::int32_t parent = 0; // 0 when the parent is no integer
        wxString name;
        int children = 0;
    };

    bool PreloadCriteria(DBConnection& connection);
    bool PreloadWeightings(DBConnection& connection);
    bool LoadPreloaded(ModelItemIDList& items, ModelItemIDList& weightings, MatrixList& matrices, ValueList& weights);
    bool ReadWeightings(ModelItemIDList& items, ModelItemIDList& weightings, MatrixList& matrices, ValueList& weights);

    wxString decisionMaker_;
    wxString criterion_;
    std::int32_t criterionId_ = 0;
    bool byId_ = false;
    std::int32_t childCount_ = 0;
    std::int32_t decisionMakerId_ = 0;
    bool preloaded_ = false;
    std::vector<CriterionRow> criteria_; // by id
    std::vector<RulerRow> rulers_;       // by id
    std::vector<ValueRow> values_;       // by ruler, criterion
    WeightRulerInfoQuery* infoQuery_ = nullptr;
    WeightRulerValuesQuery* valuesQuery_ = nullptr;
    UsedCriteriaQuery* usedCriteriaQuery_ = nullptr;
};
