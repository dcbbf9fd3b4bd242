/*
 * Drives real displays, offscreen or on a screen, through the same proxies a shell uses, and
 * checks what comes back: posted messages, window geometry, focus, rendered pictures and
 * lifetimes. The test body runs in the GUI thread; proxy requests to a display go out from a
 * second thread through RunAsShell while the GUI thread serves them, then the test reads the
 * widgets directly. Displays made by the Display fixture are owned by the test and post to a
 * CFakeOwner, which appends to the fixture's m_posted. Those made through CSPDisplayThread live
 * and die in that thread's own bookkeeping, so these tests look them up by handle and wait in the
 * event loop until they are gone. Layout edits count once the proxy that made them has ended, so
 * graphs are created in a later RunAsShell call than their cells.
 */
#include "display/sp_display.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QDragEnterEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QSplitter>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "display/graph_container.h"
#include "display/hosted_dialog.h"
#include "display/sp_graph.h"
#include "display/sp_tool_bar.h"
#include "display_items/control_requests.h"
#include "display_items/display_proxy.h"
#include "display_items/graph_proxy.h"
#include "graph/function_params.h"
#include "graph/graph_settings.h"
#include "graph/wave_data_set.h"
#include "platform/draw/virtual_keys.h"
#include "platform/gdi/metafile_player.h"
#include "platform/joystick/joystick.h"
#include "platform/messages/message_box.h"
#include "platform/ui/event_loop_test_support.h"
#include "platform/ui/graph_surface.h"
#include "platform/ui/widget_picture_test_support.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

namespace sp_display_test {

using platform::RunEventLoopUntil;

// The shell, as far as a display sees it: what was posted.
class CFakeOwner final : public IDisplayOwner {
 public:
  // One message as the fake shell received it, reduced to plain numbers so that a test can compare
  // sender, code and parameter directly.
  struct SPosted {
    const void* m_pSender;
    uint32_t m_nCode;
    int64_t m_nNumber;  // the parameter, or the payload's number
  };
  // Holds the list by reference and doesn't own it, so the vector has to outlive every post made
  // through this owner.
  explicit CFakeOwner(std::vector<SPosted>& posted) : m_posted(posted) {}
  void Post(const void* pSender, uint32_t code, uintptr_t param) override {
    m_posted.push_back({pSender, code, static_cast<int64_t>(param)});
  }
  void Post(const void* pSender, uint32_t code, shell_msg::Payload payload) override {
    // Stays -1 for a payload that is neither a key nor a wheel event, which a test would notice
    // when it compares the number.
    int64_t nNumber = -1;
    if (auto* pKey = std::get_if<shell_msg::SKey>(&payload)) nNumber = pKey->Number();
    if (auto* pWheel = std::get_if<shell_msg::SWheel>(&payload)) nNumber = pWheel->Number();
    m_posted.push_back({pSender, code, nNumber});
  }
  void PostDroppedFiles(const std::vector<std::wstring>& paths, const CItem* pSender) override {
    // One entry for the whole drop, however many files it holds; the number is the count of paths,
    // and the paths themselves are not kept.
    m_posted.push_back({pSender, shell_msg::kDropFile, static_cast<int64_t>(paths.size())});
  }
  void PostLogLine(std::wstring) override {}

