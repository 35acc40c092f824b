#include "storage/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <wx/string.h>

namespace {

// Absorbs every access outside a matrix; shared on purpose, so a stray
// write never touches memory that is not ours.
double g_scratch = 0.0;

// Runs `compute` into a temporary when `out` is one of the operands, so the
// zero-fill of the result cannot wipe an operand before it is read.
template <typename Compute>
void IntoResult(const Matrix& a, const Matrix* b, Matrix& out, Compute compute)
{
    if (&out == &a || (b && &out == b))
    {
        Matrix result;
        compute(result);
        out = result;
    }
    else
    {
        compute(out);
    }
}

}  // namespace

Matrix::Matrix(int rows, int cols)
{
    Resize(rows, cols);
}

Matrix::Matrix(int rows, int cols, double* data)
{
    if (rows > 0 && cols > 0 && data)
    {
        m_data = data;
        m_rows = rows;
        m_cols = cols;
    }
}

Matrix::Matrix(const Matrix& other)
{
    if (Resize(other.m_rows, other.m_cols))
        CopyElementsFrom(other);
}

Matrix& Matrix::operator=(const Matrix& other)
{
    if (this == &other)
        return *this;
    if (SameSize(other))
    {
        // Every element is overwritten, so no zero-fill is needed; memmove
        // also copes with a source that views this very buffer.
        CopyElementsFrom(other);
        return *this;
    }
    const double* src = other.m_data;
    const std::size_t srcCount = other.ElementCount();
    const bool overlaps = m_data && src && src < m_data + ElementCount() && m_data < src + srcCount;
    if (overlaps)
    {
        Matrix copy(other);
        return *this = copy;
    }
    if (Resize(other.m_rows, other.m_cols))
        CopyElementsFrom(other);
    return *this;
}

Matrix::~Matrix()
{
    Release();
}

void Matrix::Release()
{
    if (m_owner)
        delete[] m_data;
    m_data = nullptr;
    m_rows = 0;
    m_cols = 0;
    m_owner = false;
}

void Matrix::CopyElementsFrom(const Matrix& other)
{
    if (m_data && other.m_data && SameSize(other))
        std::memmove(m_data, other.m_data, ElementCount() * sizeof(double));
}

void Matrix::Clear()
{
    Release();
}

void Matrix::Detach()
{
    m_data = nullptr;
    m_rows = 0;
    m_cols = 0;
    m_owner = false;
}

bool Matrix::Attach(int rows, int cols, double* data)
{
    if (rows <= 0 || cols <= 0 || !data)
        return false;
    // A buffer we own would be lost once we view another one. Attaching to
    // our own buffer keeps it ours, so it is still freed once.
    if (m_owner && data != m_data)
    {
        delete[] m_data;
        m_owner = false;
    }
    m_data = data;
    m_rows = rows;
    m_cols = cols;
    return true;
}

bool Matrix::Resize(int rows, int cols)
{
    if (rows == m_rows && cols == m_cols && m_data)
    {
        SetZero();
        return true;
    }
    Release();
    if (rows < 1 || cols < 1)
        return false;
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    if (count > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double))
        return false;
    double* data = new (std::nothrow) double[count]();
    if (!data)
        return false;
    m_data = data;
    m_rows = rows;
    m_cols = cols;
    m_owner = true;
    return true;
}

int Matrix::GetVectorLength() const
{
    if (m_rows == 1)
        return m_cols;
    if (m_cols == 1)
        return m_rows;
    return 0;
}

std::uint32_t Matrix::GetByteSize() const
{
    return static_cast<std::uint32_t>(ElementCount() * sizeof(double));
}

double* Matrix::At(int r, int c)
{
    if (r < 0 || r >= m_rows || c < 0 || c >= m_cols || !m_data)
        return &g_scratch;
    return m_data + static_cast<std::size_t>(r) * m_cols + c;
}

const double* Matrix::At(int r, int c) const
{
    return const_cast<Matrix*>(this)->At(r, c);
}

void Matrix::SetZero()
{
    if (!IsEmpty() && m_data)
        std::fill_n(m_data, ElementCount(), 0.0);
}

void Matrix::Fill(double v)
{
    if (!IsEmpty() && m_data)
        std::fill_n(m_data, ElementCount(), v);
}

void Matrix::AddScalar(double v)
{
    for (std::size_t i = 0, n = m_data ? ElementCount() : 0; i < n; ++i)
        m_data[i] += v;
}

void Matrix::Scale(double f)
{
    for (std::size_t i = 0, n = m_data ? ElementCount() : 0; i < n; ++i)
        m_data[i] *= f;
}

void Matrix::Power(double p)
{
    for (std::size_t i = 0, n = m_data ? ElementCount() : 0; i < n; ++i)
        m_data[i] = std::pow(m_data[i], p);
}

