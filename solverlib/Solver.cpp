#include "solverlib/Solver.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include <wx/filename.h>

#include "solverlib/DataSource.h"
#include "storage/DBManager.h"
#include "storage/SQLiteStatement.h"

namespace {

// Rulers whose weight is not above this (one step above 1e-10) take no part.
const double kWeightThreshold = std::nextafter(1e-10, 1.0);

int Percent(double value) {
    return static_cast<int>(std::min(value, 100.0));
}

bool AllFinite(const Matrix& matrix) {
    const double* data = matrix.GetData();
    const size_t count = static_cast<size_t>(matrix.GetRows()) * static_cast<size_t>(matrix.GetCols());
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(data[i]))
            return false;
    return true;
}

// Opening by name must never make a model of a file that is none (an empty
// file, another program's database) nor create a file: only an existing file
// that already holds every table of a model qualifies. The probe only reads.
bool IsExistingModel(const wxString& path) {
    if (path.empty() || !wxFileName::FileExists(path))
        return false;
    DBManager probe;
    bool none = true;
    const bool complete = probe.Open(path, path, wxString()) && probe.CheckTables(path, &none) && !none;
    probe.Close();
    return complete;
}

} // namespace

// ---------------------------------------------------------------------------

void SolverBase::SetDBManager(DBManager* dbManager) {
    if (dataSource_)
        dataSource_->SetDBManager(dbManager);
}

void SolverBase::ClearLoaded() {
    items_.clear();
    second_.clear();
    matrices_.Clear();
    values_.Clear();
    namesHandedOver_ = false;
}

bool SolverBase::Load() {
    ClearLoaded();
    if (!dataSource_)
        return false;
    return dataSource_->LoadData(items_, second_, matrices_, values_);
}

void SolverBase::StoreResults(const Matrix& result, SolutionValueList& values) {
    const int n = ItemCount() == result.GetVectorLength() ? ItemCount() : 0;
    for (int i = 0; i < n; ++i) {
        const ModelItemID* item = items_[static_cast<size_t>(i)].get();
        if (item)
            values.push_back(std::make_unique<SolutionValue>(item->id, item->name, result.GetData()[i]));
    }
}

void SolverBase::RescaleSolution(SolutionValueList& values, double lo, double hi) {
    if (values.empty())
        return;
    const double first = values.front() ? values.front()->value : 0.0;
    double low = first;
    double high = first;
    for (const auto& value : values) {
        if (!value)
            continue;
        low = std::min(low, value->value);
        high = std::max(high, value->value);
    }
    const double factor = high != low ? (hi - lo) / (high - low) : 1.0;
    for (auto& value : values)
        if (value)
            value->value = hi - factor * high + factor * value->value;
}

// ---------------------------------------------------------------------------

Solver::Solver() : Solver(std::make_unique<SolverDataSource>()) {}

Solver::Solver(std::unique_ptr<SolverDataSource> dataSource) : ownDataSource_(dataSource.release()) {
    SetDataSource(ownDataSource_);
}

Solver::~Solver() {
    delete ownDataSource_;
}

bool Solver::Connect(const wxString& name, const wxString& user, const wxString& password) {
    DBManager* dbManager = dataSource_ ? dataSource_->GetDBManager() : nullptr;
    if (!dbManager || !IsExistingModel(name))
        return false;
    return dbManager->OpenAs(name, user, password, Role::ModelOwner) && dbManager->CreateSchema();
}

bool Solver::TestConnection() {
    DBManager* dbManager = dataSource_ ? dataSource_->GetDBManager() : nullptr;
    return dbManager && dbManager->TestConnection();
}

bool Solver::Load(const wxString& decisionMakerIds, const wxString& criterionIds, const wxString& alternativeIds,
                  int criterionId) {
    // The program calls Load and Solve directly: nothing may be thrown back.
    try {
        return LoadSelection(decisionMakerIds, criterionIds, alternativeIds, criterionId);
    } catch (const std::exception&) {
        ClearLoaded();
        return false;
    }
}

