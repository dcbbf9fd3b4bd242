/*
 * Drives a GraphSurface with a real CGraphView as its client and one plot area holding a coloured
 * Patch. The tests send Qt events straight to the widget and check what RecordedInput received, or
 * repaint and compare pixels of the composed image and the back buffer. Patch's draw count tells
 * whether the back buffer's content was drawn again.
 */
#include "platform/ui/graph_surface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <thread>

#include "graph/graph_view.h"
#include "platform/draw/virtual_keys.h"
#include "platform/ui/virtual_keys.h"

namespace {

using platform::Rect;
using platform::Rgb;

// Fills its rectangle; counts draws (from the GUI thread only).
class Patch : public CGraphObject {
 public:
  explicit Patch(platform::Color color) : m_color(color) { SetVisible(true); }
  int Draw(platform::DrawingContext& dc, const Rect& rect, int) override {
    ++draws;
    dc.FillSolidRect(rect, m_color);
    return 0;
  }
  std::atomic<int> draws = 0;

 private:
  platform::Color m_color;
};

class RecordedInput : public CGraphInput {
 public:
  void OnFrameClick(CGOWnd&, int, const platform::MouseEvent&) override { ++clicks; }
  void OnPlotMouse(int view, CGOWnd&, const platform::MouseEvent& event) override {
    mouse.push_back(event);
    lastView = view;
  }
  void OnPlotKey(int, const platform::KeyEvent& event) override { keys.push_back(event); }
  void OnPlotWheel(int, const platform::WheelEvent& event) override { wheel = event; }
  void OnPaintOverlay(platform::DrawingContext& dc, const Rect&) override {
    ++overlays;
    // A negative x means no cross; otherwise a 3 x 3 square with its top left corner at crossAt.
    if (crossAt.x >= 0) dc.FillSolidRect({crossAt.x, crossAt.y, crossAt.x + 3, crossAt.y + 3}, Rgb(255, 255, 0));
  }
  int clicks = 0, overlays = 0, lastView = -1;
  std::vector<platform::MouseEvent> mouse;
  std::vector<platform::KeyEvent> keys;
  platform::WheelEvent wheel;
  platform::Point crossAt{-1, -1};
};

// A view of one plot area on a 400 x 300 surface, painted once.
struct Fixture {
  Fixture() : surface(view) {
    SGraphLayoutSettings s;
    s.marginSide = 3;
    s.shownLabels = s.shownScales = kSideLeft | kSideBottom;
    view.SetLayoutSettings(s);
    view.RecalcLayout(SLayoutMetrics{20, 400, 24, 70, 14});
    view.SetBackgrounds(Rgb(20, 20, 20), 0xFFFFFF, Rgb(0, 0, 80), 0xFFFFFF);
    view.SetInput(&input);
    view.PlotArea(0).AddObject(&patch, true);
    surface.resize(400, 300);
    surface.show();
    QApplication::processEvents();
    // Paints at once, so the images hold the view before a test reads them.
    surface.repaint();
  }
  // The view was given patch's address, and patch is destroyed before the view, so it is taken out
  // first.
  ~Fixture() { view.PlotArea(0).RemoveObject(&patch, false); }
  Rect Plot() { return view.PlotArea(0).GetRect(); }
  QRgb Shown(int x, int y) { return surface.Composed().pixel(x, y); }

  // Declared before the surface and so destroyed after it: the surface's destructor still calls
  // AttachSurface on the view.
  CGraphView view;
  platform::GraphSurface surface;
  RecordedInput input;
  Patch patch{Rgb(0, 160, 0)};
};

// button is the one whose state changed, buttons those still held after the event: a left release
// passes LeftButton and NoButton. The event is handled before sendEvent returns.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons, modifiers);
  QApplication::sendEvent(&widget, &event);
}