void Matrix::Abs()
{
    for (std::size_t i = 0, n = m_data ? ElementCount() : 0; i < n; ++i)
        m_data[i] = std::fabs(m_data[i]);
}

void Matrix::Reciprocal()
{
    for (std::size_t i = 0, n = m_data ? ElementCount() : 0; i < n; ++i)
        if (m_data[i] != 0.0)
            m_data[i] = 1.0 / m_data[i];
}

void Matrix::Add(const Matrix& other)
{
    if (IsEmpty() || other.IsEmpty() || !SameSize(other))
        return;
    // Index loop: `other` may be this matrix.
    for (std::size_t i = 0, n = ElementCount(); i < n; ++i)
        m_data[i] += other.m_data[i];
}

void Matrix::Subtract(const Matrix& other)
{
    if (IsEmpty() || other.IsEmpty() || !SameSize(other))
        return;
    for (std::size_t i = 0, n = ElementCount(); i < n; ++i)
        m_data[i] -= other.m_data[i];
}

void Matrix::ZeroRow(int r)
{
    if (r < 0 || r >= m_rows)
        return;
    for (int c = 0; c < m_cols; ++c)
        *At(r, c) = 0.0;
}

void Matrix::ZeroColumn(int c)
{
    if (c < 0 || c >= m_cols)
        return;
    for (int r = 0; r < m_rows; ++r)
        *At(r, c) = 0.0;
}

void Matrix::RemoveRow(int r)
{
    if (r < 0 || r >= m_rows)
        return;
    Matrix reduced(m_rows - 1, m_cols);
    for (int i = 0, dst = 0; i < m_rows; ++i)
    {
        if (i == r)
            continue;
        for (int c = 0; c < m_cols; ++c)
            *reduced.At(dst, c) = *At(i, c);
        ++dst;
    }
    if (Resize(m_rows - 1, m_cols))
        CopyElementsFrom(reduced);
}

void Matrix::RemoveColumn(int c)
{
    if (c < 0 || c >= m_cols)
        return;
    Matrix reduced(m_rows, m_cols - 1);
    for (int r = 0; r < m_rows; ++r)
        for (int j = 0, dst = 0; j < m_cols; ++j)
        {
            if (j == c)
                continue;
            *reduced.At(r, dst++) = *At(r, j);
        }
    if (Resize(m_rows, m_cols - 1))
        CopyElementsFrom(reduced);
}

