#pragma once

#include <QColor>
#include <QWidget>

#include "dialogs/controls/control_scales.h"
#include "dialogs/controls/sp_ctrl.h"

namespace dialogs {

// A bar showing a value of the range "low high" held by the second
// variable, from the bound variable or from a port; the dialog's text
// colour is the bar's, its background colour the trough's. A click reports
// the value at that point.
class CSPProgressCtrl : public QWidget, public CSPCtrl {
 public:
  // style: the item's style (vertical, smooth).
  CSPProgressCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName, uint32_t style);
  int Put() override;
  QWidget* GetWnd() override { return this; }
  void ApplyColours(const SDialogItem& item) override;

  const CProgressScale& Scale() const { return m_scale; }
  // 0 to CProgressScale::kSteps.
  int Step() const { return m_nStep; }
  QSize sizeHint() const override { return {100, 20}; }

 protected:
  void OnPortValue(double value) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Show(double value);

  std::wstring m_strSecondName;
  uint32_t m_nStyle;
  CProgressScale m_scale;
  int m_nStep = 0;
  QColor m_bar, m_trough;  // invalid: the palette's
};

}  // namespace dialogs
