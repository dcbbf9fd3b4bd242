#pragma once

#include <span>

// One graph input as its data sets read it: the values of the current
// delivery (column 0 of a vector or matrix) and its row count. A value that
// carries no numbers (a scalar or a string) has no values but may still have
// rows. Inputs are told apart by identity. Ports of circuits and WAVE items
// implement it; so do tests.
class CSampleSource {
 public:
  virtual ~CSampleSource() = default;
  virtual std::span<const double> Values() const = 0;
  virtual int Rows() const = 0;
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
