/*
 * Keeps a row-major grid of doubles that either owns a heap buffer or views one its caller keeps
 * alive, with owner_ deciding whether Release frees it. Resize is the single place that allocates.
 * Members that change the shape, such as RemoveRow, Crop and Transpose, first fill a temporary and
 * then Resize and copy it back, because Resize zero-fills or frees the old buffer. Members that
 * write a separate result go through IntoResult, which computes into a temporary whenever the
 * result is also an operand. An element access outside the matrix lands on one file-wide scratch
 * double instead of outside the buffer.
 */
#include "storage/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <wx/debug.h>
#include <wx/string.h>

namespace {

// Absorbs every access outside a matrix; shared on purpose, so a stray
// write never touches memory that is not ours.
double g_scratch = 0.0;

// Runs `compute` into a temporary when `out` is one of the operands, so the
// zero-fill of the result cannot wipe an operand before it is read.
template <typename Compute>
void IntoResult(const Matrix& a, const Matrix* b, Matrix& out, Compute compute) {
    if (&out == &a || (b && &out == b)) {
        Matrix result;
        compute(result);
        // Assignment copies into out's existing buffer when the shape already matches, even a
        // buffer out only views; otherwise out is resized to a buffer it owns.
        out = result;
    } else {
        compute(out);
    }
}

} // namespace

// Allocation goes through Resize, so a size below 1 or a failed allocation leaves an empty matrix
// instead of throwing.
Matrix::Matrix(int rows, int cols) {
    Resize(rows, cols);
}

// Any unusable argument leaves the default empty state, and owner_ stays false, so the destructor
// never frees data.
Matrix::Matrix(int rows, int cols, double* data) {
    if (rows > 0 && cols > 0 && data) {
        data_ = data;
        rows_ = rows;
        cols_ = cols;
    }
}

Matrix::Matrix(const Matrix& other) {
    // The copy always owns a fresh buffer, even when other only views one, so it does not depend
    // on other's buffer staying alive.
    if (Resize(other.rows_, other.cols_))
        CopyElementsFrom(other);
}

Matrix& Matrix::operator=(const Matrix& other) {
    if (this == &other)
        return *this;
    if (SameSize(other)) {
        // Every element is overwritten, so no zero-fill is needed; memmove
        // also copes with a source that views this very buffer.
        CopyElementsFrom(other);
        return *this;
    }
    const double* src = other.data_;
    const std::size_t srcCount = other.ElementCount();
    // Tests whether the half-open ranges [data_, data_+n) and [src, src+srcCount) intersect. For
    // example, a 2x2 buffer at p and a 1x2 view at p+2 overlap, since p+2 < p+4 and p < p+4.
    // Resize would free our buffer before it was read, so the source is copied first.
    const bool overlaps = data_ && src && src < data_ + ElementCount() && data_ < src + srcCount;
    if (overlaps) {
        Matrix copy(other);
        // copy owns a separate buffer, so this second assignment takes the Resize path with no
        // overlap.
        return *this = copy;
    }
    if (Resize(other.rows_, other.cols_))
        CopyElementsFrom(other);
    return *this;
}

Matrix::~Matrix() {
    Release();
}

// Frees only an owned buffer, so a viewed one stays the caller's. Resetting owner_ keeps a later
// Release or the destructor from freeing the same buffer twice.
void Matrix::Release() {
    if (owner_)
        delete[] data_;
    data_ = nullptr;
    rows_ = 0;
    cols_ = 0;
    owner_ = false;
}

void Matrix::CopyElementsFrom(const Matrix& other) {
    if (data_ && other.data_ && SameSize(other))
        std::memmove(data_, other.data_, ElementCount() * sizeof(double));
}

void Matrix::Clear() {
    Release();
}

// Unlike Release, an owned buffer is neither freed nor tracked any more, so whoever holds its
// pointer must delete[] it.
void Matrix::Detach() {
    data_ = nullptr;
    rows_ = 0;
    cols_ = 0;
    owner_ = false;
}

bool Matrix::Attach(int rows, int cols, double* data) {
    if (rows <= 0 || cols <= 0 || !data)
        return false;
    // A buffer we own would be lost once we view another one. Attaching to
    // our own buffer keeps it ours, so it is still freed once.
    if (owner_ && data != data_) {
        delete[] data_;
        owner_ = false;
    }
    data_ = data;
    rows_ = rows;
    cols_ = cols;
    return true;
}