 private:
  std::vector<SPosted>& m_posted;
};

// The variable's own address serves as a unique non-null value. It points to no real CItem, so it
// may be compared and passed on but not dereferenced.
const CItem* const kSender = reinterpret_cast<const CItem*>(&kSender);  // stands for the DISPLAY item

// Serves the GUI loop for the whole time, even when nothing is pending; use it where there is no
// condition to wait for, and RunEventLoopUntil where there is one.
void ProcessEventsFor(std::chrono::milliseconds time) {
  // The steady clock keeps the wait right when the system time is changed meanwhile.
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the work in a thread of its own, as a shell would, while the GUI
// thread serves the display.
void RunAsShell(const std::function<void()>& work, platform::SCallSite where = platform::SCallSite::Here()) {
  // The GUI thread has to keep serving here: a proxy call waits for the display's answer, and the
  // display answers in the thread that runs the test.
  platform::RunInServedThread(work, where);
}

// Makes plain command words in the order given, as the menu and position requests take them.
std::vector<CommandWord> Words(std::initializer_list<const wchar_t*> texts) {
  std::vector<CommandWord> words;
  for (const wchar_t* text : texts) words.push_back(CommandWord{CommandWord::kPlain, text});
  return words;
}

// Asks with SSync, which the display's handler answers by doing nothing, so the question changes
// no state. False means that no answer came within 200 ms, which the tests take as the window
// being gone.
bool Exists(platform::WindowHandle hWnd) {
  platform::TypedRequest<display_req::Request> sync{display_req::SSync{}};
  return platform::SendRequest(hWnd, sync, std::chrono::milliseconds(200));
}

// Base for tests on a display the test itself owns. Make gives a display with a fake shell,
// SetCells and NewGraph fill it the way a shell would, and what the display reports ends up in
// m_posted.
class Display : public testing::Test {
 protected:
  // A derived fixture that overrides this has to call it too, as ShownAlone does.
  void SetUp() override { platform::InitWindowMessages(); }
  // A display of that kind and flags, owned by the fake shell.
  std::unique_ptr<CSPDisplay> Make(uint32_t kind = 0, uint32_t flags = 0, bool bShown = true) {
    // Made directly rather than through CSPDisplayThread, so the display goes when the test's
    // unique_ptr does and no event loop is needed to end it.
    auto pDisplay = std::make_unique<CSPDisplay>();
    SDisplayCreation creation;
    creation.m_strCaption = L"Test";
    creation.m_nKind = kind;
    creation.m_nFlags = flags;
    creation.m_pSender = kSender;
    pDisplay->Create(creation, nullptr);
    // The owner is put in after Create, so m_posted starts with what happens from here on and
    // nothing posted during creation reaches it.
    pDisplay->OwnerLink()->m_pOwner = std::make_unique<CFakeOwner>(m_posted);
    // Several tests compare with this size as the one the frame has when nothing has resized it.
    pDisplay->Frame()->resize(400, 300);
    if (bShown) pDisplay->Frame()->show();
    return pDisplay;
  }
  // Cells in the layout through a shell's proxy: row ends and kinds.
  void SetCells(CSPDisplay& display, std::vector<std::pair<double, uint8_t>> cells, int32_t side = 16) {
    // The cells are written after ModifyLayout has returned and no commit is called, so the change
    // takes effect when the proxy ends with the lambda. A graph for a new cell therefore needs a
    // later call.
    RunAsShell([&] {
      CDisplayProxy proxy(display.GetHandle());
      SDisplayLayout* pLayout = proxy.ModifyLayout();
      // Leaves the lambda only; the calling test goes on and fails at its next expectation.
      ASSERT_NE(pLayout, nullptr);
      pLayout->m_nCellCount = static_cast<int32_t>(cells.size());
      for (size_t i = 0; i < cells.size(); ++i) {
        // A row end is a share of the whole height, so {0.5, 1.0} gives two equal rows. There is
        // no bounds check: pass no more cells than m_cells holds.
        pLayout->m_cells[i].m_dRowEnd = cells[i].first;
        pLayout->m_cells[i].m_nKind = cells[i].second;
        pLayout->m_cells[i].m_dPaneSplit = 0.5;
      }
      // Where the dialog goes: 0 above the graphs, 16 below, 32 left and 64 right, as the
      // DialogBeside cases show. The default puts it below.
      pLayout->m_nDialogSide = side;
    });
  }
  // Returns 0 when the display refuses the position. The cell has to be in the layout already, so
  // call SetCells first.
  platform::WindowHandle NewGraph(CSPDisplay& display, int32_t cell, int32_t pane) {
    platform::WindowHandle hGraph = 0;
    RunAsShell([&] { hGraph = CDisplayProxy(display.GetHandle()).NewGraph(1, 0, cell, pane, 0, kSender); });
    return hGraph;
  }
  void Key(QWidget* pTarget, int key, Qt::KeyboardModifiers mods) {
    // sendEvent delivers at once, without the event queue, so whatever the key makes the display
    // post is in m_posted on return. No release follows the press.
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(pTarget, &press);
  }

  // A fixture member, so it is still there when the test's local display and the fake owner that
  // refers to it are destroyed.
  std::vector<CFakeOwner::SPosted> m_posted;
};

// With handle 0 every call gives its empty result: null for pointers, false or 0 for the rest.
// That is why the calls can be made straight from the test thread: there is no window whose answer
// they would wait for.
TEST(DisplayProxy, AProxyForNoWindowSendsNothing) {
  CDisplayProxy proxy(0);
  EXPECT_EQ(proxy.GetLayout(), nullptr);
  EXPECT_EQ(proxy.ModifyLayout(), nullptr);
  EXPECT_EQ(proxy.GetAppearance(), nullptr);
  EXPECT_FALSE(proxy.CommitEdits(true));
  EXPECT_EQ(proxy.NewGraph(1, 0, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(proxy.ActivateGraph(), 0u);
  EXPECT_EQ(proxy.CreateToolBar(1, L"t", std::vector<int32_t>{4001}), 0);
  EXPECT_EQ(proxy.SetDialogPane(true, 3), 0);
  std::array<int32_t, 4> rect{1, 2, 3, 4};
  EXPECT_FALSE(proxy.Placement(rect, false));
}

TEST_F(Display, KeysWheelAndHelpReachTheOwnerWithTheItemAsSender) {
  auto pDisplay = Make();
  Key(pDisplay->Frame(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  Key(pDisplay->Frame(), Qt::Key_Shift, Qt::ShiftModifier);  // Shift alone reports nothing
  Key(pDisplay->Frame(), Qt::Key_F1, Qt::NoModifier);
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(pDisplay->Frame(), &wheel);
  // Four events give three posts, as Shift alone is dropped. The assertion also guards the
  // indexing below.
  ASSERT_EQ(m_posted.size(), 3u);
  EXPECT_EQ(m_posted[0].m_pSender, kSender);
  EXPECT_EQ(m_posted[0].m_nCode, shell_msg::kKey);
  // The low word is the key, 0x41 for A; the 3 above it is Ctrl and Shift together, so 0x30000 +
  // 0x41.
  EXPECT_EQ(m_posted[0].m_nNumber, 0x30041);
  // F1's virtual key code is 112 (0x70), with no modifier bits above it.
  EXPECT_EQ(m_posted[1].m_nNumber, 112);
  EXPECT_EQ(m_posted[2].m_nCode, shell_msg::kWheel);
  // The high word is the wheel step: -120 is 0xFF88 in 16 bits. The low word 8 is MK_CONTROL. The
  // cast makes the number negative, as the signed posted value is.
  EXPECT_EQ(m_posted[2].m_nNumber, static_cast<int32_t>(0xFF880008));
}

// With an owner, closing is a question to the shell: the frame refuses the close, stays visible
// and the display is not closing until the shell ends its item. AShellThatEndsHearsNothingMore
// covers the case without an owner.
TEST_F(Display, CloseWithAnOwnerOnlyTellsIt) {
  auto pDisplay = Make();
  pDisplay->Frame()->close();
  ASSERT_EQ(m_posted.size(), 1u);
  EXPECT_EQ(m_posted[0].m_nCode, shell_msg::kClose);
  EXPECT_EQ(m_posted[0].m_pSender, kSender);
  EXPECT_TRUE(pDisplay->Frame()->isVisible());
  EXPECT_FALSE(pDisplay->IsClosing());
}

TEST_F(Display, ToolbarClicksReportCommandsAndChecks) {
  auto pDisplay = Make();
  RunAsShell([&] {
    CDisplayProxy proxy(pDisplay->GetHandle());
    // The call succeeds with 0 and 5000 in the list beside the two buttons that are used below.
    EXPECT_EQ(proxy.CreateToolBar(1, L"transport", std::vector<int32_t>{4001, 0, 4002, 5000}), 1);
    EXPECT_EQ(proxy.CreateToolBar(2, L"again", std::vector<int32_t>{4001}), 0);  // 4001 is taken
    // Nothing in this list makes a button, so no toolbar comes of it. Number 2 stays free after
    // both refusals, and the next call can use it.
    EXPECT_EQ(proxy.CreateToolBar(2, L"empty", std::vector<int32_t>{0, 17}), 0);
    EXPECT_EQ(proxy.CreateToolBar(2, L"zoom", std::vector<int32_t>{4040, 4047}), 1);
    // After this call 4002 reports check and uncheck instead of a plain command, and it starts
    // unchecked: the first click below checks it.
    EXPECT_EQ(proxy.SetToolBarButton(4002, -1, -1, 1), 1);
    // No toolbar holds 4003, so there is nothing to change and the answer is 0.
    EXPECT_EQ(proxy.SetToolBarButton(4003, 1, -1, -1), 0);
  });
  // A toolbar's name in the request becomes its object name, by which it is found here.
  auto* pToolBar = pDisplay->Frame()->findChild<CSPToolBar*>(QStringLiteral("transport"));
  ASSERT_NE(pToolBar, nullptr);
  EXPECT_EQ(pToolBar->FindButton(4001)->toolTip(), QStringLiteral("play from cursor"));
  pToolBar->FindButton(4001)->trigger();
  pToolBar->FindButton(4002)->trigger();
  pToolBar->FindButton(4002)->trigger();
  // One click on 4001 gives one command; two clicks on 4002 give a check and then an uncheck, both
  // carrying the button's number.
  ASSERT_EQ(m_posted.size(), 3u);
  EXPECT_EQ(m_posted[0].m_nCode, shell_msg::kToolCommand);
  EXPECT_EQ(m_posted[0].m_nNumber, 4001);
  EXPECT_EQ(m_posted[1].m_nCode, shell_msg::kToolCheck);
  EXPECT_EQ(m_posted[2].m_nCode, shell_msg::kToolUncheck);
  EXPECT_EQ(m_posted[2].m_nNumber, 4002);
  // The second toolbar sits right of the first, on the top line.
  auto* pZoom = pDisplay->Frame()->findChild<CSPToolBar*>(QStringLiteral("zoom"));
  ASSERT_NE(pZoom, nullptr);
  EXPECT_EQ(pDisplay->Frame()->toolBarArea(pZoom), Qt::TopToolBarArea);
  // No break before the second bar means that it shares the line with the first.
  EXPECT_FALSE(pDisplay->Frame()->toolBarBreak(pZoom));
}

TEST_F(Display, MenuBarItemsReportPopupTimesHundredPlusItem) {
  auto pDisplay = Make();
  RunAsShell([&] {
    CDisplayProxy proxy(pDisplay->GetHandle());
    // The word with > opens a submenu and < closes it. Neither takes an item number, so in, out
    // and Reset are 0, 1 and 2.
    proxy.BuildMenu(CommandWord{CommandWord::kPlain, L"View"}, Words({L">Zoom", L"in", L"out", L"<", L"Reset"}));
    // The * makes a separator, which takes no number either: in this second popup Undo is 100 and
    // Redo 101.
    proxy.BuildMenu(CommandWord{CommandWord::kPlain, L"Edit"}, Words({L"Undo", L"*", L"Redo"}));
    const std::vector<OptionEntry> disable{OptionEntry{L'D', L""}};
    // Addresses the item by the same number it would report, here Redo.
    proxy.SetMenuItemStates(Words({L"101"}), disable);
  });
  QList<QAction*> popups = pDisplay->Frame()->menuBar()->actions();
  ASSERT_EQ(popups.size(), 2);
  QList<QAction*> view = popups[0]->menu()->actions();
  // Zoom and Reset: the submenu's own entries are not counted on this level.
  ASSERT_EQ(view.size(), 2);
  ASSERT_NE(view[0]->menu(), nullptr);
  EXPECT_EQ(view[0]->text(), QStringLiteral("Zoom"));
  view[0]->menu()->actions()[1]->trigger();  // out
  view[1]->trigger();                        // Reset
  QList<QAction*> edit = popups[1]->menu()->actions();
  ASSERT_EQ(edit.size(), 3);
  edit[0]->trigger();
  EXPECT_TRUE(edit[1]->isSeparator());
  EXPECT_FALSE(edit[2]->isEnabled());
  ASSERT_EQ(m_posted.size(), 3u);
  EXPECT_EQ(m_posted[0].m_nCode, shell_msg::kMenuCommand);
  // Out is item 1 of popup 0, so 0 * 100 + 1. Reset follows as 2, although it stands outside the
  // submenu, and Undo is 1 * 100 + 0.
  EXPECT_EQ(m_posted[0].m_nNumber, 1);
  EXPECT_EQ(m_posted[1].m_nNumber, 2);
  EXPECT_EQ(m_posted[2].m_nNumber, 100);
  // The actions fetched above belong to the menu bar that goes here, so they must not be used
  // after this call.
  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).RemoveMenu(); });
  EXPECT_EQ(pDisplay->Frame()->menuWidget(), nullptr);
}

TEST_F(Display, GraphsGoIntoFreeCellPositionsOnly) {
  auto pDisplay = Make();
  // The third cell has kind 2, which is neither one graph nor two panes, so it offers no position
  // at all although it counts as a cell.
  SetCells(*pDisplay, {{0.5, SGraphCell::kOneGraph}, {1.0, SGraphCell::kTwoPanes}, {1.0, 2}});
  const platform::WindowHandle hTop = NewGraph(*pDisplay, 0, 0);
  const platform::WindowHandle hRight = NewGraph(*pDisplay, 1, 1);
  EXPECT_NE(hTop, 0u);
  EXPECT_NE(hRight, 0u);
  EXPECT_EQ(NewGraph(*pDisplay, 0, 0), 0u);  // taken
  EXPECT_EQ(NewGraph(*pDisplay, 1, 2), 0u);  // no third pane
  EXPECT_EQ(NewGraph(*pDisplay, 2, 0), 0u);  // a cell of no known kind
  EXPECT_EQ(NewGraph(*pDisplay, 3, 0), 0u);  // beyond the cells
  // The surface's object name is "graph" followed by the cell and the pane, both counted from 0.
  EXPECT_EQ(pDisplay->GetCellGraph(0, 0)->GetSurface()->objectName(), QStringLiteral("graph00"));
  EXPECT_EQ(pDisplay->GetCellGraph(1, 1)->GetSurface()->objectName(), QStringLiteral("graph11"));
  EXPECT_EQ(pDisplay->GetCellGraph(1, 1)->Data().GetInputCount(), 2);  // X and Y0

  platform::WindowHandle hActive = 0;
  RunAsShell([&] {
    CDisplayProxy proxy(pDisplay->GetHandle());
    hActive = proxy.ActivateGraph(hRight);
    // Removing the graph frees its position at once; the test creates another there below. The
    // pointer GetCellGraph gave for it is no longer valid from here.
    proxy.RemoveGraph(hTop);
  });
  EXPECT_EQ(hActive, hRight);
  EXPECT_EQ(pDisplay->GetCellGraph(0, 0), nullptr);
  EXPECT_EQ(NewGraph(*pDisplay, 0, 0) != 0, true);  // free again
}

TEST_F(Display, AnAppearanceCommitReachesTheGraphsThereAreNow) {
  auto pDisplay = Make();
  SetCells(*pDisplay, {{1.0, SGraphCell::kOneGraph}});
  NewGraph(*pDisplay, 0, 0);
  // The colour is changed without SetModified, so it stays in the display's shared copy of the
  // appearance and the graph keeps its old background.
  RunAsShell([&] {
    CDisplayProxy proxy(pDisplay->GetHandle());
    proxy.GetAppearance()->m_frameBack.screen = platform::Rgb(1, 2, 3);
  });
  // Fetches the graph and its settings anew on each call, so it sees what the last commit left
  // rather than an earlier state.
  const auto frameBack = [&] { return pDisplay->GetCellGraph(0, 0)->GetCurrentSettings()->m_appearance.m_frameBack; };
  EXPECT_NE(frameBack().screen, platform::Rgb(1, 2, 3));
  RunAsShell([&] {
    CDisplayProxy proxy(pDisplay->GetHandle());
    EXPECT_EQ(proxy.GetAppearance()->m_frameBack.screen, platform::Rgb(1, 2, 3));  // kept from before
    // Marks the copy as changed, so this proxy's end commits it. What is committed is the edit the
    // earlier proxy left there.
    proxy.SetModified();
  });
  EXPECT_EQ(frameBack().screen, platform::Rgb(1, 2, 3));
}

// Rows at 1/3, 2/3 and 1, the middle one of two panes at 1/4: each split
// keeps its share when the display is resized.
TEST_F(Display, SplittersKeepTheirProportionsOnResize) {
  auto pDisplay = Make();
  SetCells(*pDisplay, {{1.0 / 3, SGraphCell::kOneGraph}, {2.0 / 3, SGraphCell::kTwoPanes}, {1.0, SGraphCell::kOneGraph}});
  RunAsShell([&] {
    CDisplayProxy proxy(pDisplay->GetHandle());
    // SetCells has put every pane split at 0.5, so this has to come after it.
    proxy.ModifyLayout()->m_cells[1].m_dPaneSplit = 0.25;
  });
  for (auto [cell, pane] : {std::pair{0, 0}, {1, 0}, {1, 1}, {2, 0}}) NewGraph(*pDisplay, cell, pane);
  for (QSize size : {QSize(400, 305), QSize(800, 605)}) {
    // Resizes the container itself, so that the rows and panes can be computed from a known size,
    // without the frame's share.
    pDisplay->Container()->resize(size);
    QCoreApplication::processEvents();
    auto height = [&](int cell, int pane) { return pDisplay->GetCellGraph(cell, pane)->GetSurface()->height(); };
    auto width = [&](int cell, int pane) { return pDisplay->GetCellGraph(cell, pane)->GetSurface()->width(); };
    // Each bar between rows is 5 pixels. For a height of 305 that leaves 295, about 98 a row; for
    // 605 it leaves 595, about 198. The tolerance of 2 takes up the rounding.
    const int nRows = size.height() - 2 * 5;  // two bars
    EXPECT_NEAR(height(0, 0), nRows / 3, 2) << size.height();
    EXPECT_NEAR(height(1, 0), nRows / 3, 2);
    EXPECT_NEAR(height(2, 0), nRows / 3, 2);
    // At a width of 400 the left pane gets 100 and the right one 400 - 5 - 100 = 295; at 800 they
    // get 200 and 595. The share is taken of the full width, before the bar.
    EXPECT_EQ(width(1, 0), static_cast<int>(0.25 * size.width()));
    EXPECT_EQ(width(1, 0) + width(1, 1) + 5, size.width());
    EXPECT_EQ(width(0, 0), size.width());
  }
}

// One side of the graphs on which the dialog can stand, with what the splitter should look like
// for it.
struct SDialogPlacement {
  const char* m_pszName;
  int32_t m_nSide;
  bool m_bRows;          // the dialog above or below the graphs
  bool m_bDialogFirst;   // above or left
};
// GoogleTest calls this to print the parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const SDialogPlacement& c, std::ostream* os) { *os << c.m_pszName; }

class DialogBeside : public Display, public testing::WithParamInterface<SDialogPlacement> {};

TEST_P(DialogBeside, TheDialogKeepsItsSizeAndTheGraphsTakeTheRest) {
  const SDialogPlacement& c = GetParam();
  auto pDisplay = Make();
  SetCells(*pDisplay, {{1.0, SGraphCell::kOneGraph}}, c.m_nSide);
  NewGraph(*pDisplay, 0, 0);
  // Mode 3 shows the dialog enabled. Mode 2 shows it disabled and mode 1 hides it, as other tests
  // use them.
  RunAsShell([&] { EXPECT_EQ(CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 3), 1); });
  QCoreApplication::processEvents();
  QWidget* pDialog = pDisplay->Dialog()->Widget();
  QWidget* pCentral = pDisplay->Frame()->centralWidget();
  // With graphs and a dialog side by side the central widget is a splitter holding both; alone,
  // each of them is the central widget itself.
  auto* pSplitter = qobject_cast<QSplitter*>(pCentral);
  ASSERT_NE(pSplitter, nullptr);
  EXPECT_TRUE(pDialog->isVisible());
  EXPECT_TRUE(pDialog->isEnabled());
  const int nTotal = c.m_bRows ? pCentral->height() : pCentral->width();
  const int nDialog = c.m_bRows ? pDialog->height() : pDialog->width();
  const int nGraphs = c.m_bRows ? pDisplay->Container()->height() : pDisplay->Container()->width();
  EXPECT_EQ(nDialog, 200);
  // The dialog keeps its 200 pixels and the bar takes 5. Of a client width of 400 the graphs get
  // 195, of a height of 300 they get 95.
  EXPECT_EQ(nGraphs, nTotal - 200 - 5);
  EXPECT_EQ(pSplitter->indexOf(pDialog), c.m_bDialogFirst ? 0 : 1);
  // Kept by value, because the splitter is replaced as central widget below and pCentral must not
  // be read after that.
  const QSize client = pCentral->size();

  // Hidden, the graphs take the whole client area again.
  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 1); });
  EXPECT_EQ(pDisplay->Frame()->centralWidget(), pDisplay->Container());
  EXPECT_TRUE(pDisplay->Container()->isVisible());
  EXPECT_EQ(pDisplay->Container()->size(), client);
  // The dialog widget outlives the splitter it stood in: hiding takes it off the screen but
  // doesn't destroy it.
  EXPECT_FALSE(pDialog->isVisible());
}

