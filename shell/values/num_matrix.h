#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "shell/values/shared_columns.h"

class CShellData;
class CTableNumberReader;
class CWaveSampleStream;

// Reads one number written as text; true and the value, or false.
using NumberTextParser = std::function<bool(const std::wstring& text, double* value)>;

// The numeric value of the system: a scalar, a vector or a matrix of doubles.
// Shapes: 1 x 1 holds its element inline (no allocation); n x 1 (n >= 2) is a
// vector; n x m (both >= 2) is a matrix; 0 x 0 is empty. There is no row
// vector: a 1 x n request makes an n x 1 vector, so one row always means the
// scalar. Elements lie column after column in one block, which is also the
// order of every whole-matrix scan: element k sits at column k / rows,
// row k % rows.
//
// Copies share the elements (a copy takes a reference and allocates
// nothing); the first write through a non-const accessor of a matrix whose
// elements others still hold gives it its own copy first. A pointer from a
// non-const accessor is therefore only good until the matrix is copied.
class CNumMatrix {
 public:
  CNumMatrix() = default;
  CNumMatrix(int rows, int columns);
  explicit CNumMatrix(double value);
  CNumMatrix(const CNumMatrix& other);
  CNumMatrix(CNumMatrix&& other) noexcept;
  CNumMatrix& operator=(const CNumMatrix& other);
  CNumMatrix& operator=(CNumMatrix&& other) noexcept;
  ~CNumMatrix() = default;

  // Shape.
  int GetRows() const { return m_nRows; }
  int GetColumns() const { return m_nColumns; }
  int GetElementCount() const { return m_nRows * m_nColumns; }
  bool IsScalar() const { return m_nRows == 1 && m_nColumns == 1; }
  bool IsValid() const { return m_nRows >= 1 && m_nColumns >= 1; }
  bool IsVector() const { return m_nRows >= 2 && m_nColumns == 1; }
  bool IsMatrix() const { return m_nRows >= 2 && m_nColumns > 1; }
  bool IsSameSize(const CNumMatrix& other) const {
    return m_nRows == other.m_nRows && m_nColumns == other.m_nColumns;
  }

  // The most elements one matrix holds (2 GiB of doubles): a larger shape
  // fails as a failed allocation does, instead of driving the machine into
  // swap while it is zeroed.
  static constexpr long long kMaxElements = 1LL << 28;
  // How many allocations of matrices this thread could not make so far. A
  // caller that sees only "false" compares two readings to tell a memory
  // failure from a refused shape.
  static unsigned AllocationFailures();
  // For a reader that made no matrix: a memory failure of this thread's
  // since the reading `before` goes on as std::bad_alloc, to be answered by
  // the statement; a refused shape (a bad argument) returns.
  static void ThrowIfAllocationFailedSince(unsigned before);
  // Whether count things of so many bytes each stay within a matrix's
  // limit of bytes, for a size that is no matrix's (a filter's taps, a
  // table's fields and cells); a refusal counts as a failed allocation.
  static bool FitsStorage(long long count, long long bytesEach = sizeof(double));

  // Storage. Each of these replaces the content and answers IsValid()
  // afterwards; a refused shape or a failed allocation leaves it empty.
  // Create zeroes the elements; Allocate leaves them for a caller that
  // writes every one before any is read.
  bool Create(int rows, int columns);
  bool Allocate(int rows, int columns);
  bool CreateFilled(double value, int rows, int columns);
  void SetAll(double value);
  void Free();
  // Shares the other's elements.
  bool Copy(const CNumMatrix& other);
  // Copies the other's elements into storage of this matrix's own, kept when
  // the shape stays: a value rewritten every cycle allocates nothing.
  bool CopyElements(const CNumMatrix& other);
  // Takes the other's storage over; the other is destroyed in every case.
  bool Adopt(std::unique_ptr<CNumMatrix> other);
  // Becomes a count x 1 vector (a scalar for one) of the given doubles.
  bool AdoptArray(std::unique_ptr<double[]> values, int count);

  // Element access. GetAt is checked (0.0 outside); the pointer accessors are
  // not: a scalar answers its inline slot, a vector ignores the column.
  double GetAt(int row, int column) const;
  double* GetElementPtr(int row, int column);
  const double* GetElementPtr(int row, int column) const;
  double* GetColumnPtr(int column);
  const double* GetColumnPtr(int column) const;
  // True when both hold the same elements (one is a copy of the other that
  // neither wrote since).
  bool SharesElementsWith(const CNumMatrix& other) const { return m_data.IsSharedWith(other.m_data); }
  // True when no other matrix holds these elements, so that writing them
  // copies nothing.
  bool OwnsElements() const { return m_data.IsSole(); }
  double* GetRow(int row, double* values) const;
  double* GetColumn(int column, double* values) const;
  // Element k in column order and k advanced; null once k reaches the end.
  // Makes the elements this matrix's own on the first call.
  double* NextElement(int& k);

