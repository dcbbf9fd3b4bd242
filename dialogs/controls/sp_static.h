#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "dialogs/controls/sp_ctrl.h"

namespace dialogs {

// A text or a picture, and the label of other controls. Put shows the
// variable's text; a port value is shown through the variable's text as a
// format.
class CSPStatic : public QWidget, public CSPCtrl {
 public:
  // style: the item's style (centre or right alignment); bStretch: a
  // picture fills the whole control.
  CSPStatic(IControlHost& host, int windowId, std::wstring variable, uint32_t style, bool bStretch);

  int Put() override;
  QWidget* GetWnd() override { return this; }

  void SetText(const std::wstring& text);
  const std::wstring& GetText() const { return m_strText; }
  // A picture in place of the text; a null image shows the text again.
  void SetBitmap(QImage image);
  bool HasBitmap() const { return !m_bitmap.isNull(); }
  QSize sizeHint() const override;

 protected:
  void OnPortValue(double value) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  uint32_t m_nStyle;
  bool m_bStretch;
  std::wstring m_strText;
  QImage m_bitmap;
};

}  // namespace dialogs