bool Solver::LoadSelection(const wxString& decisionMakerIds, const wxString& criterionIds,
                           const wxString& alternativeIds, int criterionId) {
    // The lists are spliced into SQL: only id lists get there. A refused
    // selection also drops the previous one, so a Solve that follows cannot
    // answer for a selection nobody asked for.
    ClearLoaded();
    if (!dataSource_)
        return false;
    for (const wxString* list : {&decisionMakerIds, &criterionIds, &alternativeIds})
        if (!list->empty() && !IsSQLIDList(*list))
            return false;
    SolveFilter filter;
    filter.criterionId = criterionId;
    filter.decisionMakerIds = decisionMakerIds;
    filter.criterionIds = criterionIds;
    filter.alternativeIds = alternativeIds;
    ownDataSource_->SetFilter(filter);
    return SolverBase::Load();
}

bool Solver::Solve(SolutionContainer* container) {
    try {
        return SolveRatings(container);
    } catch (const std::exception&) {
        return false;
    }
}

bool Solver::HandOverResults(SolutionValueList& values) {
    bool going = true;
    const RatedItems& items = ownDataSource_->GetRatedItems();
    const int n = ItemCount() == result_.GetVectorLength() ? ItemCount() : 0;
    values.reserve(values.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // A hundred thousand values take a good part of a second to hand
        // over: the listener hears of it. Once it asks to stop, no report
        // follows; the values are handed over whole all the same.
        if (going && listener_ && i % 4096 == 4095)
            going = listener_->Progress(99);
        const size_t at = static_cast<size_t>(i);
        values.push_back(std::make_unique<SolutionValue>(items.Id(at), wxString(), result_.GetData()[i]));
        wxString name = items.Name(at);
        values.back()->name.swap(name);
    }
    ownDataSource_->ReleaseItems();
    namesHandedOver_ = true;
    return going;
}

bool Solver::SolveRatings(SolutionContainer* container) {
    if (container)
        container->Reset();
    const int n = namesHandedOver_ ? 0 : ItemCount();
    if (!container || !dataSource_ || ownDataSource_->CheckSolvability(container) || n <= 0)
        return false;

    container->ClearSolvability();
    SolvabilityRecord& record = container->GetSolvability();
    record.solvable = n != 0 ? 1 : 0;
    record.kind = 1;

    result_.Resize(n, 1);
    {
        Matrix ratings;
        Matrix weights;
        if (!BuildRatingMatrix(ratings, weights) || !ComputeRatings(ratings, weights, result_)) {
            ReportUnusableRuler(*container);
            return false;
        }
    }
    // The matrices view the values, whose memory may go now.
    matrices_.Clear();
    ownDataSource_->ValuesSpent();
    if (!HandOverResults(container->GetValues()))
        return false;
    return listener_ && listener_->Progress(100);
}

void Solver::ReportUnusableRuler(SolutionContainer& container) const {
    const std::vector<LoadedRuler>& rulers = ownDataSource_->GetLoadedRulers();
    if (failedRuler_ < 0 || failedRuler_ >= static_cast<int>(rulers.size()))
        return;
    const LoadedRuler& ruler = rulers[static_cast<size_t>(failedRuler_)];
    SolvabilityRecord& record = container.GetSolvability();
    record.solvable = 0;
    record.kind = 1;
    record.criterionNamed = 1;
    record.criterionId = ruler.criterionId;
    if (failedOnWeight_) {
        // The rating is sound; the criterion's weight comes from the
        // weightings above it, and those are what the user can correct.
        ItemSolvabilityList weightings = WeightingsOf(ruler.decisionMakerId, ruler.criterionId);
        if (!weightings.empty()) {
            record.kind = 2;
            record.items = std::move(weightings);
            return;
        }
    }
    record.items.push_back(std::make_unique<ItemSolvability>(ruler.id, ruler.name, ItemSolvability::Incomplete));
}

