// The library's trace window on real (offscreen) dialogs, a macro stopped
// at a breakpoint: what the source editor shows on the stopped line, and
// where the main dialog's controls go when the output floats and when it
// comes back.
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>

#include "app/trace_window_test_support.h"
#include "debugger/debugger_links.h"
#include "debugger/shell_debugger.h"
#include "dialogs/controls/sp_edit.h"

namespace {

using namespace trace_window_test;
using namespace trace_ctrl;

// Breakpoints go on "#a := 1" (line index 3) and "#b := 1" (4).
constexpr const char* kMacro =
    "[MACRO main]\n"
    "MSG DEBUG INIT\n"
    "MSG DEBUG ON\n"
    "#a := 1\n"
    "#b := 1\n"
    "MSG DEBUG OFF\n";

const QString kFloatingTitle = QStringLiteral("Debug output");

// The markers of a line of the source editor: bit 1 a breakpoint, bit 2
// the current-line arrow.
unsigned SourceMarkers(int line) {
  auto* pSource = dynamic_cast<dialogs::CSPEdit*>(Control(kMainTitle, kSource));
  return pSource ? pSource->Editor().Editor().MarkerGet(line) : 0;
}

// Where the main dialog's controls are, in its own coordinates, and whether
// they show.
struct SPlaced {
  QRect m_rect;
  bool m_bShown = false;
  bool operator==(const SPlaced&) const = default;
};
using Placements = std::map<int, SPlaced>;

Placements MainPlacements() {
  Placements placed;
  for (int index : {kSource, kOutputPane, kOutput, kStack, kVariables, kSections, kToggleBreakpoint, kWatchFirst})
    if (QWidget* pWidget = Control(kMainTitle, index)) placed[index] = {pWidget->geometry(), !pWidget->isHidden()};
  return placed;
}

QSize MainSize() {
  QWidget* pWindow = FindWindow(kMainTitle);
  return pWindow ? pWindow->size() : QSize();
}

class DebuggerLayoutTest : public CTraceWindowSession {
 protected:
  DebuggerLayoutTest() : CTraceWindowSession("debugger_layout", kMacro) {}
  ~DebuggerLayoutTest() override {
    // F5 runs on to the second breakpoint, F5 again to the end; the shells
    // end while the GUI thread still answers their dialogs.
    for (const std::wstring next : {L"main (5)", L""}) {
      QWidget* pStack = dialog ? Control(kMainTitle, kStack) : nullptr;
      if (!pStack) break;
      QTest::keyClick(pStack, Qt::Key_F5);
      WaitUntil([&] { return dialog->IsEnded() || TopOfStack() == next; });
    }
  }

  // True once the macro stopped at its first breakpoint and the window
  // shows where.
  bool StartAndStop() {
    const std::wstring file = macro.wstring();
    if (!g_BreakpointList.Add(file, 3) || !g_BreakpointList.Add(file, 4) || !Start()) return false;
    return WaitUntil([] { return TopOfStack() == L"main (4)" && (SourceMarkers(3) & 4u) != 0; });
  }

