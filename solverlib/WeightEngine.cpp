/*
 * Estimates a node's local weights from the weightings that the solver base loaded into matrices_
 * (column 0 a child's position from 1, column 1 its value), values_ (one factor per weighting) and
 * second_ (the weightings' ids and names). Estimate first runs CheckComparability, which appends
 * one solvability row per weighting and calls CheckConnectivity, and then CheckValues, which finds
 * those rows again at the end of the record. Only when both pass does it run gradient descent on
 * one log-weight per child, with ComputeGradient summing AccumulatePairs over the weightings. The
 * iterates x0_, x1_, g0_ and g1_ live on the engine, and GetPoint exposes x1_.
 */
#include "solverlib/WeightEngine.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "solverlib/WeightDataSource.h"

namespace {

// Compared with the squared gradient norm, so the descent stops once the norm falls to 1e-4.
constexpr double kGradientTolerance = 1e-8;

// A matrix that is no vector counts as length 0, so every loop below skips it.
int Length(const Matrix& v) {
    return v.IsVector() ? v.GetVectorLength() : 0;
}

bool SameVectors(const Matrix& a, const Matrix& b) {
    return a.IsVector() && b.IsVector() && a.GetVectorLength() == b.GetVectorLength();
}

// When the three lengths differ, c is left holding whatever it held before.
void Difference(const Matrix& a, const Matrix& b, Matrix& c) {
    if (!SameVectors(a, b) || !SameVectors(a, c))
        return;
    for (int i = 0; i < Length(a); ++i)
        c.GetData()[i] = a.GetData()[i] - b.GetData()[i];
}

double Dot(const Matrix& a, const Matrix& b) {
    if (!SameVectors(a, b))
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < Length(a); ++i)
        sum += a.GetData()[i] * b.GetData()[i];
    return sum;
}

bool AllFinite(const Matrix& v) {
    for (int i = 0; i < Length(v); ++i)
        if (!std::isfinite(v.GetData()[i]))
            return false;
    return true;
}

// A weighting that says something: two children or more, not all at 0.
bool IsInformative(Matrix& m) {
    if (m.GetRows() < 2)
        return false;
    for (int i = 0; i < m.GetRows(); ++i)
        if (*m.At(i, 1) != 0)
            return true;
    return false;
}

// Compares the children's positions in column 0, every row of a against every row of b.
bool SharesChild(Matrix& a, Matrix& b) {
    for (int i = 0; i < a.GetRows(); ++i)
        for (int j = 0; j < b.GetRows(); ++j)
            if (*a.At(i, 0) == *b.At(j, 0))
                return true;
    return false;
}

// Follows parents to the root, halving the path as it goes; i must be a valid index into parent.
int FindRoot(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

} // namespace

void WeightEngine::SetWeightSource(WeightDataSource* source) {
    weightSource_ = source;
    SetDataSource(source);
}

// Adds this weighting's share of dF/dx, with F the sum over pairs of h/2·(x_a − x_b −
// ln(v_a/v_b))². For example, with x all 0, v_a = 4 and v_b = 2, t = ln 2 ≈ 0.693, so g[a] gets
// −0.693h and g[b] gets +0.693h.
bool WeightEngine::AccumulatePairs(int ruler, const Matrix& x, Matrix& g) {
    Matrix& m = matrices_.At(ruler);
    const double h = values_.At(ruler);
    const int rows = m.GetRows();
    const bool fits = SameVectors(x, g);
    const int n = fits ? Length(x) : 0;
    bool result = true;
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = i + 1; j < rows; ++j) {
            const int a = static_cast<int>(*m.At(i, 0));
            const int b = static_cast<int>(*m.At(j, 0));
            // These are references, so the clamping below writes kMinValue back into the matrix
            // itself.
            double& vi = *m.At(i, 1);
            double& vj = *m.At(j, 1);
            // Also catches a value that is not a number.
            if (!(vi >= kMinValue))
                vi = kMinValue;
            if (!(vj >= kMinValue))
                vj = kMinValue;
            // ln(vi / vj) without forming the quotient, which can overflow.
            const double t = std::log(vi) - std::log(vj);
            // After the first pair with a position outside 1..n, no further pair is accumulated,
            // but the values of the remaining pairs are still clamped.
            if (result && fits && a >= 1 && a <= n && b >= 1 && b <= n) {
                const double e = (x.GetData()[a - 1] - x.GetData()[b - 1] - t) * h;
                g.GetData()[a - 1] += e;
                g.GetData()[b - 1] -= e;
            } else {
                result = false;
            }
        }
    }
    return result;
}

