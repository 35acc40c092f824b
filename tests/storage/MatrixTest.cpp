/*
 * Checks Matrix through its public interface: shape and resizing, views over a caller's buffer,
 * copying, attaching, out-of-range access, elementwise and structural edits, products, reductions
 * and printing. Make and Elements fill and read a matrix in row-major order through At and
 * GetData, so every expectation is a flat row-major list that ExpectMatrix compares together with
 * the shape. Accesses meant to assert run inside testenv::CountAsserts, which reports how many
 * asserts fired. Each test builds its own matrices, so no test depends on another.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "TestEnvironment.h"
#include "storage/Matrix.h"

namespace {

// Element (r, c) takes values[r * cols + c], so a 2 x 3 matrix needs six values; values.at throws
// if the list is shorter.
Matrix Make(int rows, int cols, std::vector<double> values) {
    Matrix m(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            *m.At(r, c) = values.at(static_cast<size_t>(r * cols + c));
    return m;
}

// Copies GetRows() * GetCols() doubles from GetData in row-major order; a null data pointer, as an
// empty matrix has, gives an empty vector instead of a read.
std::vector<double> Elements(const Matrix& m) {
    const double* d = m.GetData();
    return d ? std::vector<double>(d, d + m.GetRows() * m.GetCols()) : std::vector<double>();
}

// Shape is checked apart from contents, so a 3 x 2 result with the right six numbers still fails
// where 2 x 3 is expected.
void ExpectMatrix(const Matrix& m, int rows, int cols, std::vector<double> values) {
    EXPECT_EQ(rows, m.GetRows());
    EXPECT_EQ(cols, m.GetCols());
    EXPECT_EQ(values, Elements(m));
}

} // namespace

TEST(Matrix, ConstructionAndResizeStates) {
    Matrix empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(nullptr, empty.GetData());

    Matrix m(2, 3);
    ExpectMatrix(m, 2, 3, {0, 0, 0, 0, 0, 0});
    // The test expects 48 bytes: six elements of eight bytes each.
    EXPECT_EQ(48u, m.GetByteSize());

    // A size below 1 frees the buffer and leaves an empty matrix.
    EXPECT_FALSE(m.Resize(0, 5));
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(0, m.GetRows());
    EXPECT_EQ(0, m.GetCols());
    EXPECT_EQ(nullptr, m.GetData());

    // A negative row count gives an empty matrix, not a failure.
    Matrix bad(-1, 4);
    EXPECT_TRUE(bad.IsEmpty());

    // Resizing to the current shape zeroes the same buffer, owned or viewed.
    Matrix owned = Make(2, 2, {1, 2, 3, 4});
    const double* before = owned.GetData();
    EXPECT_TRUE(owned.Resize(2, 2));
    // Equal pointers show that no reallocation took place.
    EXPECT_EQ(before, owned.GetData());
    ExpectMatrix(owned, 2, 2, {0, 0, 0, 0});

    double buffer[4] = {1, 2, 3, 4};
    Matrix view(2, 2, buffer);
    EXPECT_EQ(buffer, view.GetData());
    EXPECT_TRUE(view.Resize(2, 2));
    EXPECT_EQ(buffer, view.GetData());
    // The zeroing writes through into the caller's own array.
    EXPECT_EQ(0.0, buffer[3]);

    // Another shape leaves the caller's buffer alone and allocates.
    buffer[0] = 9;
    EXPECT_TRUE(view.Resize(1, 3));
    // The new shape lives in a different buffer, and buffer[0] still holding 9 shows the old view
    // was neither zeroed nor freed.
    EXPECT_NE(buffer, view.GetData());
    EXPECT_EQ(9.0, buffer[0]);

    Matrix nullView(2, 2, nullptr);
    EXPECT_TRUE(nullView.IsEmpty());
}

TEST(Matrix, CopyAndAssignment) {
    double buffer[2] = {5, 6};
    Matrix view(1, 2, buffer);
    // A copy of a view owns a fresh buffer with the same values.
    Matrix copy(view);
    EXPECT_NE(buffer, copy.GetData()); // a copy owns its buffer
    ExpectMatrix(copy, 1, 2, {5, 6});

    Matrix empty;
    Matrix copyOfEmpty(empty);
    EXPECT_TRUE(copyOfEmpty.IsEmpty());

    Matrix target = Make(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    target = copy;
    ExpectMatrix(target, 1, 2, {5, 6});

    // Self-assignment keeps the data.
    Matrix& alias = target;
    // Assigning through a reference to itself must not release the data before reading it.
    target = alias;
    ExpectMatrix(target, 1, 2, {5, 6});

    // Assigning a view of part of our own buffer, with another shape.
    Matrix big = Make(2, 2, {1, 2, 3, 4});
    // tail views the last two elements of big's own buffer, so the assignment has to read {3, 4}
    // before it replaces big's buffer.
    Matrix tail(1, 2, big.GetData() + 2);
    big = tail;
    ExpectMatrix(big, 1, 2, {3, 4});
}

TEST(Matrix, AttachDetachClear) {
    double buffer[6] = {1, 2, 3, 4, 5, 6};
    Matrix m(4, 4);
    EXPECT_TRUE(m.Attach(2, 3, buffer)); // the owned 4 x 4 buffer is freed (sanitizer build checks)
    EXPECT_EQ(buffer, m.GetData());
    // In the 2 x 3 view, (1, 2) is buffer[1 * 3 + 2], which is buffer[5] = 6.
    EXPECT_EQ(6.0, *m.At(1, 2));

    // Unusable arguments change nothing.
    EXPECT_FALSE(m.Attach(0, 3, buffer));
    EXPECT_FALSE(m.Attach(2, 3, nullptr));
    EXPECT_EQ(buffer, m.GetData());
    EXPECT_EQ(2, m.GetRows());

    Matrix owned(2, 2);
    // A failed Attach on an owning matrix keeps its own buffer.
    EXPECT_FALSE(owned.Attach(-2, 2, buffer));
    EXPECT_NE(buffer, owned.GetData()); // still owned, freed at destruction

    m.Detach();
    EXPECT_TRUE(m.IsEmpty());
    // Detach drops the view but leaves the caller's values in place.
    EXPECT_EQ(1.0, buffer[0]);

    m.Attach(2, 3, buffer);
    m.Clear(); // a view is never freed
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(6.0, buffer[5]);
}

// An access outside is a caller's bug, so it asserts; what it reaches is
// still one scratch element shared by every matrix, never anyone's memory.
TEST(Matrix, OutOfRangeAccessAssertsAndSharesOneScratchElement) {
    Matrix a(2, 3);
    Matrix b(1, 1);
    const Matrix empty;
    const double* scratch = nullptr;
    // The first outside access records the scratch pointer; every case below, the const empty
    // matrix included, must return that same address.
    EXPECT_EQ(1, testenv::CountAsserts([&] { scratch = a.At(-1, 0); }));
    const struct {
        const Matrix* matrix;
        int r, c;
    } outside[] = {{&a, 0, 3}, {&a, 2, 0}, {&a, 0, -1}, {&b, 7, 7}, {&b, 1, 0}, {&empty, 0, 0}};
    for (const auto& at : outside) {
        const double* cell = nullptr;
        EXPECT_EQ(1, testenv::CountAsserts([&] { cell = at.matrix->At(at.r, at.c); })) << at.r << "," << at.c;
        EXPECT_EQ(scratch, cell) << at.r << "," << at.c;
    }
    // A write through an outside access lands in the scratch element, and the loop checks that
    // none of a's six real elements changed.
    testenv::CountAsserts([&] { *a.At(-1, 0) = 5.0; });
    EXPECT_EQ(5.0, *scratch);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(0.0, *a.At(r, c)) << "the absorbed write touched element " << r << "," << c;
    // An in-range access asserts zero times.
    EXPECT_EQ(0, testenv::CountAsserts([&] { *b.At(0, 0) = 1.0; }));
}

TEST(Matrix, QueriesOfShape) {
    struct Case {
        int rows, cols;
        bool vector;
        int length;
    };
    // A 1 x n or n x 1 matrix is a vector whose length is its element count; 2 x 3 and 0 x 0 are
    // not vectors and report length 0.
    const Case cases[] = {
        {1, 4, true, 4}, {4, 1, true, 4}, {1, 1, true, 1}, {2, 3, false, 0}, {0, 0, false, 0},
    };
    for (const auto& c : cases) {
        Matrix m(c.rows, c.cols);
        EXPECT_EQ(c.vector, m.IsVector()) << c.rows << "x" << c.cols;
        EXPECT_EQ(c.length, m.GetVectorLength()) << c.rows << "x" << c.cols;
    }
}

TEST(Matrix, ElementwiseOperations) {
    // Trace: {-2, 0, 4, 0.5} plus 1 gives {-1, 1, 5, 1.5}; doubled gives {-2, 2, 10, 3}; Abs and
    // then squaring give {4, 4, 100, 9}.
    Matrix m = Make(2, 2, {-2, 0, 4, 0.5});
    m.AddScalar(1);
    ExpectMatrix(m, 2, 2, {-1, 1, 5, 1.5});
    m.Scale(2);
    ExpectMatrix(m, 2, 2, {-2, 2, 10, 3});
    m.Abs();
    ExpectMatrix(m, 2, 2, {2, 2, 10, 3});
    m.Power(2);
    ExpectMatrix(m, 2, 2, {4, 4, 100, 9});
    m.Fill(7);
    ExpectMatrix(m, 2, 2, {7, 7, 7, 7});
    m.SetZero();
    ExpectMatrix(m, 2, 2, {0, 0, 0, 0});

    // Every element of a non-square matrix, and zeros stay zero.
    Matrix wide = Make(2, 3, {2, 4, 0, 5, 8, 10});
    Matrix tall = Make(3, 1, {2, 0, 4});
    // The scratch element is no element: Reciprocal leaves it alone.
    EXPECT_EQ(1, testenv::CountAsserts([&] { *wide.At(-1, -1) = 123.0; }));
    wide.Reciprocal();
    tall.Reciprocal();
    ExpectMatrix(wide, 2, 3, {0.5, 0.25, 0, 0.2, 0.125, 0.1});
    ExpectMatrix(tall, 3, 1, {0.5, 0, 0.25});
    // The scratch value 123 survives Reciprocal, and the zeros in wide and tall map to 0, not to
    // infinity.
    EXPECT_EQ(1, testenv::CountAsserts([&] { EXPECT_EQ(123.0, *wide.At(-1, -1)); }));

    Matrix a = Make(1, 2, {1, 2});
    Matrix b = Make(1, 2, {10, 20});
    a.Add(b);
    ExpectMatrix(a, 1, 2, {11, 22});
    a.Subtract(b);
    ExpectMatrix(a, 1, 2, {1, 2});
    // Adding a matrix to itself doubles it: {1, 2} becomes {2, 4}.
    a.Add(a);
    ExpectMatrix(a, 1, 2, {2, 4});
    Matrix other(2, 1);
    a.Add(other); // shape mismatch: nothing
    ExpectMatrix(a, 1, 2, {2, 4});
    Matrix empty;
    empty.Add(empty);
    empty.Scale(3);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Matrix, RowAndColumnEdits) {
    Matrix m = Make(3, 2, {1, 2, 3, 4, 5, 6});
    m.ZeroRow(1);
    ExpectMatrix(m, 3, 2, {1, 2, 0, 0, 5, 6});
    m.ZeroColumn(0);
    ExpectMatrix(m, 3, 2, {0, 2, 0, 0, 0, 6});
    // Row 3 of a three-row matrix and column -1 are out of range, so both calls leave the matrix
    // unchanged.
    m.ZeroRow(3);
    m.ZeroColumn(-1);
    ExpectMatrix(m, 3, 2, {0, 2, 0, 0, 0, 6});

    Matrix r = Make(3, 2, {1, 2, 3, 4, 5, 6});
    r.RemoveRow(1);
    ExpectMatrix(r, 2, 2, {1, 2, 5, 6});
    r.RemoveColumn(0);
    ExpectMatrix(r, 2, 1, {2, 6});
    // An out-of-range row index removes nothing.
    r.RemoveRow(5);
    ExpectMatrix(r, 2, 1, {2, 6});

    // Removing the only column, like removing the only row below, brings both dimensions to 0.
    Matrix column = Make(4, 1, {1, 2, 3, 4});
    column.RemoveColumn(0);
    EXPECT_TRUE(column.IsEmpty());
    EXPECT_EQ(0, column.GetRows());
    EXPECT_EQ(0, column.GetCols());

    Matrix row = Make(1, 3, {1, 2, 3});
    row.RemoveRow(0);
    EXPECT_EQ(0, row.GetRows());
    EXPECT_EQ(0, row.GetCols());

    Matrix c = Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Crop fails on a size below 1 or one larger than the current shape; a successful crop keeps
    // the top-left block, and cropping to the current size changes nothing.
    EXPECT_FALSE(c.Crop(0, 2));
    EXPECT_FALSE(c.Crop(4, 1));
    ExpectMatrix(c, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_TRUE(c.Crop(2, 2));
    ExpectMatrix(c, 2, 2, {1, 2, 4, 5});
    EXPECT_TRUE(c.Crop(2, 2));
    ExpectMatrix(c, 2, 2, {1, 2, 4, 5});

    Matrix t = Make(2, 3, {1, 2, 3, 4, 5, 6});
    t.Transpose();
    // Element (r, c) moves to (c, r), so row-major {1, 2, 3, 4, 5, 6} becomes {1, 4, 2, 5, 3, 6}.
    ExpectMatrix(t, 3, 2, {1, 4, 2, 5, 3, 6});
    Matrix sq = Make(2, 2, {1, 2, 3, 4});
    sq.Transpose();
    ExpectMatrix(sq, 2, 2, {1, 3, 2, 4});

    Matrix id = Make(2, 3, {9, 9, 9, 9, 9, 9});
    // On a non-square matrix the ones fall on (i, i) for i below the smaller dimension, here (0,
    // 0) and (1, 1).
    id.SetIdentity();
    ExpectMatrix(id, 2, 3, {1, 0, 0, 0, 1, 0});
}

TEST(Matrix, MultiplyAndFriends) {
    Matrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    Matrix wrong = Make(2, 3, {1, 1, 1, 1, 1, 1});
    Matrix out = Make(1, 1, {42});
    // The inner dimensions differ, 3 against 2, so no product is formed.
    a.Multiply(wrong, out); // 2x3 by 2x3: the result is untouched
    ExpectMatrix(out, 1, 1, {42});

    Matrix b = Make(3, 4, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1});
    a.Multiply(b, out);
    // Trace of the last column: {1, 2, 3} against {1, 1, 1} gives 6, and {4, 5, 6} against the
    // same gives 15.
    ExpectMatrix(out, 2, 4, {1, 2, 3, 6, 4, 5, 6, 15});

    Matrix p;
    a.ElementProduct(wrong, p);
    // The empty result p takes the operands' 2 x 3 shape.
    ExpectMatrix(p, 2, 3, {1, 2, 3, 4, 5, 6});
    a.ElementProduct(b, p); // shape mismatch: untouched
    ExpectMatrix(p, 2, 3, {1, 2, 3, 4, 5, 6});

    Matrix left = Make(2, 1, {1, 2});
    Matrix right = Make(2, 2, {3, 4, 5, 6});
    Matrix cc;
    left.ConcatColumns(right, cc);
    // Rows are joined side by side: row 0 is {1} followed by {3, 4}.
    ExpectMatrix(cc, 2, 3, {1, 3, 4, 2, 5, 6});
    Matrix top = Make(1, 2, {1, 2});
    Matrix cr;
    top.ConcatRows(right, cr);
    ExpectMatrix(cr, 3, 2, {1, 2, 3, 4, 5, 6});
    Matrix untouched = Make(1, 1, {7});
    top.ConcatColumns(right, untouched); // row counts differ
    ExpectMatrix(untouched, 1, 1, {7});

    Matrix s;
    // The expected sign of NaN is -1.
    Make(1, 4, {-2, 0, 7, std::numeric_limits<double>::quiet_NaN()}).Sign(s);
    ExpectMatrix(s, 1, 4, {-1, 0, 1, -1});

    Matrix m32 = Make(3, 2, {1, 2, 3, 4, 5, 6});
    Matrix col;
    m32.GetColumn(1, col);
    ExpectMatrix(col, 1, 3, {2, 4, 6}); // a row vector, not 3 x 1
    Matrix row;
    // GetRow returns the number of elements copied; for the out-of-range row 3 it returns 0 and
    // leaves row as it was.
    EXPECT_EQ(2, m32.GetRow(2, row));
    ExpectMatrix(row, 1, 2, {5, 6});
    EXPECT_EQ(0, m32.GetRow(3, row));
    ExpectMatrix(row, 1, 2, {5, 6});
}

TEST(Matrix, OperandUsedAsItsOwnResult) {
    Matrix sq = Make(2, 2, {1, 2, 3, 4});
    // Trace: [1 2; 3 4] squared is [7 10; 15 22], which is only reached if every input is read
    // before the result is written over it.
    sq.Multiply(sq, sq);
    ExpectMatrix(sq, 2, 2, {7, 10, 15, 22});

    Matrix a = Make(1, 3, {1, 2, 3});
    Matrix b = Make(1, 3, {4, 5, 6});
    a.ElementProduct(b, b);
    ExpectMatrix(b, 1, 3, {4, 10, 18});
    a.ConcatColumns(a, a);
    ExpectMatrix(a, 1, 6, {1, 2, 3, 1, 2, 3});

    Matrix v = Make(1, 2, {-3, 3});
    v.Sign(v);
    ExpectMatrix(v, 1, 2, {-1, 1});

    Matrix m = Make(2, 2, {1, 2, 3, 4});
    m.GetRow(1, m);
    ExpectMatrix(m, 1, 2, {3, 4});

    Matrix d = Make(1, 2, {8, 9});
    // Using d as its own source grows it from 1 x 2 to a 2 x 2 diagonal.
    d.MakeDiagonal(d, 0);
    ExpectMatrix(d, 2, 2, {8, 0, 0, 9});
}

TEST(Matrix, MakeDiagonal) {
    struct Case {
        int k;
        int size;
        std::vector<double> expected;
    };
    // The size is the vector's length plus |k|: k = 1 puts 1 and 2 one column right of the main
    // diagonal, and k = -1 puts them one row below it.
    const Case cases[] = {
        {0, 2, {1, 0, 0, 2}},
        {1, 3, {0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {-1, 3, {0, 0, 0, 1, 0, 0, 0, 2, 0}},
    };
    const Matrix v = Make(2, 1, {1, 2});
    for (const auto& c : cases) {
        Matrix target = Make(1, 1, {5});
        target.MakeDiagonal(v, c.k);
        ExpectMatrix(target, c.size, c.size, c.expected);
    }
    Matrix target = Make(1, 1, {5});
    // A source that is not a vector leaves the target as it was.
    target.MakeDiagonal(Make(2, 2, {1, 2, 3, 4}), 0); // not a vector
    ExpectMatrix(target, 1, 1, {5});
}

TEST(Matrix, Reductions) {
    // With every value negative, a maximum wrongly started from 0 would show up here.
    const Matrix negative = Make(2, 2, {-5, -2, -9, -3});
    EXPECT_EQ(-2.0, negative.GetMax());
    EXPECT_EQ(-9.0, negative.GetMin());
    const Matrix empty;
    EXPECT_EQ(0.0, empty.GetMax());
    EXPECT_EQ(0.0, empty.GetMin());
    EXPECT_EQ(0.0, empty.StdDev());

    // For {1, 3} the mean is 2 and both deviations are 1, so the expected 1.0 means dividing by n;
    // dividing by n - 1 would give about 1.414.
    EXPECT_DOUBLE_EQ(1.0, Make(1, 2, {1, 3}).StdDev());
    EXPECT_DOUBLE_EQ(24.0, Make(1, 3, {2, 3, 4}).VectorProduct());
    // Product, sum and norm of a matrix that is not a vector all give 0; the norm of {3, 4} gives
    // 5.
    EXPECT_DOUBLE_EQ(0.0, Make(2, 2, {2, 3, 4, 5}).VectorProduct());
    EXPECT_DOUBLE_EQ(9.0, Make(3, 1, {2, 3, 4}).VectorSum());
    EXPECT_DOUBLE_EQ(0.0, Make(2, 2, {2, 3, 4, 5}).VectorSum());
    EXPECT_DOUBLE_EQ(5.0, Make(1, 2, {3, 4}).VectorNorm());
    EXPECT_DOUBLE_EQ(0.0, Make(2, 2, {3, 4, 0, 0}).VectorNorm());
    EXPECT_DOUBLE_EQ(0.0, empty.VectorProduct());
}

TEST(Matrix, PrintWritesTitleRowsAndEmptyLine) {
    // Print writes the title line, then each row with every element followed by three spaces, then
    // an empty line; true gives three decimals, and false gives exponent notation.
    testing::internal::CaptureStdout();
    Make(1, 2, {1, 2}).Print(wxString(L"M"), true);
    EXPECT_EQ("M\n1.000   2.000   \n\n", testing::internal::GetCapturedStdout());

    testing::internal::CaptureStdout();
    Make(2, 1, {1, -0.5}).Print(wxString(L"E"), false);
    EXPECT_EQ("E\n1.000000e+00   \n-5.000000e-01   \n\n", testing::internal::GetCapturedStdout());
}