ItemSolvabilityList Solver::WeightingsOf(std::int32_t decisionMakerId, std::int32_t criterionId) const {
    ItemSolvabilityList weightings;
    DBManager* dbManager = dataSource_ ? dataSource_->GetDBManager() : nullptr;
    DBConnection* connection = dbManager ? dbManager->GetConnection() : nullptr;
    if (!connection)
        return weightings;
    // A failure is kept on the connection.
    SQLiteStatement statement(*connection,
                              "SELECT ID, Name FROM WeightRuler WHERE DMEvaluatorID = ? AND CriterionID = "
                              "(SELECT ParentID FROM Criterion WHERE ID = ?) AND ID IN "
                              "(SELECT WeightRulerID FROM WeightRulerValues WHERE CriterionID = ?) ORDER BY ID");
    if (!statement.Bind(1, decisionMakerId) || !statement.Bind(2, criterionId) || !statement.Bind(3, criterionId))
        return weightings;
    SQLiteStatement::Step step;
    std::int32_t id = 0;
    while ((step = statement.Next()) == SQLiteStatement::Step::Row)
        if (statement.ReadID(0, id))
            weightings.push_back(
                std::make_unique<ItemSolvability>(id, statement.ReadString(1), ItemSolvability::Incomplete));
    if (step == SQLiteStatement::Step::Failed)
        weightings.clear();
    return weightings;
}

bool Solver::BuildRatingMatrix(Matrix& ratings, Matrix& weights) {
    failedRuler_ = -1;
    failedOnWeight_ = false;
    rowRulers_.clear();
    const int count = values_.Count();
    if (matrices_.Count() <= 0 || matrices_.Count() != count)
        return false;
    int used = 0;
    for (int j = 0; j < count; ++j) {
        const double weight = values_.At(j);
        // A weight that is not a number (a damaged criterion weight) has no
        // place in the sum: the ruler is named instead.
        if (!std::isfinite(weight)) {
            failedRuler_ = j;
            failedOnWeight_ = true;
            return false;
        }
        if (weight > kWeightThreshold)
            ++used;
    }
    if (used < 1)
        return false;

    // Each weighted ruler must hold one value per alternative. When they lie
    // one after the other in the loaded block, the rating matrix is that
    // block itself.
    const int n = ItemCount();
    double* first = nullptr;
    bool contiguous = true;
    int row = 0;
    for (int j = 0; j < count; ++j) {
        if (!(values_.At(j) > kWeightThreshold))
            continue;
        Matrix& ruler = matrices_.At(j);
        if (ruler.GetRows() != n || ruler.GetCols() != 1)
            continue;
        if (!first)
            first = ruler.GetData();
        contiguous = contiguous && ruler.GetData() == first + static_cast<size_t>(row) * static_cast<size_t>(n);
        ++row;
    }
    if (!weights.Resize(used, 1))
        return false;
    if (!(contiguous && first && ratings.Attach(used, n, first)) && !ratings.Resize(used, n))
        return false;
    const bool copy = ratings.GetData() != first;

    bool result = true;
    row = 0;
    for (int j = 0; j < count; ++j) {
        const double weight = values_.At(j);
        if (weight > kWeightThreshold) {
            const Matrix& ruler = matrices_.At(j);
            if (ruler.GetRows() != n || ruler.GetCols() != 1) {
                failedRuler_ = j;
                return false;
            }
            if (copy)
                std::copy(ruler.GetData(), ruler.GetData() + n,
                          ratings.GetData() + static_cast<size_t>(row) * static_cast<size_t>(n));
            *weights.At(row, 0) = weight;
            rowRulers_.push_back(j);
            ++row;
        }
        if (result)
            result = listener_ && listener_->Progress(Percent(j * 0.5 / count * 100));
    }
    return result;
}

