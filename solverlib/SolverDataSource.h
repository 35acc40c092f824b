// The solver's data source: rating rulers, their values and weights, and the
// test whether every selected rating is complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "solverlib/DataSource.h"
#include "solverlib/ValueBlock.h"
#include "storage/DBTable.h"
#include "storage/SolutionContainer.h"

class DMWeightCalculator;

/// What a solve covers: SQL id lists ("" for no restriction) and the
/// criterion at the top of the solve.
struct SolveFilter {
    std::int32_t criterionId = 0;
    wxString decisionMakerIds;
    wxString criterionIds;
    wxString alternativeIds;
};

/// The where clause shared by the rating queries: the filter's lists, the
/// joins of DecisionMaker, Criterion, Ruler, RulerValues and Alternative, and
/// no ruler or alternative whose Type has bit 0 set.
wxString BuildRulerWhereClause(const SolveFilter& filter, int dbmsKind);

/// One cached norm factor of a decision maker.
struct NormFactorInfo {
    std::int32_t decisionMakerId = 0;
    double factor = 1.0;
};

/// The norm factor of a decision maker: the product of its global weights on
/// the path of the solve's top criterion, computed once per decision maker.
class WeightInfoQuery : public DBTable {
public:
    WeightInfoQuery(DBConnection* connection, const SolveFilter& filter);
    virtual double GetNormFactor(int decisionMakerId);
    virtual double ComputeNormFactor(int decisionMakerId);

    double Value = 0.0;

private:
    SolveFilter filter_;
    std::vector<NormFactorInfo> cache_; // sorted by decision-maker id
};

/// Which selected decision-maker/criterion pairs lack a complete rating, and
/// which alternatives each of them lacks.
class SolvabilityInfoQuery : public DBTable {
public:
    SolvabilityInfoQuery(DBConnection* connection, const SolveFilter& filter);
    /// The SQL of the pairs whose ratings do not hold `expected` values.
    virtual wxString QueryIncompleteRatings(long expected);
    /// Appends up to five incomplete pairs to `nodes`, each with the
    /// alternatives it lacks. True when the ratings are incomplete, and also
    /// when the check itself cannot run: a model that cannot be checked is
    /// not solved.
    virtual bool FindUnmeasuredNodes(long expected, UnmeasuredNodeList& nodes);
    /// The alternatives the decision maker has not placed on the criterion's
    /// rating, by name.
    virtual bool LoadMissingAlternatives(int decisionMakerId, int criterionId, ModelItemIDList& list);

    std::int32_t DMID = 0;
    std::int32_t CritID = 0;
    std::int32_t AltID = 0;
    wchar_t AltName[TextBufferChars(120)] = {};

private:
    wxString FilterPrefix() const;

    SolveFilter filter_;
};

/// The rated alternatives of a load, in the order of the block's columns:
/// ids, and names kept as the bytes the model stores them in. A name is
/// decoded only when it goes to a result row, so a load holds no string
/// object per alternative.
class RatedItems {
public:
    void Clear();
    /// `text` null or empty: an alternative without a (text) name.
    void Append(std::int32_t id, const unsigned char* text, size_t length);
    void Append(std::int32_t id, const wxString& name);
    void ShrinkToFit();
    /// Keeps the entries at the given ascending positions, in that order.
    void Keep(const std::vector<size_t>& positions);

    size_t size() const { return ids_.size(); }
    std::int32_t Id(size_t i) const { return ids_[i]; }
    /// The name as the table layer reads it: lenient UTF-8, cut to its
    /// buffer.
    wxString Name(size_t i) const;

private:
    std::vector<std::int32_t> ids_;
    std::vector<size_t> ends_; // where each name's bytes end
    std::string bytes_;
};

/// One rating ruler as loaded, in the order of the matrices.
struct LoadedRuler {
    std::int32_t id = 0;
    wxString name;
    std::int32_t decisionMakerId = 0;
    std::int32_t criterionId = 0;
};

/// The Solver's only way to the model: loads the rating matrices and weights
/// for a filter and tests the selected ratings for completeness.
///
/// The load reads the small tables once and every rating value in one pass,
/// without a join, into one block of rulers by alternatives; it counts the
/// values of each ruler on the way, so the completeness test needs no query
/// unless something is missing. Only criteria below the solve's top criterion
/// take part, and a value that is not a finite number counts as missing.
class SolverDataSource : public DataSource {
public:
    SolverDataSource() = default;
    ~SolverDataSource() override;

    /// items and second: only emptied (the rated alternatives, by id, are
    /// GetRatedItems); one matrix per rating ruler and one weight per ruler.
    /// A ruler's matrix holds its signed values by alternative position (one
    /// column, viewing a block this data source owns until the next load or
    /// ValuesSpent), or is empty when the ruler does not hold exactly one
    /// value per alternative.
    bool LoadData(ModelItemIDList& items, ModelItemIDList& second, MatrixList& matrices, ValueList& weights) override;
    void MakeQueries() override;
    void FreeQueries() override;
    virtual void SetFilter(const SolveFilter& filter);
    /// True when the model cannot be solved for the filter: some selected
    /// rating is incomplete (the container's nodes say which), or the check
    /// cannot run. Judged on what the last load counted.
    virtual bool CheckSolvability(SolutionContainer* container);

    const SolveFilter& GetFilter() const { return filter_; }
    /// The loaded rulers, one per matrix.
    const std::vector<LoadedRuler>& GetLoadedRulers() const { return loadedRulers_; }
    /// The rated alternatives: the solver's items, one per column of the
    /// rating matrix.
    const RatedItems& GetRatedItems() const { return ratedItems_; }
    /// The loaded values are no longer needed and the result rows come next:
    /// the values' memory goes first unless the rows are small beside it, in
    /// which case it stays until they are built. The matrices that view it
    /// must be dropped first.
    void ValuesSpent();
    /// Gives back the rated alternatives once their rows are built, and the
    /// values if they are still held: a window keeps its solver as long as
    /// it is open, and should not keep a model's values with it.
    void ReleaseItems();

protected:
    std::vector<LoadedRuler> loadedRulers_;
    RatedItems ratedItems_;

private:
    /// Decision maker and criterion of a selected rating that lacks values.
    using Pair = std::pair<std::int32_t, std::int32_t>;
    /// The values the selected rulers of one decision maker on one criterion
    /// hold for selected alternatives.
    struct RatingGroup {
        Pair pair;
        long usable = 0;
        bool unusable = false;
    };

    /// What the reading passes of one load gather.
    struct ReadState;

    bool ReadModel(DBConnection& connection, MatrixList& matrices, ValueList& weights);
    /// One matrix, weight and loaded ruler per rating ruler that holds
    /// values of rated alternatives, in block order.
    /// The rulers' names move to the loaded rulers.
    bool AppendRulers(DBConnection& connection, ReadState& state, MatrixList& matrices, ValueList& weights);
    /// What the completeness test needs from the load.
    void CountRatings(const ReadState& state);
    void ResetCounts();

    SolveFilter filter_;
    std::unique_ptr<WeightInfoQuery> weightInfoQuery_;

    ValueBlock block_;              // rulers x alternatives, not zero-filled
    long ordinaryAlternatives_ = 0; // the alternatives that are no reference ones
    bool loaded_ = false;
    std::vector<Pair> missingRatings_;
    std::vector<RatingGroup> groups_;
};