// The last argument turns each case's name into the suffix of its test, so names have to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Sides, DialogBeside,
                         testing::Values(SDialogPlacement{"above", 0, true, true},
                                         SDialogPlacement{"below", 16, true, false},
                                         SDialogPlacement{"left", 32, false, true},
                                         SDialogPlacement{"right", 64, false, false}),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(Display, ADialogDisplayShowsItsDialogAlone) {
  // A display of kind 1 needs no cells: its dialog becomes the central widget, with no splitter
  // round it.
  auto pDisplay = Make(1);
  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 3); });
  EXPECT_EQ(pDisplay->Frame()->centralWidget(), pDisplay->Dialog()->Widget());
  EXPECT_EQ(pDisplay->Dialog()->Widget()->objectName(), QStringLiteral("defaultCaption"));
}

// A display showing its dialog alone takes the size each new layout of the
// dialog asks for; one with graphs keeps its own.
struct SDialogFit {
  const char* m_pszName;
  uint32_t m_nKind;
  bool m_bGraphs;
  bool m_bFits;
};
void PrintTo(const SDialogFit& c, std::ostream* os) { *os << c.m_pszName; }

// Reports sizes to the display as its dialog would after laying itself out, without needing a
// dialog with real controls.
class DialogFit : public Display, public testing::WithParamInterface<SDialogFit> {
 protected:
  void Report(CSPDisplay& display, QSize size) {
    display.OnDialogResized(size);
    // Lets resizing work that waits in the event queue finish before the caller reads any sizes.
    QCoreApplication::processEvents();
  }
  void ShowDialog(CSPDisplay& display) {
    RunAsShell([&] { CDisplayProxy(display.GetHandle()).SetDialogPane(true, 3); });
  }
};

