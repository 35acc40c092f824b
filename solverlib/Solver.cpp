#include "solverlib/Solver.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include "solverlib/DataSource.h"
#include "storage/DBManager.h"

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

Solver::Solver() : ownDataSource_(new SolverDataSource) {
    SetDataSource(ownDataSource_);
}

Solver::~Solver() {
    delete ownDataSource_;
}

bool Solver::Connect(const wxString& name, const wxString& user, const wxString& password) {
    DBManager* dbManager = dataSource_ ? dataSource_->GetDBManager() : nullptr;
    if (!dbManager)
        return false;
    return dbManager->OpenAs(name, user, password, 2) && dbManager->CreateSchema();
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

bool Solver::SolveRatings(SolutionContainer* container) {
    if (container)
        container->Reset();
    const int n = ItemCount();
    if (!container || !dataSource_ || ownDataSource_->CheckSolvability(container) || n <= 0)
        return false;

    container->ClearSolvability();
    SolvabilityRecord& record = container->GetSolvability();
    record.solvable = n != 0 ? 1 : 0;
    record.kind = 1;

    result_.Resize(n, 1);
    Matrix ratings;
    Matrix weights;
    if (!BuildRatingMatrix(ratings, weights) || !ComputeRatings(ratings, weights, result_))
        return false;
    StoreResults(result_, container->GetValues());
    return listener_ && listener_->Progress(100);
}

bool Solver::BuildRatingMatrix(Matrix& ratings, Matrix& weights) {
    const int count = values_.Count();
    if (matrices_.Count() <= 0 || matrices_.Count() != count)
        return false;
    int used = 0;
    for (int j = 0; j < count; ++j)
        if (values_.At(j) > kWeightThreshold)
            ++used;
    if (used < 1)
        return false;

    const int n = ItemCount();
    ratings.Resize(used, n);
    weights.Resize(used, 1);
    std::vector<bool> placed;
    bool result = true;
    int row = 0;
    for (int j = 0; j < count; ++j) {
        const double weight = values_.At(j);
        if (weight > kWeightThreshold) {
            // Every alternative must have exactly one value on the ruler, and
            // each value goes to its own alternative's column.
            const Matrix& ruler = matrices_.At(j);
            if (ruler.GetRows() != n || ruler.GetCols() < 2)
                return false;
            placed.assign(static_cast<size_t>(n), false);
            for (int i = 0; i < n; ++i) {
                const double position = *ruler.At(i, 0);
                if (!(position >= 1 && position <= n))
                    return false;
                const int column = static_cast<int>(position) - 1;
                if (placed[static_cast<size_t>(column)])
                    return false;
                placed[static_cast<size_t>(column)] = true;
                *ratings.At(row, column) = *ruler.At(i, 1);
            }
            *weights.At(row, 0) = weight;
            ++row;
        }
        if (result)
            result = listener_ && listener_->Progress(Percent(j * 0.5 / count * 100));
    }
    return result;
}

bool Solver::ComputeRatings(Matrix& ratings, const Matrix& weights, Matrix& result) {
    result.SetZero();
    if (ratings.IsEmpty() || weights.IsEmpty() || ratings.GetRows() != weights.GetRows())
        return false;
    const int rows = ratings.GetRows();
    const int cols = ratings.GetCols();
    result.Resize(cols, 1);

    bool ok = true;
    for (int i = 0; i < rows; ++i) {
        double sum = 0.0;
        for (int j = 0; j < cols; ++j)
            sum += *ratings.At(i, j);
        // cols * sum of squared deviations: the same as cols * q - s * s, but
        // exactly 0 for a row of equal values, which stays unchanged.
        const double mean = sum / cols;
        double squares = 0.0;
        for (int j = 0; j < cols; ++j) {
            const double deviation = *ratings.At(i, j) - mean;
            squares += deviation * deviation;
        }
        const double spread = cols * squares;
        const double factor = spread > 0 ? *weights.At(i, 0) / std::sqrt(spread) : 1.0;
        for (int j = 0; j < cols; ++j)
            *ratings.At(i, j) *= factor;
        if (ok)
            ok = listener_ && listener_->Progress(Percent((i * 0.5 / cols + 0.5) * 100));
    }

    for (int j = 0; j < cols; ++j) {
        double column = 0.0;
        for (int i = 0; i < rows; ++i)
            column += *ratings.At(i, j);
        *result.At(j, 0) = column;
    }
    result.AddScalar(-result.GetMin());
    const double largest = result.GetMax();
    if (largest != 0)
        result.Scale(100.0 / largest);
    else
        result.Fill(50.0);
    // A value that is not a number (or an overflow) is no rating.
    return ok && AllFinite(result);
}
