#pragma once

#include <QWidget>

#include "graph/print_preview_geometry.h"

// The print dialog's sketch of the page: where the picture lands on the
// sheet for the chosen size, margins and paper.
class CPrintPreviewButton : public QWidget {
 public:
  explicit CPrintPreviewButton(QWidget* pParent = nullptr);

  // Every value for the next drawing; the sketch is redrawn.
  void SetLayout(const SPreviewLayout& layout);
  const SPreviewLayout& Layout() const { return m_layout; }
  QSize sizeHint() const override { return {120, 150}; }

 protected:
  void paintEvent(QPaintEvent* pEvent) override;

 private:
  SPreviewLayout m_layout;
};