TEST_P(DialogFit, TheFrameFollowsTheDialogOnlyWithoutGraphs) {
  const SDialogFit& c = GetParam();
  auto pDisplay = Make(c.m_nKind);
  if (c.m_bGraphs) {
    // Cells in the layout are what makes the difference: the same kind 0 follows its dialog as
    // long as it has none.
    SetCells(*pDisplay, {{1.0, SGraphCell::kOneGraph}});
    NewGraph(*pDisplay, 0, 0);
  }
  ShowDialog(*pDisplay);
  QMainWindow* pFrame = pDisplay->Frame();
  // Two sizes in turn show that the frame follows every new layout, and not just the first one.
  for (const QSize size : {QSize(260, 140), QSize(330, 190)}) {
    Report(*pDisplay, size);
    EXPECT_EQ(pFrame->size(), c.m_bFits ? size : QSize(400, 300)) << size.width();
    if (c.m_bFits) {
      EXPECT_EQ(pDisplay->Dialog()->Widget()->size(), size);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialogFit,
                         testing::Values(SDialogFit{"dialog", 1, false, true},
                                         SDialogFit{"captionless", 2, false, true},
                                         SDialogFit{"noCells", 0, false, true},
                                         SDialogFit{"graphs", 0, true, false}),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

// The size the dialog has already does nothing: a frame the user sized
// keeps its size, and so does a fresh display for the empty dialog's size.
TEST_F(DialogFit, TheSameSizeAgainChangesNothing) {
  auto pDisplay = Make(1);
  ShowDialog(*pDisplay);
  // The empty dialog is 200 by 200 already, so this report is no change and the frame stays at 400
  // by 300.
  Report(*pDisplay, {200, 200});
  EXPECT_EQ(pDisplay->Frame()->size(), QSize(400, 300));
  Report(*pDisplay, {260, 140});
  pDisplay->Frame()->resize(500, 350);
  // The same size as the last report, though the frame has been resized since. The display
  // compares with what the dialog asked for last, not with the frame, so the user's 500 by 350
  // stays.
  Report(*pDisplay, {260, 140});
  EXPECT_EQ(pDisplay->Frame()->size(), QSize(500, 350));
}

// A dialog larger than the screen gets a frame of the screen's free area.
TEST_F(DialogFit, TheFrameStaysWithinTheScreen) {
  auto pDisplay = Make(1);
  ShowDialog(*pDisplay);
  const QSize screen = pDisplay->Frame()->screen()->availableGeometry().size();
  // Larger than the free area in both directions, so both are cut to the screen's.
  Report(*pDisplay, screen + QSize(300, 200));
  EXPECT_EQ(pDisplay->Frame()->size(), screen);
  // A later smaller size is taken in full: being cut to the screen once doesn't hold the frame
  // there.
  Report(*pDisplay, {260, 140});
  EXPECT_EQ(pDisplay->Frame()->size(), QSize(260, 140));
}

TEST_F(DialogFit, AMaximisedFrameKeepsItsSize) {
  auto pDisplay = Make(1);
  ShowDialog(*pDisplay);
  pDisplay->Frame()->showMaximized();
  QCoreApplication::processEvents();
  const QSize maximised = pDisplay->Frame()->size();
  // A size the frame would otherwise take; while maximised it must neither shrink nor leave the
  // maximised state.
  Report(*pDisplay, {260, 140});
  EXPECT_TRUE(pDisplay->Frame()->isMaximized());
  EXPECT_EQ(pDisplay->Frame()->size(), maximised);
}

// Each toolbar's height is added to both sides of the client area.
TEST_F(DialogFit, ToolbarsAddTheirHeightToBothSides) {
  auto pDisplay = Make(1);
  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).CreateToolBar(1, L"transport", std::vector<int32_t>{4001}); });
  ShowDialog(*pDisplay);
  auto* pToolBar = pDisplay->Frame()->findChild<CSPToolBar*>(QStringLiteral("transport"));
  ASSERT_NE(pToolBar, nullptr);
  // The height depends on the style, so it is read here and not written as a number.
  const int nBar = pToolBar->sizeHint().height();
  ASSERT_GT(nBar, 0);
  Report(*pDisplay, {260, 140});
  // For a bar 30 high, a dialog of 260 by 140 gives a frame of 290 by 170. The bar uses up the
  // added height, while the added width goes to the dialog, which becomes 290 by 140.
  EXPECT_EQ(pDisplay->Frame()->size(), QSize(260 + nBar, 140 + nBar));
  EXPECT_EQ(pDisplay->Dialog()->Widget()->size(), QSize(260 + nBar, 140));
}

// A macro that places the display after its dialog was laid out has the
// last word.
TEST_F(DialogFit, APlacementAfterTheLayoutWins) {
  auto pDisplay = Make(1);
  ShowDialog(*pDisplay);
  Report(*pDisplay, {260, 140});
  // Called directly and not through Report, so the test itself runs no events between the layout
  // and the placement. If the fit is still waiting then, it must not undo the placement when it
  // runs.
  pDisplay->OnDialogResized({300, 170});
  RunAsShell([&] {
    // Left, top, width and height, in that order; the checks below read it the same way.
    std::array<int32_t, 4> rect{30, 40, 500, 350};
    CDisplayProxy(pDisplay->GetHandle()).Placement(rect, true);
  });
  QCoreApplication::processEvents();
  // The frame's corner at the place, the client area of the size.
  EXPECT_EQ(pDisplay->Frame()->pos(), QPoint(30, 40));
  EXPECT_EQ(pDisplay->Frame()->size(), QSize(500, 350));
}

// A dialog that remembers what its display told it last about being shown
// alone.
class CShownAloneRecorder final : public IHostedDialog {
 public:
  // Empty until the display has said something, so that never being told differs from being told
  // false.
  std::optional<bool> m_bAlone;
  // This and the calls below go to an ordinary placeholder, so the display meets the usual empty
  // dialog and only SetShownAlone is recorded.
  QWidget* Widget() override { return m_placeholder.Widget(); }
  QSize WantedSize() const override { return m_placeholder.WantedSize(); }
  bool HasWindow() const override { return m_placeholder.HasWindow(); }
  bool OnDialogRequest(platform::WindowRequest& request) override { return m_placeholder.OnDialogRequest(request); }
  void SetRequester(CShell*) override {}
  void SetShownAlone(bool bAlone) override { m_bAlone = bAlone; }

 private:
  CPlaceholderDialog m_placeholder;
};

class ShownAlone : public Display {
 protected:
  void SetUp() override {
    Display::SetUp();
    // The factory is shared by all displays, so it is set before a test makes one and taken back
    // in TearDown; left in place, it would give later tests the recorder too.
    SetHostedDialogFactory([](IDialogHost&) -> std::unique_ptr<IHostedDialog> {
      return std::make_unique<CShownAloneRecorder>();
    });
  }
  void TearDown() override { SetHostedDialogFactory(nullptr); }
  // Empty both when the display has another dialog or none and when the recorder was not told yet.
  // An empty optional equals neither true nor false, so either case fails the comparisons below.
  static std::optional<bool> Told(CSPDisplay& display) {
    auto* pDialog = dynamic_cast<CShownAloneRecorder*>(display.Dialog());
    return pDialog ? pDialog->m_bAlone : std::nullopt;
  }
};

// The display tells its dialog whether it shows it alone (the dialog keeps
// room round its controls only then), also when cells come later.
TEST_F(ShownAlone, TheDisplayTellsItsDialogWhetherItStandsAlone) {
  struct SCase {
    const char* m_pszWhat;
    uint32_t m_nKind, m_nFlags;
    bool m_bGraphs;
    bool m_bAlone;
  };
  const SCase cases[] = {
      {"dialog", 1, 0, false, true},
      {"captionless", 2, 0, false, true},
      {"no cells", 0, 0, false, true},
      {"beside graphs", 0, 0, true, false},
      {"docked beside graphs", 0, kPaneDocked, true, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.m_pszWhat);
    // A new display for each case, so that nothing told for one layout can pass for the next.
    auto pDisplay = Make(c.m_nKind, c.m_nFlags);
    if (c.m_bGraphs) {
      SetCells(*pDisplay, {{1.0, SGraphCell::kOneGraph}});
      NewGraph(*pDisplay, 0, 0);
    }
    RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 3); });
    EXPECT_EQ(Told(*pDisplay), c.m_bAlone);
  }
  auto pDisplay = Make(0);
  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 3); });
  // The dialog is up first and the cells come afterwards. A cell in the layout is enough to end
  // its standing alone; no graph is made in it.
  SetCells(*pDisplay, {{1.0, SGraphCell::kOneGraph}});
  EXPECT_EQ(Told(*pDisplay), false);
}

TEST_F(Display, ADockableDialogGoesIntoTheDockWidget) {
  // With these flags the dialog goes into a dock widget rather than a splitter, so the container
  // stays the central widget, as the last check shows.
  auto pDisplay = Make(0, 2 | 64);
  SetCells(*pDisplay, {{1.0, SGraphCell::kOneGraph}}, 64);
  NewGraph(*pDisplay, 0, 0);
  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 2); });
  auto* pDock = pDisplay->Frame()->findChild<QDockWidget*>(QStringLiteral("docked dialog"));
  ASSERT_NE(pDock, nullptr);
  EXPECT_EQ(pDock->windowTitle(), QStringLiteral("docked dialog"));
  EXPECT_EQ(pDock->widget(), pDisplay->Dialog()->Widget());
  // The dock area follows the layout's dialog side: 64 is right here as it is in the splitter.
  EXPECT_EQ(pDisplay->Frame()->dockWidgetArea(pDock), Qt::RightDockWidgetArea);
  EXPECT_FALSE(pDisplay->Dialog()->Widget()->isEnabled());  // mode 2: shown, disabled
  EXPECT_EQ(pDisplay->Frame()->centralWidget(), pDisplay->Container());
}