  // Clicks the floating-output check box; waits until the layout shows the
  // output floating (or not) with the source editor as tall as `height`
  // (within a pixel either way).
  bool SwitchFloating(bool bFloating, int height) {
    QWidget* pBox = Control(kMainTitle, kFloating);
    if (!pBox) return false;
    QTest::mouseClick(pBox, Qt::LeftButton, {}, pBox->rect().center());
    return WaitUntil([&] {
      QWidget* pSource = Control(kMainTitle, kSource);
      return (FindWindow(kFloatingTitle) != nullptr) == bFloating && pSource &&
             std::abs(pSource->height() - height) <= 1;
    });
  }
};

TEST_F(DebuggerLayoutTest, TheStoppedLineShowsItsBreakpointUnderTheArrow) {
  ASSERT_TRUE(StartAndStop()) << "top of stack: " << TopOfStack() << ", line 4 markers " << SourceMarkers(3);
  EXPECT_EQ(SourceMarkers(3), 6u);
  EXPECT_EQ(SourceMarkers(4), 2u);
  EXPECT_EQ(SourceMarkers(2), 0u);
}

// The main display keeps its size: with the output floating its lists and
// source grow into the output's room and the buttons under them move down;
// back in place, every control is where it was.
TEST_F(DebuggerLayoutTest, FloatingOutputLeavesItsRoomToTheListsAndTakesItBack) {
  ASSERT_TRUE(StartAndStop()) << "top of stack: " << TopOfStack();
  const Placements docked = MainPlacements();
  const QSize size = MainSize();
  ASSERT_EQ(docked.size(), 8u);
  ASSERT_TRUE(docked.at(kOutput).m_bShown);
  EXPECT_EQ(FindWindow(kFloatingTitle), nullptr);

  // The output's room: from the source's bottom to the console's.
  const int room = docked.at(kOutput).m_rect.bottom() - docked.at(kSource).m_rect.bottom();
  ASSERT_GT(room, docked.at(kOutput).m_rect.height());
  const int grownSource = docked.at(kSource).m_rect.height() + room;
  ASSERT_TRUE(SwitchFloating(true, grownSource)) << "source height " << MainPlacements()[kSource].m_rect.height()
                                                 << ", wanted about " << grownSource;
  const Placements floating = MainPlacements();
  EXPECT_EQ(MainSize(), size);
  EXPECT_FALSE(floating.at(kOutput).m_bShown);
  EXPECT_FALSE(floating.at(kOutputPane).m_bShown);
  QWidget* pFloatingOutput = Control(kFloatingTitle, kOutput);
  ASSERT_NE(pFloatingOutput, nullptr);
  EXPECT_TRUE(pFloatingOutput->isVisible());
  const int growth = floating.at(kSource).m_rect.height() - docked.at(kSource).m_rect.height();
  EXPECT_EQ(floating.at(kSource).m_rect.top(), docked.at(kSource).m_rect.top());
  EXPECT_EQ(floating.at(kVariables).m_rect, docked.at(kVariables).m_rect.adjusted(0, 0, 0, growth));
  for (int button : {kToggleBreakpoint, kWatchFirst})
    EXPECT_EQ(floating.at(button).m_rect, docked.at(button).m_rect.translated(0, growth)) << button;
  for (int fixed : {kStack, kSections}) EXPECT_EQ(floating.at(fixed), docked.at(fixed)) << fixed;

  ASSERT_TRUE(SwitchFloating(false, docked.at(kSource).m_rect.height()));
  EXPECT_EQ(MainSize(), size);
  const Placements back = MainPlacements();
  for (const auto& [index, placed] : docked) {
    EXPECT_EQ(back.at(index).m_rect, placed.m_rect) << index;
    EXPECT_EQ(back.at(index).m_bShown, placed.m_bShown) << index;
  }
}

// The place and size stored in the settings file hold once the window is
// built, though its dialog is laid out after them at a size of its own.
TEST_F(DebuggerLayoutTest, TheStoredPlacementOutlivesTheDialogsLayout) {
  const SDebuggerLinks links = GetDebuggerLinks();
  SDebuggerLinks storing = links;
  storing.m_readSettings = [](CShellDebugger& debugger) { debugger.MainPlacement() = {40, 50, 1100, 800}; };
  SetDebuggerLinks(storing);
  const bool bStopped = StartAndStop();
  SetDebuggerLinks(links);
  ASSERT_TRUE(bStopped) << "top of stack: " << TopOfStack();
  QCoreApplication::processEvents();
  const QWidget* pMain = FindWindow(kMainTitle);
  ASSERT_NE(pMain, nullptr);
  // The frame's corner at the place, the client area of the size, unless
  // the font makes the window's least size larger.
  const QRect placed(pMain->pos(), pMain->size());
  EXPECT_EQ((std::array<int, 4>{placed.x(), placed.y(), placed.width(), placed.height()}),
            (std::array<int, 4>{40, 50, std::max(1100, pMain->minimumWidth()), std::max(800, pMain->minimumHeight())}));
}

}  // namespace