// Zeroes g, then stops at the first weighting whose positions do not fit x.
bool WeightEngine::ComputeGradient(const Matrix& x, Matrix& g) {
    if (!SameVectors(x, g))
        return false;
    g.SetZero();
    bool result = true;
    for (int r = 0; r < matrices_.Count() && result; ++r)
        result = AccumulatePairs(r, x, g);
    return result;
}

bool WeightEngine::CheckComparability(SolvabilityRecord& record) {
    const int matrices = matrices_.Count();
    // When the id list and the matrices disagree in count, no rows are written at all.
    const int weightings = static_cast<int>(second_.size()) == matrices ? matrices : 0;
    // A node is complete only when the data source counts exactly as many children as the engine
    // holds items.
    const bool complete = weightSource_ && weightSource_->GetChildCount() == ItemCount();

    ItemSolvabilityList& rows = record.items;
    const size_t first = rows.size();
    // Rows go after any rows already in the record; first remembers where this node's rows begin.
    for (int i = 0; i < weightings; ++i) {
        const ModelItemID* weighting = second_[static_cast<size_t>(i)].get();
        rows.push_back(
            std::make_unique<ItemSolvability>(weighting ? weighting->id : 0, weighting ? weighting->name : wxString(),
                                              complete ? ItemSolvability::Unconnected : ItemSolvability::Incomplete));
    }
    const auto row = [&](int i) -> ItemSolvability* {
        const size_t index = first + static_cast<size_t>(i);
        return index < rows.size() ? rows[index].get() : nullptr;
    };

    // Two weightings that share a child mark each other connected; only the first of the pair has
    // to be informative.
    if (complete) {
        for (int i = 0; i < weightings; ++i) {
            if (!IsInformative(matrices_.At(i)))
                continue;
            for (int j = i + 1; j < weightings; ++j) {
                ItemSolvability* a = row(i);
                ItemSolvability* b = row(j);
                if (!a || !b || (a->state == ItemSolvability::Connected && b->state == ItemSolvability::Connected))
                    continue;
                if (SharesChild(matrices_.At(i), matrices_.At(j)))
                    a->state = b->state = ItemSolvability::Connected;
            }
        }
    }

    bool answer = false;
    bool decided = false;
    // If any row is connected, the answer is whether all of them are. With none connected, exactly
    // one weighting that is not incomplete still passes. For example, states C, C, U give false.
    if (matrices > 0) {
        bool allConnected = true;
        bool noneConnected = true;
        for (int k = 0; k < matrices && (allConnected || noneConnected); ++k) {
            const ItemSolvability* r = row(k);
            allConnected = allConnected && r && r->state == ItemSolvability::Connected;
            noneConnected = noneConnected && r && r->state != ItemSolvability::Connected;
        }
        if (!noneConnected) {
            answer = allConnected;
            decided = true;
        }
    }
    // A null row makes both flags false, so a count mismatch ends up decided, with the answer
    // false.
    if (!decided)
        answer = row(0) && matrices == 1 && row(0)->state != ItemSolvability::Incomplete;
    else if (answer)
        answer = CheckConnectivity(rows, weightings);

    record.solvable = answer ? 1 : 0;
    record.criterionNamed = 1;
    record.kind = 2;
    return answer;
}

// Must follow CheckComparability, whose rows it assumes are the last `weightings` entries of the
// record.
bool WeightEngine::CheckValues(SolvabilityRecord& record) {
    // An infinite value says nothing about the ratio of two children: its
    // weighting is as good as incomplete, and is named as such.
    const int weightings = std::min(matrices_.Count(), static_cast<int>(second_.size()));
    const size_t first = record.items.size() >= static_cast<size_t>(weightings)
                             ? record.items.size() - static_cast<size_t>(weightings)
                             : 0;
    bool usable = true;
    for (int w = 0; w < weightings; ++w) {
        Matrix& m = matrices_.At(w);
        for (int i = 0; i < m.GetRows(); ++i) {
            if (std::isinf(*m.At(i, 1))) {
                usable = false;
                const size_t at = first + static_cast<size_t>(w);
                if (at < record.items.size() && record.items[at])
                    record.items[at]->state = ItemSolvability::Incomplete;
                break;
            }
        }
    }
    if (!usable)
        record.solvable = 0;
    return usable;
}

