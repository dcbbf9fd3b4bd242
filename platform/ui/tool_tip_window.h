#pragma once

#include <QFont>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "platform/draw/drawing_context.h"

namespace platform {

// A text's extent laid out from a start rectangle with Qt's text flags.
using TipTextMeasure = std::function<QRect(const QRect& start, int flags)>;
// The box a tip needs for a text: its measured extent, within the bounds
// when given (with word wrap and no bounds: the screen area given), reshaped
// to 4:3 of the same area with shape, plus the margins on every side.
Size TipWindowSize(const TipTextMeasure& measure, bool wordWrap, bool shape, int marginX, int marginY,
                   const std::optional<Rect>& bounds, QSize wrapArea);

// A small frameless tool window that shows a text in a black-framed box. It
// never takes the focus; its owner sets the text, measures it, places it
// and shows or hides it. With word wrap the text breaks into lines; with
// shape too, it is reshaped to a 4:3 box of the same area.
class ToolTipWindow : public QWidget {
 public:
  // The font's height is in tenths of a point when positive, in pixels when
  // negative; none gives 10-point "Arial Unicode MS".
  explicit ToolTipWindow(QWidget* owner, const std::optional<Font>& font = std::nullopt);

  const std::wstring& GetText() const { return m_text; }
  // Replaces the text; the window repaints only when asked.
  void SetText(const std::wstring& text) { m_text = text; }
  void SetWordWrap(bool wrap, bool shape) {
    m_wordWrap = wrap;
    m_shape = shape;
  }
  void SetMargins(int horizontal, int vertical) {
    m_marginX = horizontal;
    m_marginY = vertical;
  }
  // The window size the text needs, within the bounds when given (with word
  // wrap and no bounds: three quarters of the screen).
  Size CalcSize(const std::optional<Rect>& bounds = std::nullopt) const;
  // Measures, then puts the window's top-left corner 20 pixels right of and
  // below the global point; on the screen that reaches the desktop's right
  // (bottom) edge a tip that would cross it goes to the other side of the
  // point. Shown without activation.
  void ShowNear(QPoint global);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect(const QRect& start, int flags) const;

  std::wstring m_text;
  QFont m_font;
  bool m_wordWrap = false, m_shape = false;
  int m_marginX = 2, m_marginY = 1;
};

}  // namespace platform