TEST(GraphSurfaceTest, PaintsTheViewIntoTheBackBufferAtTheSurfaceSize) {
  Fixture f;
  EXPECT_EQ(f.view.GetClientRect(), (Rect{0, 0, 400, 300}));
  const Rect plot = f.Plot();
  EXPECT_EQ(f.Shown((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2), qRgb(0, 160, 0));
  EXPECT_EQ(f.Shown(1, 1), qRgb(20, 20, 20));  // the frame
  f.surface.resize(500, 200);
  // The resize left a black back buffer marked dirty as a whole; this paint fills it at the new
  // size.
  f.surface.repaint();
  EXPECT_EQ(f.view.GetClientRect(), (Rect{0, 0, 500, 200}));
  EXPECT_EQ(f.Plot().right, f.view.GetLayout().views[0].view.rect.right);
  // Two pixels inside the corner of the new plot: the patch follows the layout.
  EXPECT_EQ(f.Shown(f.Plot().right - 2, f.Plot().bottom - 2), qRgb(0, 160, 0));
}

TEST(GraphSurfaceTest, MouseEventsReachThePlotAreaWithCapture) {
  Fixture f;
  const Rect plot = f.Plot();
  const QPoint inside(plot.left + 10, plot.top + 10);
  SendMouse(f.surface, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_TRUE(f.surface.HasCapture());
  // The pointer is over the frame now, but the press took the capture, so the move and the release
  // still go to the plot.
  SendMouse(f.surface, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::LeftButton);
  SendMouse(f.surface, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(f.surface.HasCapture());
  ASSERT_EQ(f.input.mouse.size(), 3u);
  EXPECT_EQ(f.input.mouse[0].kind, platform::MouseEvent::kDown);
  EXPECT_EQ(f.input.mouse[0].button, platform::MouseEvent::kLeft);
  EXPECT_EQ(f.input.mouse[0].at, (platform::Point{inside.x(), inside.y()}));
  EXPECT_EQ(f.input.mouse[0].keyFlags, platform::MK_LBUTTON | platform::MK_CONTROL);
  EXPECT_EQ(f.input.mouse[1].at, (platform::Point{1, 1}));  // outside the plot, still its event
  // Flags describe the state after the event: with the left button up none is set.
  EXPECT_EQ(f.input.mouse[2].keyFlags, 0u);
  EXPECT_EQ(f.input.lastView, 0);
  // Outside the plot area, with no capture, a left press is a click on the frame.
  SendMouse(f.surface, QEvent::MouseButtonPress, QPoint(plot.left + 10, plot.bottom + 20), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(f.input.clicks, 1);
}

TEST(GraphSurfaceTest, KeysArriveAsVirtualKeyCodesAndTheWheelWithItsDelta) {
  Fixture f;
  f.view.SetActiveView(0, Rgb(255, 0, 0));
  QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
  QApplication::sendEvent(&f.surface, &pageUp);
  // Qt reports Shift+Tab as a key of its own; the client gets VK_TAB with MK_SHIFT instead.
  QKeyEvent backTab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  QApplication::sendEvent(&f.surface, &backTab);
  QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  QApplication::sendEvent(&f.surface, &ctrlUp);
  ASSERT_EQ(f.input.keys.size(), 3u);
  EXPECT_EQ(f.input.keys[0].virtualKey, platform::VK_PRIOR);
  EXPECT_EQ(f.input.keys[1].virtualKey, platform::VK_TAB);
  EXPECT_EQ(f.input.keys[1].keyFlags, platform::MK_SHIFT);
  EXPECT_FALSE(f.input.keys[2].down);
  EXPECT_EQ(f.input.keys[2].virtualKey, platform::VK_CONTROL);

  // Qt counts 120 per wheel notch, so -240 is two notches towards the user. The delta arrives
  // unscaled.
  const QPointF at(50, 60);
  QWheelEvent wheel(at, f.surface.mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::ShiftModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&f.surface, &wheel);
  EXPECT_EQ(f.input.wheel.delta, -240);
  EXPECT_EQ(f.input.wheel.at, (platform::Point{50, 60}));
  EXPECT_EQ(f.input.wheel.keyFlags, platform::MK_SHIFT);
}

TEST(GraphSurfaceTest, QtKeysMapToVirtualKeys) {
  struct Case {
    int qt;
    Qt::KeyboardModifiers modifiers;
    int vk;
  };
  // The keypad modifier decides between codes: 7 is '7' in the main row but 0x67 on the keypad,
  // plus is VK_OEM_PLUS or VK_ADD. The unknown key gives 0, for which GraphSurface ignores the
  // event.
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, 'A'},          {Qt::Key_7, Qt::NoModifier, '7'},
      {Qt::Key_7, Qt::KeypadModifier, 0x67},     {Qt::Key_Plus, Qt::KeypadModifier, platform::VK_ADD},
      {Qt::Key_Plus, Qt::NoModifier, platform::VK_OEM_PLUS},
      {Qt::Key_F12, Qt::NoModifier, 0x7B},       {Qt::Key_Return, Qt::NoModifier, platform::VK_RETURN},
      {Qt::Key_Enter, Qt::KeypadModifier, platform::VK_RETURN},
      {Qt::Key_Down, Qt::NoModifier, platform::VK_DOWN}, {Qt::Key_PageDown, Qt::NoModifier, platform::VK_NEXT},
      {Qt::Key_Escape, Qt::NoModifier, platform::VK_ESCAPE}, {Qt::Key_Delete, Qt::NoModifier, platform::VK_DELETE},
      {Qt::Key_unknown, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::VirtualKeyOf(c.qt, c.modifiers), c.vk) << std::hex << c.qt;
}

// Waits (bounded) until the condition holds, serving the GUI thread's events.
template <typename F>
bool ServeUntil(F&& condition) {
  // At most 500 rounds with 2 ms of sleep each, about a second besides the event handling. The
  // condition is asked once more at the end, as the last round may have met it.
  for (int i = 0; i < 500 && !condition(); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

TEST(GraphSurfaceTest, AWorkerInvalidatesThroughTheGuiThread) {
  Fixture f;
  const int before = f.patch.draws;
  std::thread worker([&] { f.patch.Invalidate(false); });  // as a plot's worker does when done
  // Joined before events are served: the worker's call must return without waiting for the GUI
  // thread. Its queued invalidation runs in ServeUntil, and the paint that follows draws the
  // patch.
  worker.join();
  EXPECT_TRUE(ServeUntil([&] { return f.patch.draws > before; }));
}

TEST(GraphSurfaceTest, TheOverlayLiesOverAnUnchangedBackBuffer) {
  Fixture f;
  const Rect plot = f.Plot();
  const int draws = f.patch.draws;
  // The square covers +20 to +22 in both directions, so the pixel at +21 is its middle.
  f.input.crossAt = {plot.left + 20, plot.top + 20};
  f.view.InvalidateOverlay();
  f.surface.repaint();
  EXPECT_EQ(f.patch.draws, draws);  // no object drew again
  EXPECT_EQ(f.Shown(plot.left + 21, plot.top + 21), qRgb(255, 255, 0));
  EXPECT_EQ(f.surface.BackBuffer().pixel(plot.left + 21, plot.top + 21), qRgb(0, 160, 0));
  // Moving the cross erases it at the old place.
  f.input.crossAt = {plot.left + 40, plot.top + 20};
  f.view.InvalidateOverlay();
  f.surface.repaint();
  // Each paint copies the back buffer into the overlay before the cross is drawn, so the old
  // square is gone.
  EXPECT_EQ(f.Shown(plot.left + 21, plot.top + 21), qRgb(0, 160, 0));
  EXPECT_EQ(f.Shown(plot.left + 41, plot.top + 21), qRgb(255, 255, 0));
}

}  // namespace