// Union-find over positions 1..n. Slot 0 collects any position outside that range, so such a
// position never joins a real group.
bool WeightEngine::CheckConnectivity(ItemSolvabilityList& rows, int weightings) {
    // Each weighting only shares a child with some other one; that still
    // lets the weightings fall into groups with no child in common, whose
    // weights relative to each other nothing determines.
    const int n = ItemCount();
    if (n < 1 || weightings < 1 || rows.size() < static_cast<size_t>(weightings))
        return false;
    const size_t first = rows.size() - static_cast<size_t>(weightings);
    std::vector<int> parent(static_cast<size_t>(n) + 1);
    std::iota(parent.begin(), parent.end(), 0);
    const auto position = [n](Matrix& m, int i) {
        const int p = static_cast<int>(*m.At(i, 0));
        return p >= 1 && p <= n ? p : 0;
    };
    // Each weighting links all its children to its first child. For example, weightings {1,2} and
    // {2,3} with n = 3 end in one group.
    for (int w = 0; w < weightings; ++w) {
        Matrix& m = matrices_.At(w);
        for (int i = 1; i < m.GetRows(); ++i)
            parent[static_cast<size_t>(FindRoot(parent, position(m, i)))] = FindRoot(parent, position(m, 0));
    }

    Matrix& reference = matrices_.At(0);
    const int group = reference.GetRows() > 0 ? FindRoot(parent, position(reference, 0)) : 0;
    // A group of 0 means the first weighting is empty or its first position is out of range; then
    // every weighting is marked.
    bool connected = group != 0;
    for (int p = 1; p <= n && connected; ++p)
        connected = FindRoot(parent, p) == group;
    if (connected)
        return true;
    for (int w = 0; w < weightings; ++w) {
        Matrix& m = matrices_.At(w);
        if (m.GetRows() == 0 || FindRoot(parent, position(m, 0)) != group || group == 0)
            rows[first + static_cast<size_t>(w)]->state = ItemSolvability::Unconnected;
    }
    return false;
}

// With a null container, ok stays false and no iteration runs, yet the vectors are still resized
// and normalised.
bool WeightEngine::Estimate(SolutionContainer* container) {
    bool ok = false;
    if (container) {
        container->Reset();
        ok = CheckComparability(container->GetSolvability()) && CheckValues(container->GetSolvability());
    }

    const int n = ItemCount();
    for (Matrix* v : {&x0_, &x1_, &g0_, &g1_})
        v->Resize(n, 1);
    Matrix d(n, 1);
    Matrix y(n, 1);
    // Two different starting points make d nonzero, so the first two-point step has a difference
    // to work from when n ≥ 2.
    for (int i = 0; i < n; ++i) {
        x0_.GetData()[i] = 1.0;
        x1_.GetData()[i] = i + 1.0;
    }

    // Gradient descent with the two-point (Barzilai-Borwein) step length.
    bool converged = false;
    if (ok && ComputeGradient(x0_, g0_) && ComputeGradient(x1_, g1_)) {
        for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
            const double norm = Dot(g1_, g1_);
            if (!std::isfinite(norm) || !AllFinite(x1_))
                break;
            if (n <= 0 || norm <= kGradientTolerance) {
                converged = true;
                break;
            }
            Difference(x1_, x0_, d);
            Difference(g1_, g0_, y);
            double step = 1.0;
            const double yy = Dot(y, y);
            // The step d·y / y·y falls back to 1 when y is empty or zero.
            if (Length(y) > 0 && yy != 0)
                step = Dot(d, y) / yy;
            // The copies must come first: g1_ is scaled in place and then overwritten by the next
            // gradient.
            x0_ = x1_;
            g0_ = g1_;
            g1_.Scale(step);
            x1_.Subtract(g1_);
            if (!ComputeGradient(x1_, g1_))
                break;
        }
    }

    // This runs even without convergence, so GetPoint always shows a normalised point. For
    // example, x = (0, ln 2) gives (0.5, 1), which sums to 1.5, so the weights are (1/3, 2/3).
    if (n > 0) {
        // Shifted by the largest log-weight, so no exponential overflows; the
        // shift cancels in the normalisation.
        double* x = x1_.GetData();
        const double largest = *std::max_element(x, x + n);
        const double shift = std::isfinite(largest) ? largest : 0.0;
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            x[j] = std::exp(x[j] - shift);
            sum += x[j];
        }
        if (sum != 0)
            for (int j = 0; j < n; ++j)
                x[j] /= sum;
        converged = converged && AllFinite(x1_);
    }

    // Running out of iterations also leaves converged false, so no values are stored.
    if (converged && container)
        StoreResults(x1_, container->GetValues());
    // A failure always leaves its reason: the node at least, which the
    // generator names.
    if (!converged && container)
        container->GetSolvability().solvable = 0;
    return converged;
}