bool Matrix::Resize(int rows, int cols) {
    // The same shape keeps the buffer, even a viewed one, and zero-fills it in place. RemoveRow
    // and the other reshaping members therefore build their temporary before calling this.
    if (rows == rows_ && cols == cols_ && data_) {
        SetZero();
        return true;
    }
    // Every other case drops the old buffer first, so a failure below leaves an empty matrix, not
    // the old contents.
    Release();
    if (rows < 1 || cols < 1)
        return false;
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    // Rejects counts whose byte size would exceed PTRDIFF_MAX, so the size computed for new[]
    // cannot wrap.
    if (count > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double))
        return false;
    // The trailing () value-initializes the buffer, so it starts as all zeros.
    double* data = new (std::nothrow) double[count]();
    if (!data)
        return false;
    data_ = data;
    rows_ = rows;
    cols_ = cols;
    owner_ = true;
    return true;
}

int Matrix::GetVectorLength() const {
    // A 1x1 matrix answers 1 through this first test.
    if (rows_ == 1)
        return cols_;
    if (cols_ == 1)
        return rows_;
    return 0;
}

std::uint32_t Matrix::GetByteSize() const {
    return static_cast<std::uint32_t>(ElementCount() * sizeof(double));
}

double* Matrix::At(int r, int c) {
    // A caller's bug; the scratch element still keeps a release build's
    // stray access off memory that is not ours.
    wxCHECK_MSG(r >= 0 && r < rows_ && c >= 0 && c < cols_ && data_, &g_scratch,
                wxS("a matrix element outside the matrix"));
    // Row-major layout: element (r, c) lies r*cols_+c doubles in, so (1, 2) of a 3x4 matrix is at
    // offset 6.
    return data_ + static_cast<std::size_t>(r) * cols_ + c;
}

const double* Matrix::At(int r, int c) const {
    // Shares the non-const At's bounds check, including its scratch fallback.
    return const_cast<Matrix*>(this)->At(r, c);
}

void Matrix::SetZero() {
    if (!IsEmpty() && data_)
        std::fill_n(data_, ElementCount(), 0.0);
}

void Matrix::Fill(double v) {
    if (!IsEmpty() && data_)
        std::fill_n(data_, ElementCount(), v);
}

void Matrix::AddScalar(double v) {
    for (std::size_t i = 0, n = data_ ? ElementCount() : 0; i < n; ++i)
        data_[i] += v;
}

void Matrix::Scale(double f) {
    for (std::size_t i = 0, n = data_ ? ElementCount() : 0; i < n; ++i)
        data_[i] *= f;
}

void Matrix::Power(double p) {
    for (std::size_t i = 0, n = data_ ? ElementCount() : 0; i < n; ++i)
        data_[i] = std::pow(data_[i], p);
}

void Matrix::Abs() {
    for (std::size_t i = 0, n = data_ ? ElementCount() : 0; i < n; ++i)
        data_[i] = std::fabs(data_[i]);
}

void Matrix::Reciprocal() {
    // Zeros are skipped, so no infinity is produced; for example {2, 0, -4} becomes {0.5, 0,
    // -0.25}.
    for (std::size_t i = 0, n = data_ ? ElementCount() : 0; i < n; ++i)
        if (data_[i] != 0.0)
            data_[i] = 1.0 / data_[i];
}

void Matrix::Add(const Matrix& other) {
    if (IsEmpty() || other.IsEmpty() || !SameSize(other))
        return;
    // Index loop: `other` may be this matrix.
    for (std::size_t i = 0, n = ElementCount(); i < n; ++i)
        data_[i] += other.data_[i];
}

void Matrix::Subtract(const Matrix& other) {
    if (IsEmpty() || other.IsEmpty() || !SameSize(other))
        return;
    // Uses an index loop for the same reason as Add, so m.Subtract(m) leaves m all zeros.
    for (std::size_t i = 0, n = ElementCount(); i < n; ++i)
        data_[i] -= other.data_[i];
}

void Matrix::ZeroRow(int r) {
    if (r < 0 || r >= rows_)
        return;
    for (int c = 0; c < cols_; ++c)
        *At(r, c) = 0.0;
}

void Matrix::ZeroColumn(int c) {
    if (c < 0 || c >= cols_)
        return;
    for (int r = 0; r < rows_; ++r)
        *At(r, c) = 0.0;
}

void Matrix::RemoveRow(int r) {
    if (r < 0 || r >= rows_)
        return;
    // Built before Resize, which zero-fills or replaces this buffer. Removing the only row makes
    // reduced empty, and this matrix then ends empty too, because Resize(0, cols) fails.
    Matrix reduced(rows_ - 1, cols_);
    for (int i = 0, dst = 0; i < rows_; ++i) {
        if (i == r)
            continue;
        for (int c = 0; c < cols_; ++c)
            *reduced.At(dst, c) = *At(i, c);
        ++dst;
    }
    if (Resize(rows_ - 1, cols_))
        CopyElementsFrom(reduced);
}

