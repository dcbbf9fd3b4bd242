#pragma once

#include <QSplitter>

// A two-pane splitter that keeps its split at a proportion of its size when
// it is resized, and takes the proportion back when the user drags the bar.
class CScaleSplitter : public QSplitter {
 public:
  CScaleSplitter(Qt::Orientation orientation, int barWidth, QWidget* pParent);

  void SetProportion(double proportion);
  double Proportion() const { return m_dProportion; }

 protected:
  void resizeEvent(QResizeEvent* pEvent) override;

 private:
  void ApplyProportion();
  bool IsRowSplit() const { return orientation() == Qt::Vertical; }
  int Extent() const { return IsRowSplit() ? height() : width(); }

  double m_dProportion = 0.0;
  bool m_bApplying = false;
};
