/*
 * Holds one proportion that decides the split: a resize turns it into pane sizes, and a move of
 * the bar turns the position back into it.
 */
#include "display/scale_splitter.h"

#include "display_items/split_proportions.h"

CScaleSplitter::CScaleSplitter(Qt::Orientation orientation, int barWidth, QWidget* pParent)
    : QSplitter(orientation, pParent) {
  setHandleWidth(barWidth);
  setChildrenCollapsible(true);
  setOpaqueResize(true);
  connect(this, &QSplitter::splitterMoved, this, [this](int position, int) {
    if (!m_bApplying) m_dProportion = ProportionOfPosition(position, Extent(), handleWidth(), IsRowSplit());
  });
}

void CScaleSplitter::SetProportion(double proportion) {
  m_dProportion = proportion;
  ApplyProportion();
}

void CScaleSplitter::resizeEvent(QResizeEvent* pEvent) {
  QSplitter::resizeEvent(pEvent);
  ApplyProportion();
}

void CScaleSplitter::ApplyProportion() {
  if (count() < 2) return;
  const SSplitSizes sizes = SplitSizes(m_dProportion, Extent(), handleWidth(), IsRowSplit());
  // While this is set, a bar move reported during setSizes leaves the proportion alone, so
  // rounding to pixels can't make it drift.
  m_bApplying = true;
  setSizes({sizes.m_nFirst, sizes.m_nSecond});
  m_bApplying = false;
}
