#pragma once

#include "graph/sample_source.h"
#include "shell/values/shell_data.h"

// The value of a port as data sets read it: the one adapter between a
// graph's input ports and its data sets. Each input has one, whose address
// stands for the input; it shows the value of the delivery at hand.
class CShellDataSource : public CSampleSource {
 public:
  // The value of the present delivery (none: empty); it must stay valid
  // while data sets read it.
  void Show(const CShellData* pValue) { m_pValue = pValue; }

  std::span<const double> Values() const override { return Column(0); }
  int Rows() const override { return m_pValue ? m_pValue->GetRows() : 0; }
  Kind GetKind() const override;
  double Scalar() const override { return m_pValue ? m_pValue->GetScalar() : 0.0; }
  int Columns() const override;
  std::span<const double> Column(int c) const override;

 private:
  const CShellData* m_pValue = nullptr;
};
