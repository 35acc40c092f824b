// Dense matrix of doubles used by the decision-maker weights and by every
// numeric step of the solver library.
#pragma once

#include <cstddef>
#include <cstdint>

class wxString;

/// A row-major matrix of doubles that either owns its buffer or views one the
/// caller keeps alive. Element access never fails: an index outside the matrix
/// is a caller's bug (it asserts) and lands on one scratch element shared by
/// all matrices. Operations whose
/// operands do not fit (shape mismatch, empty matrix, bad index) do nothing.
class Matrix {
public:
    Matrix() = default;
    Matrix(int rows, int cols);
    /// Views `data` (not owned) when the sizes are positive and `data` is set.
    Matrix(int rows, int cols, double* data);
    Matrix(const Matrix& other);
    Matrix& operator=(const Matrix& other);
    virtual ~Matrix();

    /// Frees an owned buffer; leaves an empty matrix.
    void Clear();
    /// Forgets the buffer without freeing it; leaves an empty matrix.
    void Detach();
    /// Views a caller's buffer; a buffer this matrix owned is freed first.
    /// Answers false, and changes nothing, when the arguments are unusable.
    bool Attach(int rows, int cols, double* data);
    /// Zero-fills the buffer when the shape is unchanged; otherwise replaces it
    /// by a new owned zero-filled one. False, leaving an empty matrix, when a
    /// size is below 1 or the memory cannot be had.
    bool Resize(int rows, int cols);

    int GetRows() const { return rows_; }
    int GetCols() const { return cols_; }
    double* GetData() { return data_; }
    const double* GetData() const { return data_; }
    bool IsEmpty() const { return rows_ == 0 || cols_ == 0; }
    bool IsVector() const { return rows_ == 1 || cols_ == 1; }
    bool SameSize(const Matrix& other) const { return rows_ == other.rows_ && cols_ == other.cols_; }
    /// Length of a 1 x n or n x 1 matrix; 0 for any other shape.
    int GetVectorLength() const;
    std::uint32_t GetByteSize() const;
    /// The element, or (after an assert) the shared scratch element when
    /// (r, c) is outside.
    double* At(int r, int c);
    const double* At(int r, int c) const;

    void SetZero();
    void Fill(double v);
    void AddScalar(double v);
    void Scale(double f);
    void Power(double p);
    void Abs();
    /// 1 / x for every non-zero element; zeros stay 0.
    void Reciprocal();
    void Add(const Matrix& other);
    void Subtract(const Matrix& other);

    void ZeroRow(int r);
    void ZeroColumn(int c);
    void RemoveRow(int r);
    void RemoveColumn(int c);
    /// Keeps the top-left rows x cols block.
    bool Crop(int rows, int cols);
    void Transpose();
    void SetIdentity();

    // Operations with a result matrix. The result may also be one of the
    // operands: the result is then computed apart and copied in.
    void Multiply(const Matrix& other, Matrix& out) const;
    void ElementProduct(const Matrix& other, Matrix& out) const;
    void ConcatColumns(const Matrix& other, Matrix& out) const;
    void ConcatRows(const Matrix& other, Matrix& out) const;
    /// +1 for x > 0, -1 for x < 0 or not a number, 0 for x = 0.
    void Sign(Matrix& out) const;
    /// Row r as a 1 x cols matrix; answers the column count (0 when nothing
    /// was done).
    int GetRow(int r, Matrix& out) const;
    /// Column c as a 1 x rows matrix (a row vector).
    void GetColumn(int c, Matrix& out) const;
    /// Makes this matrix the square matrix holding vector v on diagonal k.
    void MakeDiagonal(const Matrix& v, int k);

    double GetMax() const;
    double GetMin() const;
    /// Population standard deviation of all elements.
    double StdDev() const;
    double VectorSum() const;
    double VectorNorm() const;
    double VectorProduct() const;

    /// Writes the title and the rows to standard output, for debugging.
    void Print(const wxString& title, bool fixed) const;

private:
    std::size_t ElementCount() const { return static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_); }
    void Release();
    void CopyElementsFrom(const Matrix& other);

    double* data_ = nullptr;
    std::int32_t rows_ = 0;
    std::int32_t cols_ = 0;
    bool owner_ = false;
};
