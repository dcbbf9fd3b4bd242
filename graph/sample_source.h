#pragma once

#include <span>

// One graph input as its data sets read it: the values of the current
// delivery (column 0 of a vector or matrix) and its row count. A value that
// carries no numbers (a scalar or a string) has no values but may still have
// rows. Inputs are told apart by identity. Ports of circuits and WAVE items
// implement it; so do tests.
class CSampleSource {
 public:
  enum Kind { kEmpty, kScalar, kVector, kMatrix, kString };

  virtual ~CSampleSource() = default;
  virtual std::span<const double> Values() const = 0;
  virtual int Rows() const = 0;
  // What the value is; sources of plain sample arrays are vectors.
  virtual Kind GetKind() const { return Values().empty() ? kEmpty : kVector; }
  virtual double Scalar() const { return 0.0; }
  // Columns with numbers (spectra arrive one per column) and their values.
  virtual int Columns() const { return Values().empty() ? 0 : 1; }
  virtual std::span<const double> Column(int c) const { return c == 0 ? Values() : std::span<const double>(); }
};

// A source over a caller's array, for tests, benchmarks and item readers.
class CArraySource : public CSampleSource {
 public:
  CArraySource() = default;
  explicit CArraySource(std::span<const double> values) : m_values(values), m_rows(int(values.size())) {}
  void Set(std::span<const double> values) {
    m_values = values;
    m_rows = static_cast<int>(values.size());
  }
  std::span<const double> Values() const override { return m_values; }
  int Rows() const override { return m_rows; }

 private:
  std::span<const double> m_values;
  int m_rows = 0;
};

// A scalar, a string (no numbers) or a column-major matrix, for tests and
// benchmarks.
class CValueSource : public CSampleSource {
 public:
  static CValueSource MakeScalar(double value) { return CValueSource(kScalar, {}, 0, 0, value); }
  static CValueSource MakeString(int length) { return CValueSource(kString, {}, length, 1, 0.0); }
  static CValueSource MakeMatrix(std::span<const double> data, int rows, int columns) {
    return CValueSource(columns == 1 ? kVector : kMatrix, data, rows, columns, 0.0);
  }
  std::span<const double> Values() const override { return Column(0); }
  int Rows() const override { return m_rows; }
  Kind GetKind() const override { return m_kind; }
  double Scalar() const override { return m_scalar; }
  int Columns() const override { return m_kind == kVector || m_kind == kMatrix ? m_columns : 0; }
  std::span<const double> Column(int c) const override {
    if (c < 0 || c >= Columns()) return {};
    return m_data.subspan(static_cast<size_t>(c) * m_rows, static_cast<size_t>(m_rows));
  }

 private:
  CValueSource(Kind kind, std::span<const double> data, int rows, int columns, double scalar)
      : m_kind(kind), m_data(data), m_rows(rows), m_columns(columns), m_scalar(scalar) {}
  Kind m_kind;
  std::span<const double> m_data;
  int m_rows, m_columns;
  double m_scalar;
};
