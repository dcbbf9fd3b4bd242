#pragma once

#include <vector>

#include "graph/data_set.h"

// A parameter track: the last n values of a quantity a circuit delivers, in
// a ring, spread over the whole plot width (the newest at the right). Every
// value received in write mode is also appended to swap file 0; in read mode
// the track is rebuilt for the visible part of the x axis from that file, so
// that zooms reach the whole recorded history.
class CParamDataSet : public CDataSet {
 public:
  static constexpr const wchar_t* kUnsupportedText = L"Parameter dataset input type unsupported";

  CParamDataSet(std::wstring name, void* view, int length, bool ownRange);
  ~CParamDataSet() override;

  RangeMode SetRangeMode(RangeMode mode) override;
  void SetRangeAndView(AxisSet mask, double viewMin, double viewMax, double min, double max) override;
  void SetView(AxisSet mask, double viewMin, double viewMax) override;
  void SetActive(bool active) override;
  // Scalars add one value, vectors a block; other values are refused (and
  // reported once per set).
  bool Consume(const CSampleSource& input) override;
  bool HasPoints() override { return true; }
  int GetLastPointIndex() override;
  int FindNearestPoint(double x, double y) override;
  double GetPointX(int index) override;
  double GetPointY(int index) override;
  bool SetReadMode(bool mode) override;

  void DetachInput(const CSampleSource* input) override;
  bool SetLength(unsigned n);
  const double* GetXBuffer();
  const double* GetYBuffer();
  unsigned GetLength();
  unsigned GetCount();
  bool AddValue(double value);
  bool AddValues(const double* values, unsigned k);
  void Reload();

 private:
  void* m_view;
  std::vector<double> m_x, m_y;
  unsigned m_length = 0;
  unsigned m_count = 0;
  unsigned m_writePosition = 0;
  bool m_unsupportedReported = false;
};
