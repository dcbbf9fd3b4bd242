#pragma once

#include <QWidget>
#include <vector>

#include "dialogs/controls/control_scales.h"
#include "dialogs/controls/sp_ctrl.h"

namespace dialogs {

// A slider over a value range with tick marks at any multiples of a step,
// on one side or both, and optionally a selection range. The second
// variable holds "minimum maximum tick step"; the bound one the value, or
// the selection's two ends. Every move by the user is an update.
class CSPSliderCtrl : public QWidget, public CSPCtrl {
 public:
  // style: the item's trackbar style (vertical, tick sides, selection range).
  CSPSliderCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, uint32_t style);
  int Put() override;
  int Get() override;
  QWidget* GetWnd() override { return this; }

  const CSliderScale& Scale() const { return m_scale; }
  int Position() const { return m_nPos; }
  int SelectionStart() const { return m_nSelStart; }
  int SelectionEnd() const { return m_nSelEnd; }
  const std::vector<int>& Ticks() const { return m_ticks; }
  QSize sizeHint() const override { return {100, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool IsVertical() const;
  // The channel the thumb runs along, in pixels.
  QRect Channel() const;
  int PixelOf(int position) const;
  int PositionAt(QPoint point) const;
  void MoveTo(int position);

  std::wstring m_strSecondName;
  uint32_t m_nStyle;
  CSliderScale m_scale;
  std::vector<int> m_ticks;
  int m_nPos = 0;
  int m_nSelStart = 0, m_nSelEnd = 0;
};

}  // namespace dialogs
