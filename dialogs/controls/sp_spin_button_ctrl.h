#pragma once

#include <QWidget>

#include "dialogs/controls/control_scales.h"
#include "dialogs/controls/sp_ctrl.h"

class QToolButton;

namespace dialogs {

// Two arrows that step a value, on their own (no buddy field). The second
// variable holds "minimum maximum step"; the bound one the value. Every
// step by the user is an update.
class CSPSpinButtonCtrl : public QWidget, public CSPCtrl {
 public:
  CSPSpinButtonCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName,
                    bool bHorizontal);
  int Put() override;
  int Get() override;
  QWidget* GetWnd() override { return this; }

  const CSpinScale& Scale() const { return m_scale; }
  int32_t Position() const { return m_nPos; }
  // The arrow that steps up (right or top) and the one that steps down.
  QToolButton* UpArrow() const { return m_pUp; }
  QToolButton* DownArrow() const { return m_pDown; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void StepBy(int delta);

  std::wstring m_strSecondName;
  bool m_bHorizontal;
  CSpinScale m_scale;
  int32_t m_nTop;  // the highest position the arrows reach
  int32_t m_nPos = 0;
  QToolButton* m_pUp;
  QToolButton* m_pDown;
};

}  // namespace dialogs