TEST_F(Display, ACaptionlessDisplayKeepsNoCaption) {
  auto pDisplay = Make(2);
  // Neither this caption nor the "Test" given at creation may show on a display of kind 2.
  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetCaption(L"Title"); });
  EXPECT_TRUE(pDisplay->Frame()->windowTitle().isEmpty());
  EXPECT_TRUE(pDisplay->Frame()->acceptDrops());  // any kind but 0 takes files
  auto pGraphs = Make(0);
  EXPECT_FALSE(pGraphs->Frame()->acceptDrops());  // kind 0 takes no files
}

TEST_F(Display, PositionWordsFallBackToTheCurrentPlace) {
  auto pDisplay = Make();
  // The current place that the words below fall back to, value by value.
  pDisplay->Frame()->setGeometry(50, 60, 300, 200);
  std::array<int32_t, 4> rect{};
  RunAsShell([&] {
    CDisplayProxy proxy(pDisplay->GetHandle());
    // The position 10, 10 is taken, but 5 by 5 is not accepted as a size, so width and height stay
    // at 300 and 200.
    proxy.SetPositionFromArgs(Words({L"10", L"10", L"5", L"5"}));
    proxy.Placement(rect, false);
  });
  EXPECT_EQ(rect, (std::array<int32_t, 4>{10, 10, 300, 200}));
  RunAsShell([&] {
    CDisplayProxy proxy(pDisplay->GetHandle());
    // "x" is no number, so the left edge stays at 10 from the call before. The top becomes 20, the
    // width 320, and the missing fourth word leaves the height at 200.
    proxy.SetPositionFromArgs(Words({L"x", L"20", L"320"}));
    proxy.Placement(rect, false);
  });
  EXPECT_EQ(rect, (std::array<int32_t, 4>{10, 20, 320, 200}));
}

// A placement reads back as it was set, also at the screen's corner where
// the window system keeps the frame on the screen.
TEST_F(Display, APlacementReadsBackAsSet) {
  auto pDisplay = Make();
  for (const std::array<int32_t, 4>& placed :
       {std::array<int32_t, 4>{0, 0, 600, 500}, {10, 20, 600, 500}, {1, 1, 320, 240}}) {
    // Placement takes its array by reference for both directions, true to set and false to read.
    // The separate zeroed array shows that the values really come from the display.
    std::array<int32_t, 4> rect = placed, read{};
    RunAsShell([&] {
      CDisplayProxy proxy(pDisplay->GetHandle());
      proxy.Placement(rect, true);
      proxy.Placement(read, false);
    });
    EXPECT_EQ(read, placed);
  }
}

// Full screen on and off changes the window's state, not whether it shows.
TEST_F(Display, FullScreenLeavesAHiddenDisplayHidden) {
  // Not shown, so any call that shows the window as a side effect makes the test fail. In Qt
  // showFullScreen would do that, while setting the window state doesn't.
  auto pDisplay = Make(0, 0, false);
  for (bool on : {true, false}) {
    // The temporary proxy ends with this statement, and that puts the changed flag into effect.
    RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).ModifyLayout()->m_bFullScreen = on; });
    EXPECT_FALSE(pDisplay->Frame()->isVisible()) << on;
    EXPECT_EQ(pDisplay->Frame()->windowState().testFlag(Qt::WindowFullScreen), on);
  }
}

// Each display goes back to its own place when it leaves full screen; a
// second display stays as it is while the first is in full screen.
TEST_F(Display, FullScreenIsOneDisplayAtATimeAndEachKeepsItsPlace) {
  auto pFirst = Make();
  auto pSecond = Make();
  pFirst->Frame()->setGeometry(10, 20, 300, 200);
  pSecond->Frame()->setGeometry(400, 20, 250, 150);
  auto setFullScreen = [&](CSPDisplay& display, bool on) {
    RunAsShell([&] {
      CDisplayProxy proxy(display.GetHandle());
      proxy.ModifyLayout()->m_bFullScreen = on;
    });
  };
  setFullScreen(*pFirst, true);
  // Asked for while the first display holds full screen, so it is refused and the second keeps its
  // normal state.
  setFullScreen(*pSecond, true);
  EXPECT_TRUE(pFirst->Frame()->isFullScreen());
  EXPECT_FALSE(pSecond->Frame()->isFullScreen());
  setFullScreen(*pFirst, false);
  // The second display never entered full screen, so leaving it must not move the window to some
  // other stored place.
  setFullScreen(*pSecond, false);
  EXPECT_EQ(pFirst->Frame()->geometry(), QRect(10, 20, 300, 200));
  EXPECT_EQ(pSecond->Frame()->geometry(), QRect(400, 20, 250, 150));
}

TEST_F(Display, DroppedFilesGoToTheOwner) {
  // Kind 1, since a display of kind 0 takes no files.
  auto pDisplay = Make(1);
  auto* pMime = new QMimeData;
  pMime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.wav")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.wav"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, pMime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pDisplay->Frame(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, pMime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pDisplay->Frame(), &drop);
  // The drag events only point to the mime data and don't own it, so it can go no sooner than
  // after the drop.
  delete pMime;
  ASSERT_EQ(m_posted.size(), 1u);
  EXPECT_EQ(m_posted[0].m_nCode, shell_msg::kDropFile);
  // Two files in one drop give one message whose number is the count.
  EXPECT_EQ(m_posted[0].m_nNumber, 2);
  EXPECT_EQ(m_posted[0].m_pSender, kSender);
}

TEST_F(Display, CentringPutsTheDisplayInTheMiddleOfTheScreen) {
  auto pDisplay = Make();
  pDisplay->Frame()->setGeometry(0, 0, 300, 200);
  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).Center(); });
  // The expected screen is the one under the cursor, or the primary one when the cursor is on
  // none.
  QScreen* pScreen = QGuiApplication::screenAt(QCursor::pos());
  if (!pScreen) pScreen = QGuiApplication::primaryScreen();
  ASSERT_NE(pScreen, nullptr);
  // Compared with the frame geometry, so the title bar and borders count as part of what is
  // centred.
  const QPoint offset = pDisplay->Frame()->frameGeometry().center() - pScreen->availableGeometry().center();
  // Halving odd sizes may move each centre by a pixel, so one pixel in each direction is allowed.
  EXPECT_LE(offset.manhattanLength(), 2);
}

// Tab order over the cells: a left pane before its right one, round, empty
// places skipped; Shift+Tab goes back to the last view of the one before.
TEST_F(Display, FocusMovesCellByCellAndRound) {
  auto pDisplay = Make();
  SetCells(*pDisplay, {{0.25, SGraphCell::kOneGraph}, {0.5, SGraphCell::kOneGraph}, {0.75, SGraphCell::kTwoPanes},
                       {1.0, SGraphCell::kOneGraph}});
  // Cell 1 gets no graph: it is the empty place that both directions have to skip.
  for (auto [cell, pane] : {std::pair{0, 0}, {2, 0}, {2, 1}, {3, 0}}) NewGraph(*pDisplay, cell, pane);
  CSPGraphContainerWnd& container = *pDisplay->Container();
  CSPGraph* pFirst = pDisplay->GetCellGraph(0, 0);
  CSPGraph* pLeft = pDisplay->GetCellGraph(2, 0);
  CSPGraph* pRight = pDisplay->GetCellGraph(2, 1);
  CSPGraph* pLast = pDisplay->GetCellGraph(3, 0);
  container.ActivateGraph(pFirst);
  EXPECT_EQ(container.GetActiveGraph(), pFirst);
  // From the graph in cell 0 the order is cell 2 left, cell 2 right, cell 3 and round to cell 0
  // again.
  const std::vector<CSPGraph*> forward{pLeft, pRight, pLast, pFirst};
  for (CSPGraph* pExpected : forward) {
    container.FocusNextGraph(container.GetActiveGraph());
    EXPECT_EQ(container.GetActiveGraph(), pExpected);
    EXPECT_EQ(pExpected->View().GetActiveView(), 0);
  }
  container.FocusPreviousGraph(pFirst);
  EXPECT_EQ(container.GetActiveGraph(), pLast);
  // The step starts from the graph passed in, not from the active one, which is pLast here. Going
  // back from cell 2 passes the empty cell 1 and ends in cell 0.
  container.FocusPreviousGraph(pLeft);
  EXPECT_EQ(container.GetActiveGraph(), pFirst);
  int nActive = 0;
  // A graph without an active view answers -1, so this counts the graphs that have one.
  for (CSPGraph* pGraph : forward) nActive += pGraph->View().GetActiveView() >= 0;
  EXPECT_EQ(nActive, 1);  // the others are deactivated
}

