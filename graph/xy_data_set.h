#pragma once

#include <vector>

#include "graph/data_set.h"

// Points whose x and y values arrive on two inputs, drawn as a curve. A new
// length leaves the other coordinate without values until it arrives too.
class CXYDataSet : public CDataSet {
 public:
  CXYDataSet(std::wstring name, const CSampleSource* xInput, const CSampleSource* yInput, int n,
             bool ownRange);

  // True when the length stayed: a new length waits for the other coordinate.
  bool Consume(const CSampleSource& input) override;
  void DetachInput(const CSampleSource* input) override;
  bool HasPoints() override { return true; }
  int GetLastPointIndex() override;
  int FindNearestPoint(double x, double y) override;
  double GetPointX(int index) override;
  double GetPointY(int index) override;

  void SetX(const double* data);
  void Resize(int n);
  const double* GetXArray();
  const double* GetYArray();
  int GetLength() const { return m_length; }
  bool IsXAscending();
  // Only meaningful for ascending x: the last point at or below x, the first at or above.
  int FindFloor(double x);
  int FindCeil(double x);

 private:
  void UpdateAscending();

  const CSampleSource* m_xInput;
  const CSampleSource* m_yInput;
  std::vector<double> m_x, m_y;
  int m_length = 0;
  bool m_xAscending = false;
};

// Pairs of x and y deliveries, drawn as a cloud. The k-th x and k-th y
// delivery form a pair; completing a pair swaps it to the front, so a plot
// never mixes x values of one delivery with y values of another.
class CScatterDataSet : public CDataSet {
 public:
  CScatterDataSet(std::wstring name, const CSampleSource* xInput, const CSampleSource* yInput,
                  int n, bool ownRange);

  // True when the delivery completed a pair.
  bool Consume(const CSampleSource& input) override;
  void DetachInput(const CSampleSource* input) override;
  void AddX(std::span<const double> data);
  void AddY(std::span<const double> data);
  void SwapBuffers();
  // The drawn pair; read in the display thread that also feeds the set.
  const double* FrontX() const { return m_frontX.data(); }
  const double* FrontY() const { return m_frontY.data(); }
  int FrontCount() const { return m_frontCount; }

 private:
  void Add(std::span<const double> data, int& mine, int other, std::vector<double>& back);

  const CSampleSource* m_xInput;
  const CSampleSource* m_yInput;
  std::vector<double> m_frontX, m_frontY, m_backX, m_backY;
  int m_frontCount;
  int m_backSize;
  int m_xDeliveries = 0;
  int m_yDeliveries = 0;
};