void Matrix::RemoveColumn(int c) {
    if (c < 0 || c >= cols_)
        return;
    Matrix reduced(rows_, cols_ - 1);
    for (int r = 0; r < rows_; ++r)
        for (int j = 0, dst = 0; j < cols_; ++j) {
            if (j == c)
                continue;
            *reduced.At(r, dst++) = *At(r, j);
        }
    // As with RemoveRow, removing the only column leaves an empty matrix.
    if (Resize(rows_, cols_ - 1))
        CopyElementsFrom(reduced);
}

bool Matrix::Crop(int rows, int cols) {
    if (rows < 1 || rows > rows_ || cols < 1 || cols > cols_)
        return false;
    // The block is counted from the top-left, so Crop(2, 2) on a 3x4 matrix keeps rows 0 to 1 and
    // columns 0 to 1.
    Matrix block(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            *block.At(r, c) = *At(r, c);
    if (Resize(rows, cols))
        CopyElementsFrom(block);
    return true;
}

void Matrix::Transpose() {
    if (IsEmpty())
        return;
    // A 2x3 matrix becomes 3x2, with (r, c) moved to (c, r). A square matrix keeps its buffer,
    // which Resize zeroes before the copy, so turned must be filled first.
    Matrix turned(cols_, rows_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            *turned.At(c, r) = *At(r, c);
    if (Resize(turned.rows_, turned.cols_))
        CopyElementsFrom(turned);
}

void Matrix::SetIdentity() {
    // On a non-square matrix the ones run along the main diagonal only as far as the shorter side,
    // so a 2x3 matrix gets them at (0,0) and (1,1).
    SetZero();
    for (int i = 0, n = std::min(rows_, cols_); i < n; ++i)
        *At(i, i) = 1.0;
}

void Matrix::Multiply(const Matrix& other, Matrix& out) const {
    if (rows_ == 0 || cols_ == 0 || other.rows_ == 0 || other.cols_ == 0 || cols_ != other.rows_)
        return;
    IntoResult(*this, &other, out, [&](Matrix& result) {
        // Resize leaves result all zeros, which the += accumulation below relies on. For example,
        // 2x3 times 3x4 gives 2x4, and each element is a sum of three products.
        if (!result.Resize(rows_, other.cols_))
            return;
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < other.cols_; ++j)
                for (int k = 0; k < cols_; ++k)
                    *result.At(i, j) += *At(i, k) * *other.At(k, j);
    });
}

void Matrix::ElementProduct(const Matrix& other, Matrix& out) const {
    if (IsEmpty() || other.IsEmpty() || !SameSize(other))
        return;
    IntoResult(*this, &other, out, [&](Matrix& result) {
        if (!result.Resize(rows_, cols_))
            return;
        // Both matrices have the same shape and are row-major, so their flat indices line up.
        for (std::size_t i = 0, n = ElementCount(); i < n; ++i)
            result.data_[i] = other.data_[i] * data_[i];
    });
}

void Matrix::ConcatColumns(const Matrix& other, Matrix& out) const {
    if (IsEmpty() || rows_ != other.rows_)
        return;
    IntoResult(*this, &other, out, [&](Matrix& result) {
        // other's column c lands at column cols_ + c, so a 2x3 matrix joined with a 2x1 gives 2x4.
        if (!result.Resize(rows_, cols_ + other.cols_))
            return;
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < cols_; ++c)
                *result.At(r, c) = *At(r, c);
            for (int c = 0; c < other.cols_; ++c)
                *result.At(r, cols_ + c) = *other.At(r, c);
        }
    });
}