// Tab in a graph's only view goes on to the next graph; Shift+Tab there
// comes back; Tab in the last graph goes round to the first.
TEST_F(Display, TabInTheLastViewMovesTheFocusToTheNextGraph) {
  auto pDisplay = Make();
  SetCells(*pDisplay, {{0.5, SGraphCell::kOneGraph}, {1.0, SGraphCell::kOneGraph}});
  for (int cell : {0, 1}) NewGraph(*pDisplay, cell, 0);
  CSPGraphContainerWnd& container = *pDisplay->Container();
  CSPGraph* pTop = pDisplay->GetCellGraph(0, 0);
  CSPGraph* pBottom = pDisplay->GetCellGraph(1, 0);
  container.ActivateGraph(pTop);
  // Given straight to the graph's view, so the test doesn't depend on which window has the
  // keyboard focus.
  const platform::KeyEvent tab{true, platform::VK_TAB, false, 0};
  const platform::KeyEvent backTab{true, platform::VK_TAB, false, platform::MK_SHIFT};
  // The graph has one view, so Tab has nowhere to go inside it and the focus passes to the
  // container's next graph.
  pTop->View().OnKey(tab);
  EXPECT_EQ(container.GetActiveGraph(), pBottom);
  EXPECT_EQ(pTop->Focus().GetActiveView(), -1);
  EXPECT_EQ(pBottom->Focus().GetActiveView(), 0);
  pBottom->View().OnKey(backTab);
  EXPECT_EQ(container.GetActiveGraph(), pTop);
  EXPECT_EQ(pBottom->Focus().GetActiveView(), -1);
  container.ActivateGraph(pBottom);
  pBottom->View().OnKey(tab);
  EXPECT_EQ(container.GetActiveGraph(), pTop);
}

// Tab and Shift+Tab land on a graph's first or last shown view, never on a
// hidden one; a click in one graph leaves it the only active graph, and
// ACTIVEGRAPH names it.
TEST_F(Display, FocusAndClicksLeaveOneGraphActiveOnAShownView) {
  auto pDisplay = Make();
  SetCells(*pDisplay, {{0.5, SGraphCell::kOneGraph}, {1.0, SGraphCell::kOneGraph}});
  for (int cell : {0, 1}) NewGraph(*pDisplay, cell, 0);
  CSPGraphContainerWnd& container = *pDisplay->Container();
  // Lays the graphs out at once, because the clicks below are aimed at rectangles that come from
  // the layout.
  container.LayOutNow();
  CSPGraph* pTop = pDisplay->GetCellGraph(0, 0);
  CSPGraph* pBottom = pDisplay->GetCellGraph(1, 0);
  // Bits 1 and 2 are set, so the shown views have the indices 1 and 2 and index 0 is hidden. Tab
  // into this graph must give 1, Shift+Tab 2.
  pBottom->GetEditSettings()->m_nViewMask = 0b110;  // views 2 and 3
  pBottom->CommitSettings(true);
  const auto activeGraph = [&] {
    platform::WindowHandle hActive = 0;
    // Without a handle the request only asks which graph is active and changes nothing.
    RunAsShell([&] { hActive = CDisplayProxy(pDisplay->GetHandle()).ActivateGraph(); });
    return hActive;
  };
  // Presses and releases the left button at the rectangle's centre, in the coordinates of the
  // graph's own surface.
  const auto click = [](CSPGraph& graph, const platform::Rect& r) {
    const platform::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    graph.View().OnMouse({platform::MouseEvent::kDown, platform::MouseEvent::kLeft, at, platform::MK_LBUTTON});
    graph.View().OnMouse({platform::MouseEvent::kUp, platform::MouseEvent::kLeft, at, 0});
  };
  const platform::KeyEvent tab{true, platform::VK_TAB, false, 0};
  const platform::KeyEvent backTab{true, platform::VK_TAB, false, platform::MK_SHIFT};

  container.ActivateGraph(pTop);
  pTop->View().OnKey(tab);
  EXPECT_EQ(pBottom->Focus().GetActiveView(), 1);
  pBottom->View().OnKey(backTab);  // before its first shown view: back to the top
  EXPECT_EQ(pTop->Focus().GetActiveView(), 0);
  pTop->View().OnKey(backTab);  // round to the bottom graph's last shown view
  EXPECT_EQ(pBottom->Focus().GetActiveView(), 2);
  EXPECT_EQ(pTop->Focus().GetActiveView(), -1);

  click(*pTop, pTop->View().PlotArea(0).GetRect());
  EXPECT_EQ(pTop->Focus().GetActiveView(), 0);
  EXPECT_EQ(pBottom->Focus().GetActiveView(), -1);
  EXPECT_EQ(activeGraph(), pTop->GetHandle());
  // A click beside the plot activates the first shown view.
  click(*pBottom, pBottom->View().Frame(1, FrameWindow::kYLeftScale).GetRect());
  EXPECT_EQ(pBottom->Focus().GetActiveView(), 1);
  EXPECT_EQ(pTop->Focus().GetActiveView(), -1);
  EXPECT_EQ(activeGraph(), pBottom->GetHandle());
}

// On the screen the active view is marked by a bar of the activation colour
// B = 2 pixels wide at each edge of its row (the rightmost column stays
// free), also where the y titles reach to the graph's edges: with the
// default margin of one pixel they overlap the bars.
TEST_F(Display, TheActiveViewShowsBothBarsAtTheGraphsEdges) {
  auto pDisplay = Make();
  SetCells(*pDisplay, {{1.0, SGraphCell::kOneGraph}});
  NewGraph(*pDisplay, 0, 0);
  CSPGraph* pGraph = pDisplay->GetCellGraph(0, 0);
  ASSERT_NE(pGraph, nullptr);
  // Titles on both sides bring the y title next to each edge of the row, which is where the bars
  // have to stay visible.
  pGraph->GetEditSettings()->m_appearance.m_axes[kAxisY].nTitleSide = kSideLeft | kSideRight;
  pGraph->CommitSettings(true);
  pDisplay->Container()->LayOutNow();
  pDisplay->Container()->ActivateGraph(pGraph);
  ASSERT_EQ(pGraph->View().GetActiveView(), 0);
  // Without a right title nothing would overlap the right bar, and the test would prove nothing
  // there.
  ASSERT_TRUE(pGraph->View().Frame(0, FrameWindow::kYRightTitle).IsShown());

  QWidget* pSurface = pGraph->GetSurface();
  // The picture is taken of the whole frame, so the surface's place is converted to frame
  // coordinates first.
  const QRect surface(pSurface->mapTo(pDisplay->Frame(), QPoint(0, 0)), pSurface->size());
  EXPECT_TRUE(pDisplay->Frame()->centralWidget()->geometry().contains(surface));
  const platform::CWidgetPicture shown(*pDisplay->Frame());
  const platform::Rect row = pGraph->View().PlotArea(0).GetRect();
  // The middle of the row, well away from its upper and lower ends.
  const int y = surface.top() + (row.top + row.bottom) / 2;
  // Reads four neighbouring pixels and writes B for pure red, the activation colour, and a dot for
  // anything else.
  const auto barColumns = [&](int left) {
    std::string columns;
    for (int x = left; x < left + 4; ++x) columns += shown.At(x, y) == QColor(255, 0, 0) ? 'B' : '.';
    return columns;
  };
  EXPECT_EQ(barColumns(surface.left()), "BB..");
  // QRect's right() is the last column inside, so these four columns end at the edge: one before
  // the bar, the two of the bar, and the free rightmost one.
  EXPECT_EQ(barColumns(surface.right() - 3), ".BB.");
}

// A graph's commit gives the keyboard focus to its display, which hands it
// to the active graph, also from another graph's commit, but leaves it on
// a control of the dialog; without an active graph no view is activated.
TEST_F(Display, ACommitFocusesTheActiveGraphUnlessADialogControlHasTheFocus) {
  auto pDisplay = Make();
  SetCells(*pDisplay, {{0.5, SGraphCell::kOneGraph}, {1.0, SGraphCell::kOneGraph}});
  for (int cell : {0, 1}) NewGraph(*pDisplay, cell, 0);
  CSPGraph* pTop = pDisplay->GetCellGraph(0, 0);
  CSPGraph* pBottom = pDisplay->GetCellGraph(1, 0);
  QWidget& frame = *pDisplay->Frame();
  const auto commit = [](CSPGraph& graph) {
    // Alters a setting on each call, so that every commit has a real change to carry.
    graph.GetEditSettings()->m_nViewGap += 1;
    graph.CommitSettings(true);
  };

  frame.setFocus();
  commit(*pTop);
  // No graph is active yet, so the focus stays on the frame and no view is activated. focusWidget
  // tells this even when the window itself isn't the active one.
  EXPECT_EQ(frame.focusWidget(), &frame);
  EXPECT_EQ(pTop->Focus().GetActiveView(), -1);

  pDisplay->Container()->ActivateGraph(pBottom);
  frame.setFocus();
  commit(*pTop);
  // The commit came from the top graph, but the focus goes to the bottom one, because that one is
  // active.
  EXPECT_EQ(frame.focusWidget(), pBottom->GetSurface());

  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 3); });
  // The dialog's widget owns the edit, so it goes with the dialog and needs no delete here.
  auto* pEdit = new QLineEdit(pDisplay->Dialog()->Widget());
  pEdit->show();
  pEdit->setFocus();
  commit(*pBottom);
  EXPECT_EQ(frame.focusWidget(), pEdit);
}

// The answer of a dialog request sent to the display.
template <class Request>
int32_t DialogAnswer(platform::WindowHandle hDisplay, Request request) {
  // The answer is written into the wrapper's payload, not into the request passed in, so it is
  // read from there. -1 means that the request could not be delivered.
  control_req::TypedRequest typed{control_req::Request{request}};
  if (!platform::SendRequest(hDisplay, typed)) return -1;
  return std::get<Request>(typed.m_payload).m_nResult;
}