bool Matrix::Crop(int rows, int cols)
{
    if (rows < 1 || rows > m_rows || cols < 1 || cols > m_cols)
        return false;
    Matrix block(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            *block.At(r, c) = *At(r, c);
    if (Resize(rows, cols))
        CopyElementsFrom(block);
    return true;
}

void Matrix::Transpose()
{
    if (IsEmpty())
        return;
    Matrix turned(m_cols, m_rows);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
            *turned.At(c, r) = *At(r, c);
    if (Resize(turned.m_rows, turned.m_cols))
        CopyElementsFrom(turned);
}

void Matrix::SetIdentity()
{
    SetZero();
    for (int i = 0, n = std::min(m_rows, m_cols); i < n; ++i)
        *At(i, i) = 1.0;
}

void Matrix::Multiply(const Matrix& other, Matrix& out) const
{
    if (m_rows == 0 || m_cols == 0 || other.m_rows == 0 || other.m_cols == 0 || m_cols != other.m_rows)
        return;
    IntoResult(*this, &other, out, [&](Matrix& result) {
        if (!result.Resize(m_rows, other.m_cols))
            return;
        for (int i = 0; i < m_rows; ++i)
            for (int j = 0; j < other.m_cols; ++j)
                for (int k = 0; k < m_cols; ++k)
                    *result.At(i, j) += *At(i, k) * *other.At(k, j);
    });
}

void Matrix::ElementProduct(const Matrix& other, Matrix& out) const
{
    if (IsEmpty() || other.IsEmpty() || !SameSize(other))
        return;
    IntoResult(*this, &other, out, [&](Matrix& result) {
        if (!result.Resize(m_rows, m_cols))
            return;
        for (std::size_t i = 0, n = ElementCount(); i < n; ++i)
            result.m_data[i] = other.m_data[i] * m_data[i];
    });
}

void Matrix::ConcatColumns(const Matrix& other, Matrix& out) const
{
    if (IsEmpty() || m_rows != other.m_rows)
        return;
    IntoResult(*this, &other, out, [&](Matrix& result) {
        if (!result.Resize(m_rows, m_cols + other.m_cols))
            return;
        for (int r = 0; r < m_rows; ++r)
        {
            for (int c = 0; c < m_cols; ++c)
                *result.At(r, c) = *At(r, c);
            for (int c = 0; c < other.m_cols; ++c)
                *result.At(r, m_cols + c) = *other.At(r, c);
        }
    });
}

void Matrix::ConcatRows(const Matrix& other, Matrix& out) const
{
    if (IsEmpty() || m_cols != other.m_cols)
        return;
    IntoResult(*this, &other, out, [&](Matrix& result) {
        if (!result.Resize(m_rows + other.m_rows, m_cols))
            return;
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                *result.At(r, c) = *At(r, c);
        for (int r = 0; r < other.m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                *result.At(m_rows + r, c) = *other.At(r, c);
    });
}

void Matrix::Sign(Matrix& out) const
{
    if (IsEmpty())
        return;
    IntoResult(*this, nullptr, out, [&](Matrix& result) {
        if (!result.Resize(m_rows, m_cols))
            return;
        for (std::size_t i = 0, n = ElementCount(); i < n; ++i)
        {
            const double x = m_data[i];
            result.m_data[i] = x > 0.0 ? 1.0 : (x == 0.0 ? 0.0 : -1.0);
        }
    });
}

int Matrix::GetRow(int r, Matrix& out) const
{
    if (IsEmpty() || r < 0 || r >= m_rows)
        return 0;
    IntoResult(*this, nullptr, out, [&](Matrix& result) {
        if (!result.Resize(1, m_cols))
            return;
        for (int c = 0; c < m_cols; ++c)
            *result.At(0, c) = *At(r, c);
    });
    return m_cols;
}

void Matrix::GetColumn(int c, Matrix& out) const
{
    if (IsEmpty() || c < 0 || c >= m_cols)
        return;
    IntoResult(*this, nullptr, out, [&](Matrix& result) {
        if (!result.Resize(1, m_rows))
            return;
        for (int r = 0; r < m_rows; ++r)
            *result.At(0, r) = *At(r, c);
    });
}

void Matrix::MakeDiagonal(const Matrix& v, int k)
{
    if (!v.IsVector())
        return;
    const int n = v.GetVectorLength();
    const long long size = static_cast<long long>(n) + std::llabs(static_cast<long long>(k));
    if (size > INT32_MAX)
        return;
    IntoResult(v, nullptr, *this, [&](Matrix& result) {
        if (!result.Resize(static_cast<int>(size), static_cast<int>(size)))
            return;
        for (int i = 0; i < n; ++i)
        {
            if (k >= 0)
                *result.At(i, i + k) = v.m_data[i];
            else
                *result.At(i - k, i) = v.m_data[i];
        }
    });
}

double Matrix::GetMax() const
{
    const std::size_t n = m_data ? ElementCount() : 0;
    if (n == 0)
        return 0.0;
    double best = m_data[0];
    for (std::size_t i = 1; i < n; ++i)
        if (m_data[i] > best)
            best = m_data[i];
    return best;
}

double Matrix::GetMin() const
{
    const std::size_t n = m_data ? ElementCount() : 0;
    if (n == 0)
        return 0.0;
    double best = m_data[0];
    for (std::size_t i = 1; i < n; ++i)
        if (m_data[i] < best)
            best = m_data[i];
    return best;
}

double Matrix::StdDev() const
{
    const std::size_t count = m_data ? ElementCount() : 0;
    const double n = count > 0 ? static_cast<double>(count) : 1.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        sum += m_data[i];
    const double mean = sum / n;
    double squares = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        squares += (m_data[i] - mean) * (m_data[i] - mean);
    return std::sqrt(squares / n);
}

double Matrix::VectorSum() const
{
    double sum = 0.0;
    for (int i = 0, n = m_data ? GetVectorLength() : 0; i < n; ++i)
        sum += m_data[i];
    return sum;
}

double Matrix::VectorNorm() const
{
    double sum = 0.0;
    for (int i = 0, n = m_data ? GetVectorLength() : 0; i < n; ++i)
        sum += m_data[i] * m_data[i];
    return std::sqrt(sum);
}

double Matrix::VectorProduct() const
{
    const int n = m_data ? GetVectorLength() : 0;
    if (n <= 0)
        return 0.0;
    double product = 1.0;
    for (int i = 0; i < n; ++i)
        product *= m_data[i];
    return product;
}

void Matrix::Print(const wxString& title, bool fixed) const
{
    std::printf("%s\n", static_cast<const char*>(title.utf8_str()));
    for (int r = 0; r < m_rows; ++r)
    {
        for (int c = 0; c < m_cols; ++c)
            std::printf(fixed ? "%.3f   " : "%e   ", *At(r, c));
        std::printf("\n");
    }
    std::printf("\n");
    std::fflush(stdout);
}