  // Conversions. A negative row or column means all of them.
  bool SetFromTable(const CTableNumberReader* table, int row, int column);
  bool AssignFromValue(const CShellData* value, int row, int column);
  // The numbers of a ";"-separated list, each read by parse.
  bool ParseList(const std::wstring& text, const NumberTextParser& parse);
  // Samples of channel (1..K; 0 = all) from first frame, count frames (0 = to
  // the end). A null stream stands for a wave item without one.
  [[nodiscard]] bool SetFromWave(CWaveSampleStream* stream, int channel, int first, int count);
  // Writes the matrix as samples; *code gets the return code (0 when fine).
  bool WriteToWave(CWaveSampleStream* stream, int* code, int channel, int first) const;

  // Arithmetic. This is the left operand and takes the result; false means
  // not computable for these operands, and then this is unchanged unless
  // said otherwise.
  bool Add(const CNumMatrix& other);
  bool Subtract(const CNumMatrix& other);
  bool Multiply(const CNumMatrix& other);
  bool Divide(const CNumMatrix& other);
  bool Power(double exponent);
  bool PowerMatrix(const CNumMatrix& other);
  bool Negate();
  bool LogBase(double base);
  // Absolute value, Euclidean length or determinant; empty on failure.
  bool Abs();

  // Truth and logic; the logical results are the scalars 1.0 and 0.0.
  bool IsAnyNonZero() const;
  bool IsAllZero() const { return !IsAnyNonZero(); }
  bool LogicalAnd(const CNumMatrix* other);
  bool LogicalOr(const CNumMatrix* other);
  bool LogicalNot();

  // Comparisons; the result is the scalar 1.0 or 0.0.
  bool IsEqual(const CNumMatrix* other);
  bool IsNotEqual(const CNumMatrix* other);
  bool IsGreater(const CNumMatrix* other);
  bool IsLess(const CNumMatrix* other);
  bool IsGreaterOrEqual(const CNumMatrix* other);
  bool IsLessOrEqual(const CNumMatrix* other);

  // Statistics over all elements, as a scalar in result: 0 minimum,
  // 1 maximum, 2 sum, 3 mean, 4 variance, 5 standard deviation, 6 index of
  // the minimum, 7 index of the maximum.
  bool Statistic(CNumMatrix& result, int kind) const;
  // Covariance (kind 0) or correlation coefficient (kind 1) of two vectors.
  bool CovarianceOrCorrelation(const CNumMatrix& other, int kind);

  // Linear algebra.
  bool Determinant(double* determinant, bool nonZeroPivotsOnly) const;
  double GetDeterminant(bool nonZeroPivotsOnly) const;
  bool ToDeterminant();
  bool Invert();
  bool InvertSquare();
  bool Transpose();

  // Set by a built-in function on an argument it changed in place, so that the
  // evaluator writes the argument back to its table. Nothing else here reads,
  // copies or changes it.
  bool m_bChanged = false;

 private:
  // The elements, made this matrix's own first.
  double* Data();
  const double* Data() const { return m_nRows == 1 ? &m_dValue : m_data.Data(); }

  double m_dValue = 0.0;   // the element of a 1 x 1 matrix
  CSharedColumns m_data;   // vector or matrix elements, by column
  int m_nRows = 0;
  int m_nColumns = 0;
};

// Guarded scalar power: base 0.0 gives 0.0 (also for exponent 0.0); exponent
// 0.0 gives 1.0; a negative base takes the exponent truncated toward zero.
double SafePow(double base, double exponent);
// True once, the first time it is asked after SafePow's truncation changed
// a value (a negative base to an exponent that is not whole, which has no
// real power): the run tells it once, as the value hides a mistake.
bool TakePowGuardNotice();
// SafePow's truncation: not yet, a notice waits, told.
enum class EPowGuard : int { kUnused, kUsed, kTold };
extern std::atomic<EPowGuard> g_powGuard;
// Whether TakePowGuardNotice would answer true now: one load, inline, as
// every evaluation asks it.
inline bool PowGuardNoticeWaits() { return g_powGuard.load(std::memory_order_relaxed) == EPowGuard::kUsed; }