TEST_F(Display, UntilAScriptBuildsOneTheDialogHasNoControls) {
  auto pDisplay = Make(1);
  RunAsShell([&] {
    // No dialog was shown before and no control 3 exists, yet the display answers: connecting
    // gives kNoControl, and the two calls after it give 187 rather than the -1 of an undelivered
    // request.
    EXPECT_EQ(DialogAnswer(pDisplay->GetHandle(), control_req::SConnectControl{3}), control_req::kNoControl);
    EXPECT_EQ(DialogAnswer(pDisplay->GetHandle(), control_req::SStartCellEdit{3}), 187);
    EXPECT_EQ(DialogAnswer(pDisplay->GetHandle(), control_req::SEditorFunction{3, 1, 100}), 187);
  });
}

// Displays made and ended as a shell does it.
class DisplayLife : public testing::Test {
 protected:
  void SetUp() override { platform::InitWindowMessages(); }
  // Makes the display through CSPDisplayThread, which keeps it, so the caller gets a handle and
  // not an object to own. No owner is attached, so closing the frame ends the display itself.
  // Returns 0 when none was made.
  static platform::WindowHandle Create(uint32_t kind, platform::WindowHandle hParent = 0, bool modal = false) {
    SDisplayCreation creation;
    creation.m_nKind = kind;
    creation.m_hParent = hParent;
    creation.m_bModal = modal;
    platform::WindowHandle hDisplay = 0;
    RunAsShell([&] { hDisplay = CSPDisplayThread::CreateDisplay(creation); });
    return hDisplay;
  }
};

TEST_F(DisplayLife, AModalDisplayDisablesItsParentUntilItCloses) {
  const platform::WindowHandle hParent = Create(0);
  const platform::WindowHandle hChild = Create(1, hParent, true);
  ASSERT_NE(hParent, 0u);
  ASSERT_NE(hChild, 0u);
  // The parent outlives the child in this test, so its frame can be kept as a pointer; the child
  // is asked for by handle each time.
  QWidget* pParentFrame = CSPDisplayThread::FindDisplay(hParent)->Frame();
  EXPECT_FALSE(pParentFrame->isEnabled());
  // The child closes without an owner: the parent is enabled again and the
  // child goes.
  CSPDisplayThread::FindDisplay(hChild)->Frame()->close();
  // Waits for both effects, as the child doesn't have to be gone at the moment its parent is
  // enabled.
  RunEventLoopUntil([&] { return pParentFrame->isEnabled() && !Exists(hChild); });
  EXPECT_TRUE(pParentFrame->isEnabled());
  EXPECT_FALSE(Exists(hChild));
  EXPECT_TRUE(Exists(hParent));
  CSPDisplayThread::CloseDisplay(hParent);
  RunEventLoopUntil([&] { return !Exists(hParent); });
  EXPECT_FALSE(Exists(hParent));
}

TEST_F(DisplayLife, ClosingWaitsForThePlotWorkersWithoutBlocking) {
  const platform::WindowHandle hDisplay = Create(0);
  CSPDisplay* pDisplay = CSPDisplayThread::FindDisplay(hDisplay);
  ASSERT_NE(pDisplay, nullptr);
  // Shown first, so that the check for being hidden after the close means something.
  RunAsShell([&] { CDisplayProxy(hDisplay).ShowAndEnable(3, false); });
  EXPECT_TRUE(pDisplay->Frame()->isVisible());
  pDisplay->ChangeBusyCount(1);  // a worker runs
  // Returns while the busy count is still 1. If closing waited for the workers here, the test
  // would not get any further.
  RunAsShell([&] { CSPDisplayThread::CloseDisplay(hDisplay); });
  ProcessEventsFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(pDisplay->IsClosing());
  EXPECT_FALSE(pDisplay->Frame()->isVisible());  // hidden at once
  EXPECT_EQ(CSPDisplayThread::FindDisplay(hDisplay), pDisplay);  // but still there
  // A proxy of the closing display gets 0 and never waits.
  RunAsShell([&] { EXPECT_EQ(CDisplayProxy(hDisplay).GetLayout(), nullptr); });
  // The count reaches 0 and the display may go, so pDisplay must not be used after this; the
  // checks below use the handle.
  pDisplay->ChangeBusyCount(-1);
  RunEventLoopUntil([&] { return CSPDisplayThread::FindDisplay(hDisplay) == nullptr; });
  EXPECT_EQ(CSPDisplayThread::FindDisplay(hDisplay), nullptr);
}

// A display of one graph whose waveform plot holds a finished recording of
// twenty seconds: a zoom has the plot's worker rebuild the envelope from the
// recording, which takes a while.
class PlotWorkerLife : public DisplayLife {
 protected:
  // 16000 samples a second for 20 seconds are 320000 samples, written in 200 blocks of 1600.
  static constexpr int kRate = 16000, kSeconds = 20, kBlock = 1600;
  // Runs several times in one test, each time with a new display, and sets all four members again;
  // the pointers of the round before are invalid by then.
  void Make() {
    m_hDisplay = Create(0);
    ASSERT_NE(m_hDisplay, 0u);
    RunAsShell([&] {
      CDisplayProxy proxy(m_hDisplay);
      SDisplayLayout* pLayout = proxy.ModifyLayout();
      ASSERT_NE(pLayout, nullptr);
      pLayout->m_nCellCount = 1;
      pLayout->m_cells[0] = SGraphCell{1.0};
    });
    // A call of its own, because the cell exists only once the first proxy has ended and committed
    // the layout.
    RunAsShell([&] {
      CDisplayProxy proxy(m_hDisplay);
      m_hGraph = proxy.NewGraph(1, 0, 0, 0, 0, nullptr);
      proxy.ShowAndEnable(3, false);
    });
    ASSERT_NE(m_hGraph, 0u);
    RunAsShell([&] {
      CGraphProxy proxy(m_hGraph);
      ASSERT_TRUE(proxy.CreatePlot(0, kWavePlot));
      SSPGraphSettings* pSettings = proxy.GetSettings();
      pSettings->m_axes[kAxisX].range.dMin = 0;
      pSettings->m_axes[kAxisX].range.dMax = kSeconds;
      pSettings->SetVisibleRange(kAxisX, {0, kSeconds});
      proxy.SetModified();
    });
    m_pDisplay = CSPDisplayThread::FindDisplay(m_hDisplay);
    m_pGraph = m_pDisplay->GetCellGraph(0, 0);
    ASSERT_NE(m_pGraph, nullptr);
    // The cast is not checked at run time: it relies on the wave plot created above having made Y0
    // a wave data set.
    auto* pSet = static_cast<CWaveDataSet*>(m_pGraph->Data().FindDataSet(L"Y0"));
    ASSERT_NE(pSet, nullptr);
    pSet->SetLength(kRate * kSeconds);
    pSet->SetInputLength(kBlock);
    std::vector<double> block(kBlock);
    for (int first = 0; first < kRate * kSeconds; first += kBlock) {
      // The phase runs on from block to block, so the recording is one continuous sine.
      for (int i = 0; i < kBlock; ++i) block[size_t(i)] = std::sin((first + i) * 0.01);
      pSet->AddFrames(block.data(), kBlock);
    }
    // Comes after the last block: from here the data counts as a finished recording to read from.
    pSet->SetReadMode(true);
  }
  // Zooms to five seconds and paints: the plot's worker starts.
  void StartWorker() {
    m_pGraph->View().SetView({SViewRange{5, 10}});
    m_pGraph->View().InvalidateRect(m_pGraph->View().GetClientRect());
    // repaint paints before it returns, where update would only queue the painting. The worker is
    // therefore under way when the caller goes on.
    m_pGraph->GetSurface()->repaint();
  }
  platform::WindowHandle m_hDisplay = 0, m_hGraph = 0;
  CSPDisplay* m_pDisplay = nullptr;
  CSPGraph* m_pGraph = nullptr;
};

// The graph deleted, the display deleted or closed by the user at several
// points of a plot's work: nothing reaches the window that went (under the
// sanitizers: nothing touches it), and the display goes once the worker is
// done, with a deleted graph's worker counted out.
TEST_F(PlotWorkerLife, AGraphOrDisplayThatGoesWhileAPlotComputesEndsCleanly) {
  enum Ending { kDeleteGraph, kDeleteDisplay, kUserClose };
  for (Ending ending : {kDeleteGraph, kDeleteDisplay, kUserClose}) {
    // Three endings at three delays make nine rounds, which meet the worker at different points of
    // its work.
    for (int delayMs : {0, 2, 8}) {
      SCOPED_TRACE(testing::Message() << "ending " << ending << " after " << delayMs << " ms");
      Make();
      // An ASSERT inside Make leaves only Make, so its failure has to be looked for here before
      // the pointers are used.
      if (HasFatalFailure()) return;
      StartWorker();
      // Sleeps without serving events, so whatever the worker reports meanwhile is still waiting
      // in the queue when the ending starts.
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      switch (ending) {
        case kDeleteGraph:
          RunAsShell([&] { CDisplayProxy(m_hDisplay).RemoveGraph(m_hGraph); });
          EXPECT_EQ(m_pDisplay->GetCellGraph(0, 0), nullptr);
          // The graph is gone but its worker may still run. The display's count has to come back
          // to 0 all the same, otherwise the display could not close afterwards.
          EXPECT_TRUE(RunEventLoopUntil([&] { return m_pDisplay->BusyCount() == 0; }));
          CSPDisplayThread::CloseDisplay(m_hDisplay);
          break;
        case kDeleteDisplay: CSPDisplayThread::CloseDisplay(m_hDisplay); break;
        // No owner is attached, so the user's close ends the display instead of asking a shell.
        case kUserClose: m_pDisplay->Frame()->close(); break;
      }
      // Looks the display up by handle, since m_pDisplay may be invalid at any time after the
      // close.
      EXPECT_TRUE(RunEventLoopUntil([&] { return CSPDisplayThread::FindDisplay(m_hDisplay) == nullptr; }));
      ProcessEventsFor(std::chrono::milliseconds(5));  // reports posted last are dropped
    }
  }
}