void Matrix::ConcatRows(const Matrix& other, Matrix& out) const {
    if (IsEmpty() || cols_ != other.cols_)
        return;
    IntoResult(*this, &other, out, [&](Matrix& result) {
        // The rows of other are stacked below, with its row r landing at row rows_ + r.
        if (!result.Resize(rows_ + other.rows_, cols_))
            return;
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                *result.At(r, c) = *At(r, c);
        for (int r = 0; r < other.rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                *result.At(rows_ + r, c) = *other.At(r, c);
    });
}

void Matrix::Sign(Matrix& out) const {
    if (IsEmpty())
        return;
    IntoResult(*this, nullptr, out, [&](Matrix& result) {
        if (!result.Resize(rows_, cols_))
            return;
        for (std::size_t i = 0, n = ElementCount(); i < n; ++i) {
            const double x = data_[i];
            // A NaN fails both comparisons and so maps to -1.
            result.data_[i] = x > 0.0 ? 1.0 : (x == 0.0 ? 0.0 : -1.0);
        }
    });
}

int Matrix::GetRow(int r, Matrix& out) const {
    if (IsEmpty() || r < 0 || r >= rows_)
        return 0;
    IntoResult(*this, nullptr, out, [&](Matrix& result) {
        if (!result.Resize(1, cols_))
            return;
        for (int c = 0; c < cols_; ++c)
            *result.At(0, c) = *At(r, c);
    });
    // Answers cols_ whenever the index check passed, and 0 only for an empty matrix or a bad
    // index.
    return cols_;
}

void Matrix::GetColumn(int c, Matrix& out) const {
    if (IsEmpty() || c < 0 || c >= cols_)
        return;
    IntoResult(*this, nullptr, out, [&](Matrix& result) {
        // The column is laid out as a single row, 1 x rows_.
        if (!result.Resize(1, rows_))
            return;
        for (int r = 0; r < rows_; ++r)
            *result.At(0, r) = *At(r, c);
    });
}

void Matrix::MakeDiagonal(const Matrix& v, int k) {
    if (!v.IsVector())
        return;
    const int n = v.GetVectorLength();
    // Computed in long long so that n + |k| cannot overflow int before the INT32_MAX check.
    const long long size = static_cast<long long>(n) + std::llabs(static_cast<long long>(k));
    if (size > INT32_MAX)
        return;
    // v is passed as the operand, so m.MakeDiagonal(m, k) builds into a temporary and does not
    // zero v before reading it.
    IntoResult(v, nullptr, *this, [&](Matrix& result) {
        if (!result.Resize(static_cast<int>(size), static_cast<int>(size)))
            return;
        // v is a row or column vector, so its elements are contiguous and v.data_[i] reads them in
        // order. For n = 3 and k = 1, the 4x4 result holds them at (0,1), (1,2) and (2,3); k = -1
        // puts them at (1,0), (2,1) and (3,2).
        for (int i = 0; i < n; ++i) {
            if (k >= 0)
                *result.At(i, i + k) = v.data_[i];
            else
                *result.At(i - k, i) = v.data_[i];
        }
    });
}

double Matrix::GetMax() const {
    const std::size_t n = data_ ? ElementCount() : 0;
    if (n == 0)
        return 0.0;
    // Seeding with the first element means an all-negative matrix answers its largest value, not
    // 0; only an empty matrix answers 0.
    double best = data_[0];
    for (std::size_t i = 1; i < n; ++i)
        if (data_[i] > best)
            best = data_[i];
    return best;
}

double Matrix::GetMin() const {
    const std::size_t n = data_ ? ElementCount() : 0;
    if (n == 0)
        return 0.0;
    double best = data_[0];
    for (std::size_t i = 1; i < n; ++i)
        if (data_[i] < best)
            best = data_[i];
    return best;
}

double Matrix::StdDev() const {
    const std::size_t count = data_ ? ElementCount() : 0;
    // An empty matrix divides by 1 and answers 0. For {1, 3}, the mean is 2, the squared
    // deviations sum to 2, 2 / 2 = 1, and the root is 1.
    const double n = count > 0 ? static_cast<double>(count) : 1.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        sum += data_[i];
    const double mean = sum / n;
    double squares = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        squares += (data_[i] - mean) * (data_[i] - mean);
    return std::sqrt(squares / n);
}

double Matrix::VectorSum() const {
    double sum = 0.0;
    // Reads GetVectorLength elements, so any matrix that is not a vector sums to 0.
    for (int i = 0, n = data_ ? GetVectorLength() : 0; i < n; ++i)
        sum += data_[i];
    return sum;
}

double Matrix::VectorNorm() const {
    double sum = 0.0;
    for (int i = 0, n = data_ ? GetVectorLength() : 0; i < n; ++i)
        sum += data_[i] * data_[i];
    return std::sqrt(sum);
}

double Matrix::VectorProduct() const {
    const int n = data_ ? GetVectorLength() : 0;
    // Empty and non-vector matrices answer 0, not 1.
    if (n <= 0)
        return 0.0;
    double product = 1.0;
    for (int i = 0; i < n; ++i)
        product *= data_[i];
    return product;
}

void Matrix::Print(const wxString& title, bool fixed) const {
    std::printf("%s\n", static_cast<const char*>(title.utf8_str()));
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c)
            std::printf(fixed ? "%.3f   " : "%e   ", *At(r, c));
        std::printf("\n");
    }
    std::printf("\n");
    std::fflush(stdout);
}