namespace {

// The power of two that brings the largest magnitude into [0.5, 1); 0 for 0.
int ExponentOf(double largest) {
    int exponent = 0;
    if (largest > 0)
        std::frexp(largest, &exponent);
    return exponent;
}

/// Multiplies by 2 to the power of minus `exponent`: one multiplication where
/// the factor is a normal number, exact either way.
class PowerOfTwo {
public:
    explicit PowerOfTwo(int exponent)
        : exponent_(exponent), factor_(std::ldexp(1.0, -exponent)), multiply_(exponent > -1000 && exponent < 1000) {}
    double operator()(double value) const { return multiply_ ? value * factor_ : std::ldexp(value, -exponent_); }

private:
    int exponent_;
    double factor_;
    bool multiply_;
};

} // namespace

bool Solver::ComputeRatings(const Matrix& ratings, const Matrix& weights, Matrix& result) {
    result.SetZero();
    if (ratings.IsEmpty() || weights.IsEmpty() || ratings.GetRows() != weights.GetRows())
        return false;
    const int rows = ratings.GetRows();
    const int cols = ratings.GetCols();
    result.Resize(cols, 1);
    double* sums = result.GetData();

    // Every row is brought near 1 by a power of two before it is squared,
    // and the weights below 1 the same way, so that no finite value
    // overflows. Scaling by a power of two is exact: every value comes out
    // as it would unscaled, times the weights' power of two, which the
    // scaling onto 0..100 takes out again.
    double largestWeight = 0.0;
    for (int i = 0; i < rows; ++i)
        largestWeight = std::max(largestWeight, std::fabs(*weights.At(i, 0)));
    const PowerOfTwo weightScale(std::max(0, ExponentOf(largestWeight)));

    std::vector<double> scaled(static_cast<size_t>(cols));
    std::vector<double> largestTerm(static_cast<size_t>(rows), 0.0);
    bool ok = true;
    for (int i = 0; i < rows; ++i) {
        const double* row = ratings.GetData() + static_cast<size_t>(i) * static_cast<size_t>(cols);
        double largest = 0.0;
        for (int j = 0; j < cols; ++j)
            largest = std::max(largest, std::fabs(row[j]));
        const PowerOfTwo rowScale(ExponentOf(largest));
        double sum = 0.0;
        for (int j = 0; j < cols; ++j) {
            scaled[static_cast<size_t>(j)] = rowScale(row[j]);
            sum += scaled[static_cast<size_t>(j)];
        }
        // cols * sum of squared deviations: the same as cols * q - s * s, but
        // exactly 0 for a row of equal values, which stays unchanged.
        const double mean = sum / cols;
        double squares = 0.0;
        for (int j = 0; j < cols; ++j) {
            const double deviation = scaled[static_cast<size_t>(j)] - mean;
            squares += deviation * deviation;
        }
        const double spread = cols * squares;
        double& term = largestTerm[static_cast<size_t>(i)];
        if (spread > 0) {
            const double factor = weightScale(*weights.At(i, 0)) / std::sqrt(spread);
            for (int j = 0; j < cols; ++j) {
                const double value = scaled[static_cast<size_t>(j)] * factor;
                sums[j] += value;
                term = std::max(term, std::fabs(value));
            }
        } else {
            for (int j = 0; j < cols; ++j) {
                const double value = weightScale(row[j]);
                sums[j] += value;
                term = std::max(term, std::fabs(value));
            }
        }
        if (ok)
            ok = listener_ && listener_->Progress(Percent((i * 0.5 / cols + 0.5) * 100));
    }

    if (!AllFinite(result)) {
        // Only rulers of equal values far beyond the others can get here:
        // name the largest.
        const auto largest = std::max_element(largestTerm.begin(), largestTerm.end());
        const size_t at = static_cast<size_t>(largest - largestTerm.begin());
        failedRuler_ = at < rowRulers_.size() ? rowRulers_[at] : -1;
        return false;
    }
    result.AddScalar(-result.GetMin());
    const double largest = result.GetMax();
    if (largest != 0)
        result.Scale(100.0 / largest);
    else
        result.Fill(50.0);
    return ok && AllFinite(result);
}