TEST_F(DisplayLife, AShellThatEndsHearsNothingMore) {
  const platform::WindowHandle hDisplay = Create(0);
  CSPDisplay* pDisplay = CSPDisplayThread::FindDisplay(hDisplay);
  ASSERT_NE(pDisplay, nullptr);
  std::vector<CFakeOwner::SPosted> posted;
  // Put in by hand, so that the test can see whether anything still arrives after ForgetOwner.
  pDisplay->OwnerLink()->m_pOwner = std::make_unique<CFakeOwner>(posted);
  RunAsShell([&] { CSPDisplayThread::ForgetOwner(hDisplay); });
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  // The frame still takes the key; with the owner gone from the link there is nobody to post it
  // to.
  QCoreApplication::sendEvent(pDisplay->Frame(), &press);
  EXPECT_TRUE(posted.empty());
  // Without an owner a close request closes the display itself.
  pDisplay->Frame()->close();
  RunEventLoopUntil([&] { return CSPDisplayThread::FindDisplay(hDisplay) == nullptr; });
  EXPECT_EQ(CSPDisplayThread::FindDisplay(hDisplay), nullptr);
}

TEST_F(DisplayLife, ACreationTheGuiThreadNeverTakesReturns) {
  SDisplayCreation creation;
  // Starts at 1, so the 0 expected below must have come from CreateDisplay.
  platform::WindowHandle hDisplay = 1;
  // The GUI thread does not serve its loop while the shell waits.
  std::thread shell([&] { hDisplay = CSPDisplayThread::CreateDisplay(creation); });
  // join blocks the GUI thread, which RunAsShell would keep serving. CreateDisplay has to give up
  // by itself, otherwise both threads would wait for each other without end.
  shell.join();
  EXPECT_EQ(hDisplay, 0u);
}

// The picture shows every graph where the screen has it, drawn as the graph
// draws itself, the docked dialog as it renders itself, and the frame
// background of the picture mode elsewhere.
TEST_F(Display, ThePictureShowsTheGraphsAndTheDockedDialogWhereTheyAre) {
  auto pDisplay = Make(0, 2 | 64);
  // Pane 0 of the second row stays without a graph; the background is checked there.
  SetCells(*pDisplay, {{0.5, SGraphCell::kOneGraph}, {1.0, SGraphCell::kTwoPanes}}, 64);
  NewGraph(*pDisplay, 0, 0);
  NewGraph(*pDisplay, 1, 1);
  RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 3); });
  ProcessEventsFor(std::chrono::milliseconds(50));
  const SDisplayPictureParts parts = pDisplay->PictureParts();
  ASSERT_EQ(parts.m_pDialog, pDisplay->Dialog()->Widget());
  ASSERT_EQ(parts.m_graphs.size(), 2u);
  // Both sides of the comparisons below are brought to the same pixel format, so that equal
  // pictures compare as equal.
  const QImage image = platform::RenderMetafile(*pDisplay->CreateMetafile(0)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), parts.m_client.size());
  // The picture's origin is the corner of the client area, so that corner is subtracted from the
  // widget's place in the frame.
  auto place = [&](QWidget* pWidget) {
    return QRect(pWidget->mapTo(pDisplay->Frame(), QPoint(0, 0)) - parts.m_client.topLeft(), pWidget->size());
  };
  for (CSPGraph* pGraph : parts.m_graphs)
    EXPECT_EQ(image.copy(place(pGraph->GetSurface())),
              platform::RenderMetafile(*pGraph->Picture().CreateMetafile(0)).convertToFormat(QImage::Format_RGB32));
  // The dialog as the screen shows it, in device pixels, stretched without
  // smoothing over its place: a screen of a larger scale has more pixels.
  QImage dialog(parts.m_pDialog->size(), QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is compared.
    QPainter painter(&dialog);
    painter.drawImage(dialog.rect(), parts.m_pDialog->grab().toImage());
  }
  EXPECT_EQ(image.copy(place(parts.m_pDialog)), dialog);
  // The empty left pane of the second row.
  const QPoint empty = place(parts.m_graphs[1]->GetSurface()).bottomLeft() - QPoint(20, 1);
  auto colour = [](platform::Color c) { return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)); };
  EXPECT_EQ(image.pixelColor(empty), colour(parts.m_crBack));
  // Mode 1 draws the same parts in printer colours, so the same point now has the print
  // background.
  const QImage paper = platform::RenderMetafile(*pDisplay->CreateMetafile(1));
  EXPECT_EQ(paper.pixelColor(empty), colour(parts.m_crBackPrint));
}

// A display that was never shown gives the picture it would give on screen.
TEST_F(Display, AHiddenDisplaysPictureHasItsSetSize) {
  auto pDisplay = Make(0, 0, false);
  SetCells(*pDisplay, {{0.5, SGraphCell::kOneGraph}, {1.0, SGraphCell::kTwoPanes}});
  NewGraph(*pDisplay, 0, 0);
  NewGraph(*pDisplay, 1, 1);
  ASSERT_FALSE(pDisplay->Frame()->isVisible());
  // Collects the client size, the size of each graph and that of the picture, so that one
  // comparison covers them all.
  auto sizes = [&] {
    const QSize client = pDisplay->PictureParts().m_client.size();
    std::vector<std::pair<int, int>> seen{{client.width(), client.height()}};
    for (CSPGraph* pGraph : pDisplay->PictureParts().m_graphs)
      seen.emplace_back(pGraph->GetSurface()->width(), pGraph->GetSurface()->height());
    const platform::Size picture = pDisplay->CreateMetafile(0)->ClientSize();
    seen.emplace_back(picture.cx, picture.cy);
    return seen;
  };
  const std::vector<std::pair<int, int>> hidden = sizes();
  // Taking the picture must lay the display out without showing it.
  EXPECT_FALSE(pDisplay->Frame()->isVisible());
  // The frame was set to 400 by 300 while hidden. The lower bounds make sure that this size has
  // reached the client area, so the later comparison isn't between two wrong sizes.
  EXPECT_GT(hidden[0].first, 300);
  EXPECT_GT(hidden[0].second, 200);
  pDisplay->Frame()->show();
  ProcessEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(hidden, sizes());
}

TEST_F(Display, ADialogThatIsNotDockedStaysOutOfThePicture) {
  // Two ways for a dockable dialog to be off the frame: hidden by mode 1 after it was shown, or
  // floating in a window of its own.
  for (const char* pszCase : {"hidden", "floating"}) {
    auto pDisplay = Make(0, 2 | 64);
    SetCells(*pDisplay, {{1.0, SGraphCell::kOneGraph}}, 64);
    NewGraph(*pDisplay, 0, 0);
    RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 3); });
    if (std::string_view(pszCase) == "hidden")
      RunAsShell([&] { CDisplayProxy(pDisplay->GetHandle()).SetDialogPane(true, 1); });
    else
      pDisplay->Frame()->findChild<QDockWidget*>(QStringLiteral("docked dialog"))->setFloating(true);
    ProcessEventsFor(std::chrono::milliseconds(50));
    const SDisplayPictureParts parts = pDisplay->PictureParts();
    EXPECT_EQ(parts.m_pDialog, nullptr) << pszCase;
    // With the dialog left out, the client area shrinks to the container alone, and so does the
    // recorded picture.
    EXPECT_EQ(parts.m_client, pDisplay->Container()->geometry()) << pszCase;
    EXPECT_EQ(pDisplay->CreateMetafile(0)->ClientSize(),
              (platform::Size{pDisplay->Container()->width(), pDisplay->Container()->height()}))
        << pszCase;
  }
}

}  // namespace

namespace sp_display_test {

TEST(DisplayJoystick, WithoutAJoystickTheDisplayWorksAndSaysSoOnce) {
  // This test uses no fixture, so it prepares the window messages itself.
  platform::InitWindowMessages();
  // With a joystick attached there would be no failure to report, so the test is skipped.
  if (platform::Joystick::OpenFirst()) GTEST_SKIP() << "a joystick is attached";
  std::vector<std::wstring> shown;
  // Takes the place of the real message box, which would wait for a user, and collects the texts.
  platform::SetMessageBoxPresenter([&](const std::wstring& text, const std::wstring&, uint32_t) {
    shown.push_back(text);
    return 1;
  });
  CSPDisplay display;
  SDisplayCreation creation;
  // The kind that makes Create look for a joystick.
  creation.m_nKind = 8;
  // A missing joystick is reported but doesn't make the creation fail.
  EXPECT_TRUE(display.Create(creation, nullptr));
  // Taken back here because the presenter is shared and refers to the local list.
  platform::SetMessageBoxPresenter(nullptr);
  // Comparing the whole list checks the text and also that it was shown exactly once.
  EXPECT_EQ(shown, std::vector<std::wstring>{L"Failed to initialise joystick"});
}

}  // namespace
