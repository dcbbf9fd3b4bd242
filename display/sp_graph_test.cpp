#include "display/sp_graph.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QMenu>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

#include "display/gui_display_windows.h"
#include "display_items/graph_command.h"
#include "display_items/graph_owner.h"
#include "display_items/graph_proxy.h"
#include "graph/cursor.h"
#include "graph/function.h"
#include "graph/graph_sides.h"
#include "graph/graph_settings.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/scale.h"
#include "graph/spectrum_data_set.h"
#include "graph/text_block.h"
#include "graph/wave_data_set.h"
#include "graph/xy_data_set.h"
#include "shell/core/print_settings.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "items/table/table_test_support.h"
#include "platform/draw/metafile_writer.h"
#include "platform/draw/virtual_keys.h"
#include "platform/gdi/image_bitmap_loader.h"
#include "platform/gdi/metafile_player.h"
#include "platform/messages/message_box.h"
#include "platform/ui/event_loop_test_support.h"
#include "platform/ui/graph_surface.h"
#include "shell/core/print_settings.h"
#include "shell/core/print_settings.h"
#include "shell/language/command_options.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/language/command_words.h"

namespace sp_graph_test {

using platform::RunEventLoopUntil;

// The display and its shell, as far as a graph sees them: what was posted.
class CFakeOwner final : public CGraphOwner {
 public:
  struct SPosted {
    const void* m_pSender;
    uint32_t m_nCode;
    uintptr_t m_nParam;
    std::optional<shell_msg::Payload> m_payload;
  };
  bool IsClosing() const override { return false; }
  void ChangeBusyCount(int) override {}
  void PostOwnerNotification(const void* pSender, uint32_t code, uintptr_t param) override {
    std::lock_guard lock(m_mutex);
    m_posted.push_back({pSender, code, param, std::nullopt});
  }
  void PostOwnerNotification(const void* pSender, uint32_t code, shell_msg::Payload payload) override {
    std::lock_guard lock(m_mutex);
    m_posted.push_back({pSender, code, 0, std::move(payload)});
  }
  void PostOwnerLogLine(std::wstring) override {}
  std::wstring GetPrintTitle() const override { return L"Display 7 printed now"; }
  std::unique_ptr<platform::MetafileWriter> CreatePicture(int, platform::Size) const override { return nullptr; }
  platform::Size GetPictureSize() const override { return {}; }
  void PassFocusOn(platform::WindowHandle, bool backwards) override { m_focusPassed.push_back(backwards); }
  void OnGraphClicked(platform::WindowHandle) override {}
  void TakeFocus() override {}
  std::vector<SPosted> Posted() {
    std::lock_guard lock(m_mutex);
    return m_posted;
  }

  std::vector<bool> m_focusPassed;  // backwards or not, in order

 private:
  std::mutex m_mutex;
  std::vector<SPosted> m_posted;
};

const int kSender = 0;  // stands for the item that holds the graph

// Runs the work in a thread of its own, as a shell would, while the GUI
// thread serves the graph.
void RunAsShell(const std::function<void()>& work, platform::SCallSite where = platform::SCallSite::Here()) {
  platform::RunInServedThread(work, where);
}

class GraphWindow : public testing::Test {
 protected:
  void SetUp() override {
    platform::InitWindowMessages();
    m_graph.Create(nullptr, 1600, 400);
  }
  CSPGraph m_graph;
};

TEST(GraphProxy, AProxyForNoWindowSendsNothing) {
  CGraphProxy proxy(0);
  EXPECT_FALSE(proxy.IsValid());
  EXPECT_EQ(proxy.GetSettings(), nullptr);
  EXPECT_FALSE(proxy.AddAxisInputs(2));
  EXPECT_EQ(proxy.GetYInputCount(), 0);
  EXPECT_EQ(proxy.GetXInput(), nullptr);
  EXPECT_EQ(proxy.GetOutputByName(L"Cursors"), nullptr);
  EXPECT_EQ(proxy.GetYFunctionParams(0), nullptr);
  EXPECT_FALSE(proxy.CreatePlot(0, 0));
}

// A window that counts the settings requests it answers.
class CCountingWindow : public platform::Window {
 public:
  void OnRequest(platform::WindowRequest& request) override {
    auto* pRequest = graph_req::TypedRequest::From(request);
    if (!pRequest) return;
    if (auto* pGet = std::get_if<graph_req::SGetSettings>(pRequest)) {
      ++m_nGets;
      pGet->m_pResult = m_pSettings;
    } else if (auto* pCommit = std::get_if<graph_req::SCommitSettings>(pRequest)) {
      m_commits.push_back(pCommit->m_bApply);
    }
  }
  int m_nGets = 0;
  std::vector<bool> m_commits;
  std::shared_ptr<SSPGraphSettings> m_pSettings = std::make_shared<SSPGraphSettings>(true);
};

TEST(GraphProxy, SettingsAreFetchedOnceAndCommittedAtTheEnd) {
  platform::InitWindowMessages();
  CCountingWindow window;
  {
    CGraphProxy proxy(window.GetHandle());
    EXPECT_EQ(proxy.GetSettings(), window.m_pSettings.get());
    EXPECT_EQ(proxy.GetSettings(), window.m_pSettings.get());
    EXPECT_EQ(window.m_nGets, 1);
    EXPECT_TRUE(window.m_commits.empty());
  }
  EXPECT_EQ(window.m_commits, std::vector<bool>{false});
  {
    CGraphProxy proxy(window.GetHandle());
    proxy.GetSettings();
    proxy.SetModified();
  }
  EXPECT_EQ(window.m_commits, (std::vector<bool>{false, true}));
}

// The window goes while the shell's request waits in the GUI thread's
// queue: the request answers 0 at once instead of waiting for ever.
TEST(GraphProxy, AWindowThatGoesBeforeAnsweringAnswersZero) {
  platform::InitWindowMessages();
  auto pGraph = std::make_unique<CSPGraph>();
  pGraph->Create(nullptr, 200, 100);
  pGraph->Data().AddInput(L"X");
  std::atomic<int32_t> nAnswer = -1;
  platform::ServedThread shell([&, hWnd = pGraph->GetHandle()] {
    CGraphProxy proxy(hWnd);
    nAnswer = proxy.GetXInput() != nullptr ? 1 : 0;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the request is queued, not yet taken
  pGraph.reset();
  shell.Join();
  EXPECT_EQ(nAnswer, 0);
}

TEST_F(GraphWindow, ProxyNamesTheAxisInputsAndFindsThem) {
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    EXPECT_FALSE(proxy.AddAxisInputs(0));
    EXPECT_TRUE(proxy.AddAxisInputs(2));
    EXPECT_EQ(proxy.GetYInputCount(), 2);
    EXPECT_EQ(proxy.GetXInput(), m_graph.Data().GetInputPort(1));
    EXPECT_EQ(proxy.GetYInput(1), m_graph.Data().GetInputPort(3));
    EXPECT_EQ(proxy.GetYInput(-1), nullptr);
    EXPECT_EQ(proxy.GetOutputByName(L"cursors"), m_graph.Data().GetOutputPort(1));
    EXPECT_EQ(proxy.GetOutputByName(L""), nullptr);
  });
  EXPECT_EQ(m_graph.Data().IndexOfInput(L"Y1"), 3);
}

// The plot creators enter a parameter record of the kind with view 1 in the
// current settings and in a pending edit copy; XY, spectrogram and
// waterfall plots read X first. A kind the graph does not know makes none.
TEST_F(GraphWindow, CreatedPlotsGetTheirRecords) {
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.AddAxisInputs(6);
    proxy.GetSettings();  // a pending edit copy
    for (int32_t kind = 0; kind <= 5; ++kind) EXPECT_TRUE(proxy.CreatePlot(kind, kind));
    EXPECT_FALSE(proxy.CreatePlot(0, 6));
    for (int32_t kind = 0; kind <= 5; ++kind) {
      SSPFunctionParams* pParams = proxy.GetYFunctionParams(kind);
      ASSERT_NE(pParams, nullptr);
      EXPECT_EQ(pParams->GetType(), kind);
      EXPECT_EQ(pParams->m_nView, 1);
    }
  });
  const CGraphData& data = m_graph.Data();
  for (int32_t kind = 0; kind <= 5; ++kind) {
    const std::wstring name = L"Y" + std::to_wstring(kind);
    ASSERT_NE(m_graph.GetCurrentSettings()->FindFunctionParams(name), nullptr);
    const bool bReadsX = kind == 0 || kind == 2 || kind == 5;
    const auto* pXSets = data.DataSetsFedBy(m_graph.Data().GetInput(1));
    const bool bFedByX = std::find(pXSets->begin(), pXSets->end(), data.FindDataSet(name)) != pXSets->end();
    EXPECT_EQ(bFedByX, bReadsX) << "kind " << kind;
  }
}

TEST_F(GraphWindow, PopupIdsFollowTheItemsAndChoicesReachTheShell) {
  CFakeOwner owner;
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    const std::vector<CommandWord> items{{CommandWord::kPlain, L"Open"}, {CommandWord::kPlain, L"*"},
                                         {CommandWord::kPlain, L">Sub"}, {CommandWord::kPlain, L"A"},
                                         {CommandWord::kPlain, L"<"},    {CommandWord::kPlain, L"Close"}};
    proxy.SetPopupItems(items);
    const std::vector<CommandWord> second{{CommandWord::kPlain, L"1"}};
    const std::vector<OptionEntry> disable{{L'D', L""}};
    proxy.SetPopupItemStates(second, disable);
  });
  m_graph.Popup().Show({-1, -1});
  QMenu* pMenu = m_graph.Popup().GetMenu();
  ASSERT_NE(pMenu, nullptr);
  const QList<QAction*> actions = pMenu->actions();
  ASSERT_EQ(actions.size(), 6);  // Open, -, Sub, Close, -, Copy/Print...
  EXPECT_EQ(actions[3]->text(), "Close");
  EXPECT_EQ(actions.back()->text(), "Copy/Print...");
  ASSERT_NE(actions[2]->menu(), nullptr);
  EXPECT_FALSE(actions[2]->menu()->actions().front()->isEnabled());  // A greyed
  actions[3]->trigger();  // nobody hears without a display
  m_graph.SetDisplay(&owner, &kSender);
  actions[3]->trigger();
  const auto posted = owner.Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].m_nCode, shell_msg::kCmItem);
  EXPECT_EQ(posted[0].m_nParam, 2u);
  EXPECT_EQ(posted[0].m_pSender, &kSender);
}

// Prints through a shell's proxy and waits until the shell hears STOP.
std::vector<CFakeOwner::SPosted> PrintAndWaitForStop(CSPGraph& graph, CFakeOwner& owner) {
  bool answered = false;
  RunAsShell([&] { answered = CGraphProxy(graph.GetHandle()).PrintOnPrinter(1); });
  EXPECT_TRUE(answered);
  RunEventLoopUntil([&] { return !owner.Posted().empty(); });
  return owner.Posted();
}

TEST_F(GraphWindow, PrintingGoesToThePdfOfTheSettingsWithTheDisplaysHeaderThenStop) {
  const SPrintSettings before = GetPrintSettings();
  const std::filesystem::path pdf =
      std::filesystem::temp_directory_path() / ("zeq_graph_print_" + std::to_string(getpid()) + ".pdf");
  ModifyPrintSettings([&](SPrintSettings& settings) { settings.m_strPrinter = pdf.wstring(); });
  CFakeOwner owner;
  m_graph.SetDisplay(&owner, &kSender);
  const auto posted = PrintAndWaitForStop(m_graph, owner);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].m_nCode, shell_msg::kDeviceStop);
  EXPECT_EQ(posted[0].m_nParam, 0u);
  EXPECT_EQ(posted[0].m_pSender, &kSender);
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  if (std::system("command -v pdftotext > /dev/null 2>&1") == 0) {
    const std::filesystem::path text = pdf.string() + ".txt";
    ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
    std::ifstream textIn(text);
    const std::string words{std::istreambuf_iterator<char>(textIn), {}};
    EXPECT_NE(words.find("Display 7 printed now"), std::string::npos) << words;
    std::filesystem::remove(text);
  }
  std::filesystem::remove(pdf);
  ModifyPrintSettings([&](SPrintSettings& settings) { settings = before; });
}

TEST_F(GraphWindow, WithoutAPrinterTheUserIsToldAndStopFollowsWithTheFailure) {
  const SPrintSettings before = GetPrintSettings();
  ModifyPrintSettings([](SPrintSettings& settings) { settings.m_strPrinter.clear(); });
  std::vector<std::wstring> told;
  platform::SetMessageBoxLogSink([&](const std::wstring& line) { told.push_back(line); });
  CFakeOwner owner;
  m_graph.SetDisplay(&owner, &kSender);
  const auto posted = PrintAndWaitForStop(m_graph, owner);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].m_nCode, shell_msg::kDeviceStop);
  EXPECT_EQ(posted[0].m_nParam, static_cast<uintptr_t>(rc::kGraphPrintFailed));
  EXPECT_EQ(told, std::vector<std::wstring>{L"Zeq: Could not open default printer"});
  platform::SetMessageBoxLogSink(nullptr);
  ModifyPrintSettings([&](SPrintSettings& settings) { settings = before; });
}

TEST_F(GraphWindow, ThePrintDialogWithoutADisplayIsCancelledAndNothingIsPrinted) {
  CFakeOwner owner;
  m_graph.SetDisplay(&owner, &kSender);
  InstallGuiDisplayWindows();
  bool printed = true;
  RunAsShell([&] { printed = CGraphProxy(m_graph.GetHandle()).PrintWithDialog(1); });
  EXPECT_FALSE(printed);
  QCoreApplication::processEvents();
  EXPECT_TRUE(owner.Posted().empty());
}

TEST_F(GraphWindow, AGraphOutsideADisplayPrintsItsOwnHeader) {
  CSPGraph empty;
  EXPECT_EQ(empty.Picture().GetPrintTitle(), L"Zeq Graphics Printout");
}

TEST_F(GraphWindow, PopupItemsComeFromATablesFirstColumn) {
  auto table = MakeTable({{kFieldString, L"item"}, {kFieldInt, L"n"}});
  for (const wchar_t* text : {L"Play", L">More", L"Loop"}) {
    int32_t row = 0;
    EXPECT_TRUE(table->AppendRows(row, 1));
    EXPECT_TRUE(table->SetCellText(row, 0, text, nullptr));
  }
  RunAsShell([&] { CGraphProxy(m_graph.GetHandle()).SetPopupItemsFromTable(*table); });
  const auto items = m_graph.Popup().Items().Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].m_strText, L">More");
  EXPECT_EQ(BuildMenuEntries(items, CGraphPopupMenu::kFirstItemId)[1].m_children[0].m_nId, CGraphPopupMenu::kFirstItemId + 1);
}

TEST_F(GraphWindow, AnEmptyPopupListGivesOnlyCopyPrint) {
  m_graph.Popup().Show({5, 5});
  const QList<QAction*> actions = m_graph.Popup().GetMenu()->actions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->text(), "Copy/Print...");
}

// Keys and the wheel reach the shell as typed messages with the item holding
// the graph as sender; Shift or Control alone, and a graph without a
// display, send nothing.
TEST_F(GraphWindow, KeysAndTheWheelReachTheShell) {
  CFakeOwner owner;
  platform::KeyEvent ctrlA{true, 'A', false, platform::MK_CONTROL};
  m_graph.View().OnKey(ctrlA);
  m_graph.SetDisplay(&owner, &kSender);
  m_graph.View().OnKey({true, platform::VK_SHIFT, false, platform::MK_SHIFT});
  m_graph.View().OnKey({true, platform::VK_CONTROL, false, platform::MK_CONTROL});
  m_graph.View().OnKey({false, 'A', false, platform::MK_CONTROL});
  m_graph.View().OnKey(ctrlA);
  m_graph.View().OnWheel({-120, {10, 10}, platform::MK_SHIFT | platform::MK_LBUTTON});
  const auto posted = owner.Posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].m_nCode, shell_msg::kKey);
  EXPECT_EQ(std::get<shell_msg::SKey>(*posted[0].m_payload).Number(), 0x10041);
  EXPECT_EQ(posted[1].m_nCode, shell_msg::kWheel);
  EXPECT_EQ(std::get<shell_msg::SWheel>(*posted[1].m_payload).Number(), int32_t(0xFF880000u | 1u | 4u));
  for (const auto& message : posted) EXPECT_EQ(message.m_pSender, &kSender);
}

// A shell thread edits the settings copy through a proxy; a commit without
// apply keeps the edits pending, the next with apply makes them take effect.
TEST_F(GraphWindow, SettingsEditedByAShellTakeEffectWhenCommittedWithApply) {
  const platform::Color kGreen = platform::Rgb(0, 96, 0), kBlue = platform::Rgb(0, 0, 80);
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    SSPGraphSettings* pSettings = proxy.GetSettings();
    ASSERT_NE(pSettings, nullptr);
    const std::vector<CommandWord> title{{CommandWord::kPlain, L"Level"}, {CommandWord::kPlain, L"of the hour"}};
    proxy.SetTitle(title, false);
    pSettings->m_appearance.m_title.bShown = 1;
    pSettings->m_axes[kAxisX].strTitle = L"time";
    pSettings->m_axes[kAxisX].range = {0.0, 3600.0, false, {}};
    pSettings->SetVisibleRange(kAxisX, {0.0, 3600.0});
    pSettings->m_appearance.m_grid.nMask = 0;
    pSettings->m_appearance.m_frameBack.screen = kBlue;
    pSettings->m_appearance.m_viewBack.screen = kGreen;
    pSettings->m_bCursor1 = 1;
  });
  EXPECT_FALSE(m_graph.View().Title().IsVisible());  // committed without apply: pending
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    EXPECT_EQ(proxy.GetSettings()->m_strTitle, L"Level\nof the hour");
    proxy.SetModified();
  });
  CGraphView& view = m_graph.View();
  EXPECT_TRUE(view.Title().IsVisible());
  EXPECT_EQ(view.Title().GetLineCount(), 2);
  EXPECT_TRUE(view.XTitle().IsVisible());
  EXPECT_DOUBLE_EQ(view.XLabels(false).GetMaximum(), 3600.0);
  EXPECT_DOUBLE_EQ(view.Scale(0, kSideBottom).GetMaximum(), 3600.0);
  EXPECT_FALSE(view.Grid(0, true).IsVisible());
  EXPECT_EQ(view.Single(SingleWindow::kTitle).GetBackgroundColor(), kBlue);
  EXPECT_EQ(view.PlotArea(0).GetBackgroundColor(), kGreen);
  EXPECT_TRUE(m_graph.PlotView(0).GetCursorPair().IsEnabled(1));
  EXPECT_FALSE(m_graph.PlotView(0).GetCursorPair().IsEnabled(2));
  EXPECT_GT(view.Single(SingleWindow::kTitle).GetRect().Height(), 0);
}

// Dragging a cursor publishes the pair on "Cursors"; a Ctrl click marks a
// point there for the macro.
TEST_F(GraphWindow, CursorMovesAndClicksGoOutOnTheCursorsOutput) {
  CSPIn macro;  // what a VALUE item following the output reads
  ASSERT_TRUE(macro.Connect(m_graph.Data().GetOutputPort(1)));
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    SSPGraphSettings* pSettings = proxy.GetSettings();
    pSettings->m_bCursor1 = pSettings->m_bCursor2 = 1;
    proxy.SetModified();
  });
  // Shown cursors are read where they are drawn before anybody moves them.
  CCursorPair& pair = m_graph.PlotView(0).GetCursorPair();
  const CShellData* pValue = macro.GetData();
  EXPECT_TRUE(RunEventLoopUntil([&] { return macro.GetData()->GetElement(5, 0) == pair.First().GetX(); },
                                std::chrono::seconds(5)));
  pValue = macro.GetData();
  EXPECT_EQ(pValue->GetElement(6, 0), pair.First().GetY());
  EXPECT_EQ(pValue->GetElement(10, 0), pair.Second().GetX());
  EXPECT_EQ(pValue->GetElement(11, 0), pair.Second().GetY());

  const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
  ASSERT_GT(plot.Width(), 100);
  const int y = (plot.top + plot.bottom) / 2;
  m_graph.View().OnMouse({platform::MouseEvent::kDown, platform::MouseEvent::kLeft, {plot.left + 50, y},
                          platform::MK_LBUTTON});
  m_graph.View().OnMouse({platform::MouseEvent::kMove, platform::MouseEvent::kNone, {plot.left + plot.Width() / 2, y},
                          platform::MK_LBUTTON});
  m_graph.View().OnMouse({platform::MouseEvent::kUp, platform::MouseEvent::kLeft, {plot.left + plot.Width() / 2, y}, 0});
  pValue = macro.GetData();
  ASSERT_EQ(pValue->GetRows(), 20);
  EXPECT_NE(pValue->GetElement(0, 0), 0.0);  // a cursor in hand
  const SSPGraphSettings& s = *m_graph.GetCurrentSettings();
  const double xMiddle = (s.GetVisibleRange(kAxisX).low + s.GetVisibleRange(kAxisX).high) / 2;
  const int nDragged = static_cast<int>(pValue->GetElement(0, 0));
  const SAxisRange& x = s.m_axes[kAxisX].range;
  EXPECT_NEAR(pValue->GetElement(nDragged == 1 ? 5 : 10, 0), xMiddle, (x.dMax - x.dMin) / 50);
  EXPECT_EQ(pValue->GetElement(1, 0), -1.0);
}

// A Ctrl or Shift click reads the point under the mouse as a plain click
// there places the cursors, on a graph turned and mirrored every way; the
// point a tenth into the plot's width and a quarter down its height lies
// in the corner the orientation puts there.
TEST_F(GraphWindow, ClicksOfEveryKindReadThePointUnderTheMouse) {
  CSPIn macro;
  ASSERT_TRUE(macro.Connect(m_graph.Data().GetOutputPort(1)));
  struct Case {
    int rotation, mirror;
    bool xHigh, yHigh;  // whether the point reads x, y in the upper half of their ranges
  };
  const Case cases[] = {{0, 0, false, true},   {0, 3, true, false},   {90, 0, true, true},
                        {90, 3, false, false}, {180, 0, true, false}, {180, 3, false, true},
                        {270, 0, false, false}, {270, 3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rotation) + "/" + std::to_string(c.mirror));
    RunAsShell([&] {
      CGraphProxy proxy(m_graph.GetHandle());
      SSPGraphSettings* pSettings = proxy.GetSettings();
      pSettings->m_bCursor1 = pSettings->m_bCursor2 = 1;
      pSettings->m_nRotation = c.rotation;
      pSettings->m_nMirror = c.mirror;
      proxy.SetModified();
    });
    const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
    const platform::Point at{plot.left + plot.Width() / 10, plot.top + plot.Height() / 4};
    double clicked[2] = {};
    for (auto [keys, flag] : {std::pair<uint32_t, double>{platform::MK_CONTROL, 1}, {platform::MK_SHIFT, 2},
                              {platform::MK_CONTROL | platform::MK_SHIFT, 3}}) {
      m_graph.View().OnMouse({platform::MouseEvent::kDown, platform::MouseEvent::kLeft, at, platform::MK_LBUTTON | keys});
      m_graph.View().OnMouse({platform::MouseEvent::kUp, platform::MouseEvent::kLeft, at, 0});
      const CShellData* pValue = macro.GetData();
      EXPECT_EQ(pValue->GetElement(2, 0), flag);
      clicked[0] = pValue->GetElement(15, 0);
      clicked[1] = pValue->GetElement(16, 0);
    }
    m_graph.View().OnMouse({platform::MouseEvent::kDown, platform::MouseEvent::kLeft, at, platform::MK_LBUTTON});
    m_graph.View().OnMouse({platform::MouseEvent::kUp, platform::MouseEvent::kLeft, at, 0});
    const CShellData* pValue = macro.GetData();
    EXPECT_EQ(clicked[0], pValue->GetElement(5, 0));
    EXPECT_EQ(clicked[1], pValue->GetElement(6, 0));
    const SSPGraphSettings& s = *m_graph.GetCurrentSettings();
    const auto xRange = s.GetVisibleRange(kAxisX), yRange = s.GetVisibleRange(kAxisY);
    EXPECT_EQ(clicked[0] > (xRange.low + xRange.high) / 2, c.xHigh);
    EXPECT_EQ(clicked[1] > (yRange.low + yRange.high) / 2, c.yHigh);
  }
}

// Shows the views of the mask through a shell's settings edit.
void ShowViews(CSPGraph& graph, int32_t mask) {
  RunAsShell([&] {
    CGraphProxy proxy(graph.GetHandle());
    SSPGraphSettings* pSettings = proxy.GetSettings();
    pSettings->m_nViewMask = mask;
    pSettings->m_bCursor1 = pSettings->m_bCursor2 = 1;
    pSettings->m_axes[kAxisY].range.dMin = -1;
    pSettings->m_axes[kAxisY].range.dMax = 1;
    pSettings->SetVisibleRange(kAxisY, {-1, 1});
    proxy.SetModified();
  });
}

TEST_F(GraphWindow, AViewShownLaterDrawsItsScalesAndGrids) {
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.GetSettings()->m_appearance.m_grid.nMask = 3;
    proxy.SetModified();
  });
  ShowViews(m_graph, 0b1);
  ShowViews(m_graph, 0b11);
  m_graph.GetSurface()->show();
  QCoreApplication::processEvents();
  m_graph.View().InvalidateRect(m_graph.View().GetClientRect());
  m_graph.GetSurface()->repaint();
  const QImage& shown = m_graph.GetSurface()->Composed();
  for (int v = 0; v < 2; ++v) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(m_graph.View().Scale(v, kSideLeft).IsVisible());
    EXPECT_TRUE(m_graph.View().Grid(v, false).IsVisible());
    // Something is drawn in the scale window beside the plot.
    const platform::Rect scale = m_graph.View().Frame(v, FrameWindow::kYLeftScale).GetRect();
    const QRgb back = shown.pixel(scale.left, scale.top);
    bool drawn = false;
    for (int y = scale.top; y < scale.bottom && !drawn; ++y)
      for (int x = scale.left; x < scale.right && !drawn; ++x) drawn = shown.pixel(x, y) != back;
    EXPECT_TRUE(drawn);
  }
}

// How many pixels of the colour lie on the line `depth` pixels inside the
// plot's edge at the side, between a twentieth of the edge from either end.
int PixelsAlongEdge(const QImage& image, const platform::Rect& plot, uint32_t side, int depth, QRgb color) {
  const bool horizontal = side == kSideTop || side == kSideBottom;
  const int from = horizontal ? plot.left : plot.top, length = horizontal ? plot.Width() : plot.Height();
  const int line = side == kSideTop ? plot.top - 1 + depth
                   : side == kSideBottom ? plot.bottom - depth
                   : side == kSideLeft  ? plot.left - 1 + depth
                                        : plot.right - depth;
  int count = 0;
  for (int i = from + length / 20; i < from + length - length / 20; ++i)
    count += (horizontal ? image.pixel(i, line) : image.pixel(line, i)) == color;
  return count;
}

// Every scale draws its ticks from the plot's edge into the plot, the major
// ones longer than the minor ones, on the screen and in pictures in screen
// and printer colours, with the default lengths and with longer ones. Both
// axes run 0..10: majors every 2, minors every 1.
TEST_F(GraphWindow, ScalesDrawTheirTicksIntoThePlot) {
  m_graph.GetSurface()->show();
  for (const auto& lengths : {std::pair{7, 3}, {12, 6}}) {
    const int major = lengths.first, minor = lengths.second;
    SCOPED_TRACE(major);
    RunAsShell([&] {
      CGraphProxy proxy(m_graph.GetHandle());
      SSPGraphSettings& s = *proxy.GetSettings();
      s.m_appearance.m_grid.nMask = 0;
      s.m_appearance.m_scales.nMajorTickLen = major;
      s.m_appearance.m_scales.nMinorTickLen = minor;
      for (AxisIndex axis : {kAxisX, kAxisY}) {
        s.m_axes[axis].range.dMin = 0;
        s.m_axes[axis].range.dMax = 10;
        s.SetVisibleRange(axis, {0, 10});
        s.m_appearance.m_axes[axis].nSubTicks = 2;
      }
      proxy.SetModified();
    });
    QCoreApplication::processEvents();
    m_graph.View().InvalidateRect(m_graph.View().GetClientRect());
    m_graph.GetSurface()->repaint();
    const QImage screen = m_graph.GetSurface()->Composed().copy();
    const QImage pictures[2] = {platform::RenderMetafile(*m_graph.Picture().CreateMetafile(0)),
                                platform::RenderMetafile(*m_graph.Picture().CreateMetafile(1))};
    struct Look {
      const char* name;
      const QImage& image;
      QRgb scale;
    };
    const Look looks[] = {{"screen", screen, qRgb(255, 255, 255)},
                          {"picture", pictures[0], qRgb(255, 255, 255)},
                          {"printed", pictures[1], qRgb(0, 0, 0)}};
    const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
    for (const Look& look : looks) {
      SCOPED_TRACE(look.name);
      ASSERT_FALSE(look.image.isNull());
      for (uint32_t side : {kSideTop, kSideBottom, kSideLeft, kSideRight}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(PixelsAlongEdge(look.image, plot, side, 1, look.scale), 9);  // 1 .. 9
        EXPECT_EQ(PixelsAlongEdge(look.image, plot, side, (major + minor) / 2, look.scale), 4);  // 2, 4, 6, 8
        EXPECT_EQ(PixelsAlongEdge(look.image, plot, side, major + 1, look.scale), 0);
      }
    }
  }
}

TEST_F(GraphWindow, TheFocusMovesOverTheShownViewsAndTabsLeaveTheGraph) {
  ShowViews(m_graph, 0b10011);  // views 1, 2 and 5
  CFakeOwner owner;
  m_graph.SetDisplay(&owner, &kSender);
  m_graph.Focus().ActivateLastView();
  EXPECT_EQ(m_graph.Focus().GetActiveView(), 4);
  m_graph.Focus().ActivateFirstView();
  m_graph.View().OnKey({true, platform::VK_TAB, false, 0});
  EXPECT_EQ(m_graph.Focus().GetActiveView(), 1);
  m_graph.View().OnKey({true, platform::VK_TAB, false, 0});
  EXPECT_EQ(m_graph.Focus().GetActiveView(), 4);
  m_graph.View().OnKey({true, platform::VK_TAB, false, 0});  // after the last: no view
  EXPECT_EQ(m_graph.Focus().GetActiveView(), -1);
  m_graph.Focus().ActivateNextView();  // none active: stays so
  EXPECT_EQ(m_graph.Focus().GetActiveView(), -1);
  m_graph.Focus().SetActiveView(4);
  m_graph.View().OnKey({true, platform::VK_TAB, false, platform::MK_SHIFT});
  EXPECT_EQ(m_graph.Focus().GetActiveView(), 1);
  m_graph.Focus().ActivatePreviousView();
  EXPECT_EQ(m_graph.Focus().GetActiveView(), 0);
  m_graph.Focus().ActivatePreviousView();  // before the first: none, the display goes back
  EXPECT_EQ(m_graph.Focus().GetActiveView(), -1);
  // Leaving after the last view and when none is active, then before the first.
  EXPECT_EQ(owner.m_focusPassed, (std::vector<bool>{false, false, true}));
  m_graph.SetDisplay(nullptr, nullptr);
}

TEST_F(GraphWindow, PlayCursorAndMarksGoToTheViewsOfTheirMask) {
  ShowViews(m_graph, 0b011);
  m_graph.Marks().ShowPlayCursor(0.25, 0.7, 1);
  CCursor& play = m_graph.PlotView(0).GetPlayCursor();
  EXPECT_TRUE(play.IsVisible());
  EXPECT_DOUBLE_EQ(play.GetX(), 0.25);
  EXPECT_DOUBLE_EQ(play.GetY(), 0.0);  // the middle of the y range
  EXPECT_FALSE(m_graph.PlotView(1).GetPlayCursor().IsVisible());
  m_graph.Marks().HidePlayCursor();
  EXPECT_FALSE(play.IsVisible());

  SSegmentInfo segment;
  segment.start = 0.1, segment.end = 0.2;
  m_graph.Marks().AddSegment(segment, 0);
  m_graph.Marks().AddSegment(segment, 5);  // views 1 and 3, shown or not
  EXPECT_EQ(m_graph.View().Segments(0).AssignLanes(3).size(), 1u);
  EXPECT_EQ(m_graph.View().Segments(1).AssignLanes(3).size(), 0u);
  EXPECT_EQ(m_graph.View().Segments(2).AssignLanes(3).size(), 1u);
  m_graph.Marks().ClearSegments();
  EXPECT_EQ(m_graph.View().Segments(0).AssignLanes(3).size(), 0u);

  m_graph.Marks().MoveCursor(2, 0.5, 0.25, 1);  // /S: in hand
  EXPECT_EQ(m_graph.PlotView(1).GetCursorPair().Dragged(), &m_graph.PlotView(1).GetCursorPair().Second());
  EXPECT_NEAR(m_graph.PlotView(1).GetCursorPair().Second().GetX(), 0.5, 1e-9);
  m_graph.Marks().MoveCursor(2, 0.5, 0.25, -1);  // /D: let go
  EXPECT_EQ(m_graph.PlotView(1).GetCursorPair().Dragged(), nullptr);
}

// Page Down and Page Up in view 1 step its cursors round the view's three
// XY plots; cursors on no data set stay so with Page Down and are detached
// (again none) with Page Up.
TEST_F(GraphWindow, PageKeysStepTheCursorsOverTheDataSetsOfTheView) {
  ShowViews(m_graph, 0b1);
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.AddAxisInputs(3);
    for (int i = 0; i < 3; ++i) proxy.CreatePlot(i, kXYPlot);
  });
  CDataSet* sets[3] = {m_graph.Data().FindDataSet(L"Y0"), m_graph.Data().FindDataSet(L"Y1"),
                       m_graph.Data().FindDataSet(L"Y2")};
  for (CDataSet* pSet : sets) ASSERT_NE(pSet, nullptr);
  CCursorPair& pair = m_graph.PlotView(0).GetCursorPair();
  m_graph.Focus().SetActiveView(0);
  const auto press = [&](int key) { m_graph.View().OnKey({true, key, false, 0}); };
  pair.AttachDataSet(sets[2]);
  press(platform::VK_NEXT);
  EXPECT_EQ(pair.First().GetDataSet(), sets[0]);
  EXPECT_EQ(pair.Second().GetDataSet(), sets[0]);
  press(platform::VK_NEXT);
  EXPECT_EQ(pair.First().GetDataSet(), sets[1]);
  press(platform::VK_PRIOR);
  press(platform::VK_PRIOR);
  EXPECT_EQ(pair.First().GetDataSet(), sets[2]);
  pair.AttachDataSet(nullptr);
  press(platform::VK_NEXT);
  EXPECT_EQ(pair.First().GetDataSet(), nullptr);
  press(platform::VK_PRIOR);
  EXPECT_EQ(pair.First().GetDataSet(), nullptr);
}

// A meta segment pressed, Ctrl-dragged and double-clicked in view 1: the
// shell hears MSSELECT, MSRESIZING, MSUPDATE and MSCOMMAND with its position.
TEST_F(GraphWindow, MetaSegmentsEditedWithTheMouseAreToldToTheShell) {
  ShowViews(m_graph, 0b011);
  CFakeOwner owner;
  m_graph.SetDisplay(&owner, &kSender);
  const SSPGraphSettings& s = *m_graph.GetCurrentSettings();
  const SViewRange x = s.GetVisibleRange(kAxisX);
  const double xSpan = x.high - x.low;
  SMetaSegmentInfo info;
  info.name = L"vowel";
  info.views = 0b11;
  info.interactionMode = 2;
  info.left = x.low + 0.6 * xSpan, info.right = x.low + 0.8 * xSpan;
  info.top = 0.5, info.bottom = -0.5;
  m_graph.MetaSegments().Add(info, true);
  ASSERT_TRUE(m_graph.PlotView(1).FindMetaSegment(L"vowel"));
  const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
  const platform::Rect r = m_graph.PlotView(0).FindMetaSegment(L"vowel")->CalcPixelRect(plot);
  const platform::Point inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  using platform::MouseEvent;
  m_graph.View().OnMouse({MouseEvent::kDown, MouseEvent::kLeft, inside, platform::MK_LBUTTON | platform::MK_CONTROL});
  m_graph.View().OnMouse({MouseEvent::kMove, MouseEvent::kNone, {inside.x - 30, inside.y},
                          platform::MK_LBUTTON | platform::MK_CONTROL});
  m_graph.View().OnMouse({MouseEvent::kUp, MouseEvent::kLeft, {inside.x - 30, inside.y}, 0});
  m_graph.View().OnMouse({MouseEvent::kDoubleClick, MouseEvent::kLeft, {inside.x - 30, inside.y}, platform::MK_LBUTTON});
  m_graph.View().OnMouse({MouseEvent::kUp, MouseEvent::kLeft, {inside.x - 30, inside.y}, 0});
  std::vector<std::pair<uint32_t, uintptr_t>> told;
  for (const auto& message : owner.Posted())
    if (message.m_nCode >= shell_msg::kMsSelect && message.m_nCode <= shell_msg::kMsCommand)
      told.emplace_back(message.m_nCode, message.m_nParam);
  using V = std::vector<std::pair<uint32_t, uintptr_t>>;
  EXPECT_EQ(told, (V{{shell_msg::kMsSelect, 0}, {shell_msg::kMsResizing, 0}, {shell_msg::kMsUpdate, 0},
                     {shell_msg::kMsCommand, 0}}));
  // Both views show the new place.
  SMetaSegmentInfo moved;
  m_graph.PlotView(1).FindMetaSegment(L"vowel")->GetBounds(moved);
  EXPECT_LT(moved.left, info.left);
  EXPECT_NEAR(moved.right - moved.left, info.right - info.left, xSpan / 100);
  int index = -1;
  SMetaSegmentInfo found;
  found.name = L"vowel";
  ASSERT_TRUE(m_graph.MetaSegments().Find(found, index));
  EXPECT_NEAR(found.left, moved.left, 1e-9);
}

// A meta segment filled with a picture file shows the picture in the
// window: its left half red and its right half blue, stretched over the
// segment's rectangle.
TEST_F(GraphWindow, AMetaSegmentFilledWithAPictureShowsIt) {
  static const platform::ImageBitmapLoader loader;
  platform::SetBitmapLoader(&loader);
  const std::string path = "/tmp/zeq_gview_fill_" + std::to_string(getpid()) + ".png";
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(0, 0, 255));
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));
  ShowViews(m_graph, 0b1);
  const SSPGraphSettings& s = *m_graph.GetCurrentSettings();
  const SViewRange x = s.GetVisibleRange(kAxisX);
  const double xSpan = x.high - x.low;
  SMetaSegmentInfo info;
  info.name = L"picture";
  info.views = 0b1;
  info.flags = SMetaSegmentInfo::kFilled;
  info.fillColor = platform::Rgb(0, 255, 0);
  info.bitmapFile = std::wstring(path.begin(), path.end());
  info.left = x.low + 0.2 * xSpan, info.right = x.low + 0.6 * xSpan;
  info.top = 0.5, info.bottom = -0.5;
  m_graph.MetaSegments().Add(info, true);
  std::remove(path.c_str());
  m_graph.GetSurface()->show();
  QCoreApplication::processEvents();
  m_graph.View().InvalidateRect(m_graph.View().GetClientRect());
  m_graph.GetSurface()->repaint();
  const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
  const platform::Rect r = m_graph.PlotView(0).FindMetaSegment(L"picture")->CalcPixelRect(plot);
  const QImage& shown = m_graph.GetSurface()->Composed();
  const int y = (r.top + r.bottom) / 2;
  EXPECT_EQ(shown.pixel(r.left + r.Width() / 4, y), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(r.right - r.Width() / 4, y), qRgb(0, 0, 255));
  platform::SetBitmapLoader(nullptr);
}

// An hour of 16 kHz audio, one second a frame, handed over through a
// synchronous link from a producer thread into a waveform plot: after the
// detach the plot shows the whole hour (the level rises from 0 to almost 1
// over it), and the shell hears DATASETLOADED once.
TEST_F(GraphWindow, RecordsAnHourFromASynchronousLink) {
  constexpr int kRate = 16000, kSeconds = 3600;
  CFakeOwner owner;
  m_graph.SetDisplay(&owner, &kSender);
  CSPOut producer;
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    ASSERT_TRUE(proxy.AddAxisInputs(1));
    ASSERT_TRUE(proxy.CreatePlot(0, 3));
    auto* pParams = static_cast<SSPWaveFunctionParams*>(proxy.GetYFunctionParams(0));
    ASSERT_NE(pParams, nullptr);
    pParams->m_nCount = kRate * kSeconds;
    proxy.SetModified();
    CSPIn* pInput = proxy.GetYInput(0);
    ASSERT_NE(pInput, nullptr);
    ASSERT_TRUE(pInput->Connect(&producer));
  });
  RunAsShell([&] {
    ASSERT_TRUE(producer.SetSynchronous(true));
    // Ten seconds a hand-over, each second at its own level: few enough
    // hand-overs between the threads to stay quick on a busy machine.
    constexpr int kSecondsPerFrame = 10;
    std::vector<double> frame(kRate * kSecondsPerFrame);
    for (int first = 0; first < kSeconds; first += kSecondsPerFrame) {
      for (int s = 0; s < kSecondsPerFrame; ++s)
        std::fill_n(frame.begin() + s * kRate, kRate, double(first + s) / kSeconds);
      producer.BeginWrite();
      producer.GetValue().SetVectorFrom(static_cast<int32_t>(frame.size()), frame.data());
      producer.EndWrite();
    }
    producer.SetSynchronous(false);
  });
  RunEventLoopUntil([&] { return !owner.Posted().empty(); });
  const auto posted = owner.Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].m_nCode, shell_msg::kDataSetLoaded);
  ASSERT_TRUE(posted[0].m_payload);
  EXPECT_EQ(std::get<shell_msg::SText>(*posted[0].m_payload).m_strText, L"Y0");

  auto* pWave = static_cast<CWaveDataSet*>(m_graph.Data().FindDataSet(L"Y0"));
  EXPECT_EQ(pWave->GetSamplesRecorded(), uint64_t(kRate) * kSeconds);
  EXPECT_TRUE(pWave->IsReadMode());
  const double* pMax = pWave->GetMaxArray();
  const uint32_t n = pWave->GetCapacity();
  ASSERT_EQ(pWave->GetCount(), n);
  EXPECT_NEAR(pMax[0], 0.0, 0.01);
  EXPECT_NEAR(pMax[n / 2], 0.5, 0.01);
  EXPECT_NEAR(pMax[n - 1], 1.0, 0.01);
}

// A frequency axis that a VALUE item held before the plot was made (an
// output written once, not linked) reaches the plots made on it, while
// the levels come over a synchronous link: the x values of an XY plot
// outlast the first spectrum's new length, and a spectrogram takes the
// axis as its bins.
TEST_F(GraphWindow, AnAxisHeldBeforeThePlotIsMadeReachesItsPlot) {
  constexpr int kBins = 5;
  const double axis[kBins] = {0, 2000, 4000, 6000, 8000};
  const double levels[kBins] = {-110, -80, -32, -60, -90};
  for (int32_t type : {kXYPlot, kSpectrogramPlot}) {
    SCOPED_TRACE(type);
    CSPGraph graph;
    graph.Create(nullptr, 800, 400);
    CSPOut values, producer;
    values.Lock()->GetValue().SetVectorFrom(kBins, axis);
    values.Unlock(true);
    RunAsShell([&] {
      CGraphProxy proxy(graph.GetHandle());
      proxy.AddAxisInputs(1);
      ASSERT_TRUE(proxy.GetXInput()->Connect(&values));
      proxy.CreatePlot(0, type);
      ASSERT_TRUE(proxy.GetYInput(0)->Connect(&producer));
    });
    RunAsShell([&] {
      ASSERT_TRUE(producer.SetSynchronous(true));
      producer.BeginWrite();
      producer.GetValue().SetVectorFrom(kBins, levels);
      producer.EndWrite();
      producer.SetSynchronous(false);
    });
    CDataSet* pSet = graph.Data().FindDataSet(L"Y0");
    ASSERT_NE(pSet, nullptr);
    if (type == kXYPlot) {
      auto* pXY = static_cast<CXYDataSet*>(pSet);
      RunEventLoopUntil([&] { return pXY->GetLength() == kBins && pXY->GetYArray()[2] == -32; });
      ASSERT_EQ(pXY->GetLength(), kBins);
      EXPECT_EQ(std::vector<double>(pXY->GetXArray(), pXY->GetXArray() + kBins),
                std::vector<double>(axis, axis + kBins));
      EXPECT_EQ(pXY->GetYArray()[2], -32);
    } else {
      const std::span<const double> bins = static_cast<CSpecDataSet*>(pSet)->GetBinAxis();
      EXPECT_EQ(std::vector<double>(bins.begin(), bins.end()), std::vector<double>(axis, axis + kBins));
    }
  }
}

// A picture of the graph shows its cursors as the screen does, over their
// plot.
TEST_F(GraphWindow, ThePictureShowsTheCursors) {
  ShowViews(m_graph, 0b1);
  const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
  const QImage drawn = platform::RenderMetafile(*m_graph.Picture().CreateMetafile(0));
  ASSERT_FALSE(drawn.isNull());
  int red = 0;
  for (int y = plot.top; y < plot.bottom; ++y)
    for (int x = plot.left; x < plot.right; ++x) {
      const QColor c = drawn.pixelColor(x, y);
      red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
    }
  EXPECT_GT(red, 8);
}

// The graph as the screen shows it, painted anew.
QImage PaintedScreen(CSPGraph& graph) {
  graph.GetSurface()->show();
  QCoreApplication::processEvents();
  graph.View().InvalidateRect(graph.View().GetClientRect());
  graph.GetSurface()->repaint();
  return graph.GetSurface()->Composed().convertToFormat(QImage::Format_RGB32);
}

// The graph's picture in the mode, as picture files and pages get it.
QImage Pictured(CSPGraph& graph, int mode) {
  return platform::RenderMetafile(*graph.Picture().CreateMetafile(mode)).convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle that holds every pixel within r that passes the
// test (empty when there is none).
platform::Rect BoundsWhere(const QImage& image, const platform::Rect& r, const std::function<bool(QRgb)>& test) {
  platform::Rect bounds{r.right, r.bottom, r.left, r.top};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (test(image.pixel(x, y)))
        bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x + 1),
                  std::max(bounds.bottom, y + 1)};
  return bounds;
}

platform::Rect BoundsOf(const QImage& image, const platform::Rect& r, QRgb color) {
  return BoundsWhere(image, r, [color](QRgb pixel) { return pixel == color; });
}

// Bounds of the colour and of its darker shades, as the smoothed edges of
// text on black have; for a colour whose channels are 0 or 255.
platform::Rect BoundsOfShades(const QImage& image, const platform::Rect& r, QRgb color) {
  return BoundsWhere(image, r, [color](QRgb pixel) {
    const int shade[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int full[3] = {qRed(color), qGreen(color), qBlue(color)};
    int level = 0;  // of the colour's full channels, all alike
    for (int c = 0; c < 3; ++c) {
      if (full[c] == 0 ? shade[c] != 0 : shade[c] == 0 || (level != 0 && shade[c] != level)) return false;
      if (full[c] != 0) level = shade[c];
    }
    return true;
  });
}

// The share of the pixels of the colour within the rectangle of one image
// that have a pixel of that colour in the other image at most `reach`
// pixels away.
double ShareFoundNear(const QImage& image, const QImage& other, const platform::Rect& r, QRgb color, int reach) {
  int found = 0, all = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      if (image.pixel(x, y) != color) continue;
      ++all;
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy)
        for (int dx = -reach; dx <= reach && !near; ++dx)
          near = other.rect().contains(x + dx, y + dy) && other.pixel(x + dx, y + dy) == color;
      found += near;
    }
  return all ? double(found) / all : 0.0;
}

const QRgb kMarkYellow = qRgb(255, 255, 0);

// One view over x 0 to 20 and y -1 to 1, without a grid, its segments and
// markers shown in yellow.
void ShowMarksInYellow(CSPGraph& graph) {
  RunAsShell([&] {
    CGraphProxy proxy(graph.GetHandle());
    SSPGraphSettings& s = *proxy.GetSettings();
    s.m_nViewMask = 1;
    s.m_appearance.m_grid.nMask = 0;
    s.m_axes[kAxisX].range = {0.0, 20.0, false, {}};
    s.SetVisibleRange(kAxisX, {0.0, 20.0});
    s.m_axes[kAxisY].range = {-1.0, 1.0, false, {}};
    s.SetVisibleRange(kAxisY, {-1.0, 1.0});
    s.m_appearance.m_segments.bShown = 1;
    s.m_appearance.m_segments.colors.screen = platform::Rgb(255, 255, 0);
    s.m_appearance.m_markers.bShown = 1;
    s.m_appearance.m_markers.colors.screen = platform::Rgb(255, 255, 0);
    proxy.SetModified();
  });
}

// The screen as the graph's own repaints leave it, once the events of the
// next 200 ms have run.
QImage ScreenAfterEvents(CSPGraph& graph) {
  QEventLoop loop;
  QTimer::singleShot(200, &loop, &QEventLoop::quit);
  loop.exec();
  QCoreApplication::processEvents();
  return graph.GetSurface()->Composed().convertToFormat(QImage::Format_RGB32);
}

// Marks added to or cleared from a graph on the screen show by themselves,
// with nothing else to repaint it.
TEST_F(GraphWindow, MarksChangedOnAShownGraphShowAtOnce) {
  ShowMarksInYellow(m_graph);
  const platform::Rect graph = m_graph.View().GetClientRect();
  ASSERT_TRUE(BoundsOf(PaintedScreen(m_graph), graph, kMarkYellow).IsEmpty());
  const auto send = [this](graph_req::Request request) {
    platform::PostRequest(m_graph.GetHandle(), std::move(request));
  };
  SSegmentInfo segment;
  segment.start = 2, segment.end = 5, segment.text = L"Lo", segment.style = 1;
  send(graph_req::SAddSegment{segment, 1});
  EXPECT_FALSE(BoundsOf(ScreenAfterEvents(m_graph), graph, kMarkYellow).IsEmpty());
  send(graph_req::SClearSegments{});
  SMarkerInfo marker;
  marker.x = 10, marker.y = -0.5, marker.text = L"Pt";
  send(graph_req::SAddMarker{marker, 1});
  const platform::Rect shown = BoundsOf(ScreenAfterEvents(m_graph), graph, kMarkYellow);
  const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
  EXPECT_FALSE(shown.IsEmpty());
  EXPECT_GT(shown.left, plot.left + plot.Width() / 3);  // the marker at 10, the segment gone
  send(graph_req::SClearMarkers{});
  EXPECT_TRUE(BoundsOf(ScreenAfterEvents(m_graph), graph, kMarkYellow).IsEmpty());
}

// Interval marks in lanes and point marks with a cross and an arrow: the
// picture draws them at the places and sizes of the screen, their captions
// inside the plot under each segment's bar.
TEST_F(GraphWindow, ThePictureDrawsTheMarksAsTheScreenDoes) {
  ShowMarksInYellow(m_graph);
  struct SSegment {
    const wchar_t* text;
    double start, end;
    uint32_t style;  // 4: boundaries over the whole height; 1: caption centred
  };
  for (const SSegment& c : {SSegment{L"Lo", 2, 5, 4}, {L"Mid", 7, 10, 1}, {L"Hi", 12, 15, 1}}) {
    SSegmentInfo segment;
    segment.start = c.start, segment.end = c.end, segment.text = c.text, segment.style = c.style;
    m_graph.Marks().AddSegment(segment, 1);
  }
  SMarkerInfo cross;
  cross.x = 10, cross.y = -0.5, cross.text = L"Pt";
  m_graph.Marks().AddMarker(cross, 1);
  SMarkerInfo arrow;
  arrow.x = 16, arrow.y = 0.5, arrow.text = L"Up", arrow.style = 16 | 4;  // stem above, caption below
  m_graph.Marks().AddMarker(arrow, 1);
  const QImage screen = PaintedScreen(m_graph), picture = Pictured(m_graph, 0);
  ASSERT_EQ(picture.size(), screen.size());
  // The whole graph, so that marks drawn beside the plot count too.
  const platform::Rect graph = m_graph.View().GetClientRect(), plot = m_graph.View().PlotArea(0).GetRect();
  const platform::Rect shown = BoundsOf(screen, graph, kMarkYellow);  // from Lo's boundary to Up's arrow
  EXPECT_NEAR(shown.left, plot.left + plot.Width() / 10, 2);
  EXPECT_NEAR(shown.right, plot.left + plot.Width() * 8 / 10, 12);
  EXPECT_GT(ShareFoundNear(screen, picture, graph, kMarkYellow, 2), 0.9);
  EXPECT_GT(ShareFoundNear(picture, screen, graph, kMarkYellow, 2), 0.9);
}

// A waterfall of 200 spectra spreads its newest lines from the back of the
// plot to the front on the screen, and so do its pictures in screen and in
// printer colours; again after a zoom into the bins, and after the graph
// grew, when the lines it kept fill the back of the larger stack.
TEST_F(GraphWindow, AWaterfallsPicturesSpreadItsLinesAsTheScreenDoes) {
  constexpr int kBins = 64;
  const QRgb fill = qRgb(0, 0, 160), printFill = qRgb(128, 128, 128);
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.AddAxisInputs(1);
    proxy.CreatePlot(0, kWaterfallPlot);
    auto* pParams = static_cast<SSPWaterfallParams*>(proxy.GetYFunctionParams(0));
    ASSERT_NE(pParams, nullptr);
    pParams->m_bActive = 1;
    pParams->m_crSecond = platform::Rgb(0, 0, 160);
    pParams->m_crSecondPrint = platform::Rgb(128, 128, 128);
    SSPGraphSettings& s = *proxy.GetSettings();
    s.m_axes[kAxisX].range = {0.0, kBins - 1.0, false, {}};
    s.SetVisibleRange(kAxisX, {0.0, kBins - 1.0});
    s.m_axes[kAxisY].range = {-140.0, 0.0, false, {}};
    s.SetVisibleRange(kAxisY, {-140.0, 0.0});
    proxy.SetModified();
  });
  auto* pSet = static_cast<CSpecDataSet*>(m_graph.Data().FindDataSet(L"Y0"));
  ASSERT_NE(pSet, nullptr);
  PaintedScreen(m_graph);  // sizes the history to the plot
  pSet->SetDisplayFrames(pSet->GetHistoryLength());  // a line for each spectrum
  for (int k = 0; k < 200; ++k) {
    std::vector<double> levels(kBins);
    for (int j = 0; j < kBins; ++j) levels[j] = j % 16 < 8 ? -20 - k % 7 : -130;  // four plateaus
    pSet->AddSpectrum(levels);
  }
  const auto compare = [&](const char* when, bool full) {
    SCOPED_TRACE(when);
    const QImage screen = PaintedScreen(m_graph), pictures[2] = {Pictured(m_graph, 0), Pictured(m_graph, 1)};
    const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
    const platform::Rect shown = BoundsOf(screen, plot, fill);
    ASSERT_FALSE(shown.IsEmpty());
    if (full) {  // from the back block at the top right to the front at the bottom left
      EXPECT_LT(shown.top - plot.top, plot.Height() / 4);
      EXPECT_GT(shown.bottom - plot.top, plot.Height() * 3 / 4);
      EXPECT_LT(shown.left - plot.left, plot.Width() / 10);
    }
    for (int mode : {0, 1}) {
      SCOPED_TRACE(mode);
      const platform::Rect pictured = BoundsOf(pictures[mode], plot, mode == 0 ? fill : printFill);
      for (auto edge : {&platform::Rect::left, &platform::Rect::top, &platform::Rect::right, &platform::Rect::bottom})
        EXPECT_NEAR(pictured.*edge, shown.*edge, 6);
    }
  };
  compare("first", true);
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.GetSettings()->SetVisibleRange(kAxisX, {10.0, 40.0});
    proxy.SetModified();
  });
  compare("zoomed", true);
  m_graph.GetSurface()->resize(1800, 600);
  compare("grown", false);
}

// Print through the proxy: the options stay in the print settings; a file
// holds the graph's picture; failures leave no file.
TEST_F(GraphWindow, PrintCopiesAndSavesThePictureAndReportsFailures) {
  const SPrintSettings before = GetPrintSettings();
  QTemporaryDir folder;
  const std::wstring png = folder.filePath("g.png").toStdWString();
  auto print = [&](std::vector<std::wstring> texts, std::vector<wchar_t> letters) {
    std::vector<CommandWord> words;
    for (const std::wstring& text : texts) words.push_back({CommandWord::kPlain, text});
    std::vector<OptionEntry> options;
    for (wchar_t letter : letters) options.push_back({letter, L""});
    bool bResult = false;
    RunAsShell([&] { bResult = CGraphProxy(m_graph.GetHandle()).PrintOrCopy(words, options); });
    return bResult;
  };

  ASSERT_TRUE(print({png}, {L'g', L'S'}));
  EXPECT_EQ(GetPrintSettings().m_nFileFormat, 2);
  EXPECT_EQ(GetPrintSettings().m_nPictureMode, 0);
  const QImage saved(QString::fromStdWString(png));
  const QImage drawn = platform::RenderMetafile(*m_graph.Picture().CreateMetafile(0));
  ASSERT_EQ(saved.size(), QSize(1600, 400));
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32));

  ASSERT_TRUE(print({L"clipboard"}, {L'P', L'B'}));  // the options stay for later requests
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1600, 400));
  EXPECT_EQ(GetPrintSettings().m_nFileFormat, 1);
  EXPECT_EQ(GetPrintSettings().m_nPictureMode, 1);

  struct SFailure {
    const char* m_pszName;
    std::vector<std::wstring> m_words;
  };
  const SFailure failures[] = {
      {"no such folder", {folder.filePath("none/g.bmp").toStdWString()}},
      {"a folder", {folder.path().toStdWString()}},
      {"the print dialog, cancelled without a display", {}},
  };
  for (const SFailure& c : failures) EXPECT_FALSE(print(c.m_words, {})) << c.m_pszName;
  // The printer always succeeds: without one the user is told instead.
  EXPECT_TRUE(print({L"Printer"}, {}));
  m_graph.View().SetClientSize({0, 0});
  EXPECT_FALSE(print({folder.filePath("empty.emf").toStdWString()}, {L'E'})) << "empty picture";
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"g.png"});
  ModifyPrintSettings([&](SPrintSettings& s) { s = before; });
}

// What CursorPosition, PlayCursor, the marks and the meta-segment keywords
// send, from a shell thread through the proxy.
TEST_F(GraphWindow, ProxyMovesCursorsAndMarksEveryView) {
  ShowViews(m_graph, 0b011);
  CSPIn macro;
  ASSERT_TRUE(macro.Connect(m_graph.Data().GetOutputPort(1)));
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.SetCursorPosition(2, 0.5, 0.25, 1);
    proxy.ShowPlayCursor(0.3, 0.7);
    proxy.AddSegment(L"Stem", 0.1, 0.2, 0.5, 13);
    proxy.AddMarker(L"Onset", 0.4, 0.0, 2);
  });
  for (int v : {0, 1}) {
    CCursorPair& pair = m_graph.PlotView(v).GetCursorPair();
    EXPECT_NEAR(pair.Second().GetX(), 0.5, 1e-9);
    EXPECT_EQ(pair.Dragged(), &pair.Second());
    EXPECT_TRUE(m_graph.PlotView(v).GetPlayCursor().IsVisible());
    EXPECT_EQ(m_graph.View().Segments(v).AssignLanes(3).size(), 1u);
  }
  EXPECT_EQ(m_graph.View().Segments(7).AssignLanes(3).size(), 1u);  // every view, shown or not
  // The cursor state goes out once the shell has its answer.
  RunEventLoopUntil([&] { return macro.GetData() && macro.GetData()->GetElement(0, 0) != 0.0; });
  ASSERT_EQ(macro.GetData()->GetRows(), 20);
  EXPECT_EQ(macro.GetData()->GetElement(0, 0), 2.0);  // cursor 2 in hand
  EXPECT_NEAR(macro.GetData()->GetElement(10, 0), 0.5, 1e-9);
  EXPECT_NEAR(macro.GetData()->GetElement(11, 0), 0.25, 1e-9);

  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.HidePlayCursor();
    proxy.ClearSegments();
  });
  EXPECT_FALSE(m_graph.PlotView(0).GetPlayCursor().IsVisible());
  EXPECT_EQ(m_graph.View().Segments(0).AssignLanes(3).size(), 0u);
}

TEST_F(GraphWindow, MetaSegmentRequestsAddFindAndRemoveByExactName) {
  ShowViews(m_graph, 0b011);
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    SMetaSegmentInfo info;
    info.name = L"SEG";
    info.views = 0b10;
    info.left = 0.1, info.right = 0.2, info.top = 0.5, info.bottom = -0.5;
    proxy.AddMetaSegment(&info, true);
    info.name = L"seg";
    proxy.AddMetaSegment(&info, false);
    info.text = L"updated";
    info.views = 0b01;
    proxy.AddMetaSegment(&info, true);  // the same name: an update, moved to view 1
    proxy.AddMetaSegment(nullptr, true);  // only repaints

    int32_t count = -1;
    EXPECT_TRUE(proxy.GetMetaSegment(nullptr, count));
    EXPECT_EQ(count, 2);
    SMetaSegmentInfo found;
    found.name = L"seg";
    int32_t index = -1;
    EXPECT_TRUE(proxy.GetMetaSegment(&found, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(found.text, L"updated");
    found.name = L"Seg";
    index = -1;
    EXPECT_FALSE(proxy.GetMetaSegment(&found, index));
    EXPECT_EQ(index, -1);
    index = 0;
    EXPECT_TRUE(proxy.GetMetaSegment(&found, index));
    EXPECT_EQ(found.name, L"SEG");
    index = 2;
    EXPECT_FALSE(proxy.GetMetaSegment(&found, index));
  });
  EXPECT_TRUE(m_graph.PlotView(0).FindMetaSegment(L"seg"));
  EXPECT_FALSE(m_graph.PlotView(1).FindMetaSegment(L"seg"));
  EXPECT_TRUE(m_graph.PlotView(1).FindMetaSegment(L"SEG"));
  RunAsShell([&] { CGraphProxy(m_graph.GetHandle()).RemoveMetaSegment(L"Seg"); });
  EXPECT_EQ(m_graph.MetaSegments().GetCount(), 2);
  RunAsShell([&] { CGraphProxy(m_graph.GetHandle()).RemoveMetaSegment(L"SEG"); });
  EXPECT_EQ(m_graph.MetaSegments().GetCount(), 1);
  EXPECT_FALSE(m_graph.PlotView(1).FindMetaSegment(L"SEG"));
  RunAsShell([&] { CGraphProxy(m_graph.GetHandle()).RemoveMetaSegment(L""); });
  EXPECT_EQ(m_graph.MetaSegments().GetCount(), 0);
  EXPECT_FALSE(m_graph.PlotView(0).FindMetaSegment(L"seg"));
}

// Sets the overview flag, and the cursor flags, through a shell's commit;
// with zoom the x view is the second quarter of the range.
void SetOverview(CSPGraph& graph, bool on, int cursor1, bool zoom = false) {
  RunAsShell([&] {
    CGraphProxy proxy(graph.GetHandle());
    SSPGraphSettings* pSettings = proxy.GetSettings();
    if (zoom) {
      const SAxisRange& x = pSettings->m_axes[kAxisX].range;
      pSettings->SetVisibleRange(kAxisX, {x.dMin + (x.dMax - x.dMin) / 4, x.dMin + (x.dMax - x.dMin) / 2});
    }
    pSettings->m_bOverview = on;
    pSettings->m_bCursor1 = cursor1;
    proxy.SetModified();
  });
}

// Two views enter and leave the overview together; cursor flags applied
// meanwhile wait for its end instead of showing cursors over the rectangle,
// and the rectangle the user moved in one view becomes the graph's zoom.
TEST_F(GraphWindow, TheOverviewSwitchesFromTheSettingsInEveryView) {
  ShowViews(m_graph, 0b011);
  SetOverview(m_graph, true, 1, true);
  for (int v : {0, 1}) {
    EXPECT_TRUE(m_graph.PlotView(v).InOverview()) << v;
    EXPECT_FALSE(m_graph.PlotView(v).GetCursorPair().IsEnabled(2)) << v;
  }
  SetOverview(m_graph, true, 0);
  EXPECT_FALSE(m_graph.PlotView(0).GetCursorPair().IsEnabled(2));

  CGOCursorWnd& view = m_graph.PlotView(0);
  const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
  const platform::Rect r = view.GetOverviewSegment().CalcPixelRect(plot);
  const platform::Point inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  using platform::MouseEvent;
  const SSPGraphSettings& s = *m_graph.GetCurrentSettings();
  const double before = s.GetVisibleRange(kAxisX).low;
  // Move the rectangle to the right, then end the overview.
  m_graph.View().OnMouse({MouseEvent::kDown, MouseEvent::kLeft, inside, platform::MK_LBUTTON});
  m_graph.View().OnMouse({MouseEvent::kMove, MouseEvent::kNone, {inside.x + 100, inside.y}, platform::MK_LBUTTON});
  m_graph.View().OnMouse({MouseEvent::kUp, MouseEvent::kLeft, {inside.x + 100, inside.y}, 0});
  SMetaSegmentInfo rect;
  view.GetOverviewSegment().GetBounds(rect);
  SetOverview(m_graph, false, 0);
  for (int v : {0, 1}) {
    EXPECT_FALSE(m_graph.PlotView(v).InOverview()) << v;
    EXPECT_FALSE(m_graph.PlotView(v).GetCursorPair().IsEnabled(1)) << v;  // switched off meanwhile
    EXPECT_TRUE(m_graph.PlotView(v).GetCursorPair().IsEnabled(2)) << v;
  }
  EXPECT_GT(rect.left, before);
  EXPECT_NEAR(m_graph.GetCurrentSettings()->GetVisibleRange(kAxisX).low, rect.left, 1e-9);
  EXPECT_NEAR(m_graph.GetCurrentSettings()->GetVisibleRange(kAxisX).high, rect.right, 1e-9);
}

// Zoomed to 5..10 of the range 0..20, the overview draws a segment mark
// over 6..9 and a point mark at 16 with their captions at those values on
// the full range, on the screen and in the picture; leaving it brings the
// zoomed mapping back, where the point mark lies outside.
TEST_F(GraphWindow, TheOverviewDrawsTheMarksAtTheirValuesOnTheFullRange) {
  ShowMarksInYellow(m_graph);
  const QRgb markCyan = qRgb(0, 255, 255);
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.GetSettings()->m_appearance.m_markers.colors.screen = platform::Rgb(0, 255, 255);
    proxy.SetModified();
  });
  SSegmentInfo segment;
  segment.start = 6, segment.end = 9, segment.text = L"B", segment.style = 4 | 1;  // boundaries, caption centred
  m_graph.Marks().AddSegment(segment, 1);
  SMarkerInfo arrow;
  arrow.x = 16, arrow.y = 0.5, arrow.text = L"Up", arrow.style = 16 | 4;  // stem above, caption below
  m_graph.Marks().AddMarker(arrow, 1);
  SetOverview(m_graph, false, 0, true);
  const platform::Rect graph = m_graph.View().GetClientRect(), plot = m_graph.View().PlotArea(0).GetRect();
  const auto check = [&](const char* when, double low, double high) {
    SCOPED_TRACE(when);
    const QImage images[2] = {PaintedScreen(m_graph), Pictured(m_graph, 0)};
    for (const QImage& image : images) {
      const platform::Rect segments = BoundsOf(image, graph, kMarkYellow);
      EXPECT_NEAR(segments.left, ValueToPixelX(6, low, high, plot), 2);
      EXPECT_NEAR(segments.right - 1, ValueToPixelX(9, low, high, plot), 2);
      const platform::Rect markers = BoundsOfShades(image, graph, markCyan);
      if (high < 16) {
        EXPECT_TRUE(markers.IsEmpty());
      } else {
        // The stem's top stands over the point, the caption under its tip.
        const platform::Rect top{markers.left, markers.top, markers.right, markers.top + 1};
        const platform::Rect stem = BoundsOf(image, top, markCyan);
        const int x = ValueToPixelX(16, low, high, plot);
        EXPECT_NEAR(stem.left, x, 1);
        EXPECT_NEAR((markers.left + markers.right) / 2, x, 3);
        EXPECT_GT(markers.Width(), 12);
        EXPECT_GT(markers.bottom, ValueToPixelY(0.5, -1, 1, plot) + 12);
      }
    }
  };
  check("zoomed", 5, 10);
  SetOverview(m_graph, true, 0);
  ASSERT_TRUE(m_graph.PlotView(0).InOverview());
  check("overview", 0, 20);
  SetOverview(m_graph, false, 0);
  check("zoomed again", 5, 10);
}

// A graph that does not own its ranges always shows them whole: its
// segment marks stand at their values there, on the screen and in the
// picture.
TEST(GraphWithoutZoom, DrawsTheMarksAtTheirValues) {
  platform::InitWindowMessages();
  CSPGraph graph(1);
  graph.Create(nullptr, 1600, 400);
  ShowMarksInYellow(graph);
  SSegmentInfo segment;
  segment.start = 6, segment.end = 9, segment.text = L"B", segment.style = 4 | 1;
  graph.Marks().AddSegment(segment, 1);
  const platform::Rect plot = graph.View().PlotArea(0).GetRect();
  for (const QImage& image : {PaintedScreen(graph), Pictured(graph, 0)}) {
    const platform::Rect shown = BoundsOf(image, graph.View().GetClientRect(), kMarkYellow);
    EXPECT_NEAR(shown.left, ValueToPixelX(6, 0, 20, plot), 2);
    EXPECT_NEAR(shown.right - 1, ValueToPixelX(9, 0, 20, plot), 2);
  }
}

// A minute recorded in tenths of a second while the window is shown and
// repaints as the data come: once the link goes, the envelope (a level
// rising from 0 to 1 over the y range -1 to 1) is drawn up to the right
// end of the plot, also where it runs along the top edge. A picture of it
// computes one entry per pixel column of its own: the screen's for a
// picture of the screen's size, five times as many for a page five times
// as wide.
TEST_F(GraphWindow, AMinuteRecordedWhileShownIsDrawnToItsEndAndPicturedAtItsOwnColumns) {
  constexpr int kRate = 16000, kSeconds = 60, kBlock = kRate / 10;
  CSPOut producer;
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.AddAxisInputs(1);
    proxy.CreatePlot(0, 3);
    auto* pParams = static_cast<SSPWaveFunctionParams*>(proxy.GetYFunctionParams(0));
    ASSERT_NE(pParams, nullptr);
    pParams->m_nCount = kRate * kSeconds;
    SSPGraphSettings* pSettings = proxy.GetSettings();
    pSettings->m_axes[kAxisX].range.dMin = 0;
    pSettings->m_axes[kAxisX].range.dMax = kSeconds;
    pSettings->m_axes[kAxisY].range.dMin = -1;
    pSettings->m_axes[kAxisY].range.dMax = 1;
    pSettings->SetVisibleRange(kAxisX, {0, kSeconds});
    pSettings->SetVisibleRange(kAxisY, {-1, 1});
    proxy.SetModified();
    ASSERT_TRUE(proxy.GetYInput(0)->Connect(&producer));
  });
  m_graph.GetSurface()->show();
  platform::ServedThread shell([&] {
    producer.SetSynchronous(true);
    std::vector<double> frame(kBlock);
    for (int block = 0; block < kSeconds * 10; ++block) {
      std::fill(frame.begin(), frame.end(), double(block) / (kSeconds * 10));
      producer.BeginWrite();
      producer.GetValue().SetVectorFrom(kBlock, frame.data());
      producer.EndWrite();
    }
    producer.SetSynchronous(false);
  });
  platform::ServeEventLoopUntil([&] {
    m_graph.View().InvalidateRect(m_graph.View().GetClientRect());
    m_graph.GetSurface()->repaint();
    return shell.HasEnded();
  });
  shell.Join();
  auto* pWave = static_cast<CWaveDataSet*>(m_graph.Data().FindDataSet(L"Y0"));
  ASSERT_NE(pWave, nullptr);
  EXPECT_EQ(pWave->GetSamplesRecorded(), uint64_t(kRate) * kSeconds);
  const platform::Rect plot = m_graph.View().PlotArea(0).GetRect();
  RunEventLoopUntil([&] {
    m_graph.View().InvalidateRect(m_graph.View().GetClientRect());
    m_graph.GetSurface()->repaint();
    return pWave->IsReadMode() && !m_graph.Data().FindFunction(L"Y0")->IsComputing() &&
           pWave->GetCount() == pWave->GetCapacity();
  });
  // Painted until the worker's picture is on the screen: the curve crosses
  // the middle column at half the height of the plot's upper half.
  const QImage& shown = m_graph.GetSurface()->Composed();
  const auto bright = [&](int x, int yFrom, int yTo) {
    for (int y = yFrom; y < yTo; ++y)
      if (qGray(shown.pixel(x, y)) > 200) return true;
    return false;
  };
  const int middle = (plot.left + plot.right) / 2, quarter = plot.top + plot.Height() / 4;
  RunEventLoopUntil([&] {
    m_graph.View().InvalidateRect(m_graph.View().GetClientRect());
    m_graph.GetSurface()->repaint();
    return bright(middle, quarter - 3, quarter + 3);
  });
  // The last second lies at the top of the plot, under the x top scale's
  // band: every column of it shows the curve.
  const int lastSecond = plot.Width() / kSeconds;
  int drawn = 0;
  for (int x = plot.right - lastSecond; x < plot.right; ++x) drawn += bright(x, plot.top, plot.top + 10);
  EXPECT_EQ(drawn, lastSecond);
  const double* pMax = pWave->GetMaxArray();
  EXPECT_NEAR(pMax[pWave->GetCapacity() - 1], 1.0, 0.01);

  const platform::Rect client = m_graph.View().GetClientRect();
  ASSERT_NE(m_graph.Picture().CreateMetafile(0), nullptr);
  EXPECT_EQ(pWave->GetCapacity(), static_cast<uint32_t>(plot.Width()));
  ASSERT_NE(m_graph.Picture().CreateMetafile(0, {5 * client.Width(), client.Height()}), nullptr);
  EXPECT_EQ(pWave->GetCapacity(), static_cast<uint32_t>(5 * plot.Width()));
  EXPECT_NEAR(pWave->GetMaxArray()[pWave->GetCapacity() - 1], 1.0, 0.01);
}

// --- Zoom ------------------------------------------------------------------

CShell& ZoomShell() {
  static CShellServices services;
  static CShell shell(nullptr, &services);
  return shell;
}

// SET g XScale <arguments> /V=<zoom> /A, as a macro runs it in a shell thread.
void ZoomByCommand(CSPGraph& graph, std::vector<std::wstring> arguments, const std::wstring& zoom) {
  RunAsShell([&] {
    std::vector<CommandWord> words{{CommandWord::kPlain, L"g"}, {CommandWord::kPlain, L"XScale"}};
    for (std::wstring& argument : arguments) words.push_back({CommandWord::kPlain, std::move(argument)});
    const std::vector<OptionEntry> options{{L'V', zoom}, {L'A', L""}};
    EXPECT_EQ(SetGraphCommand(ZoomShell(), words, options, graph.GetHandle()), 0);
  });
}

// What a macro does to zoom to x 2..5.
void ZoomByMacro(CSPGraph& graph) { ZoomByCommand(graph, {L"2", L"5"}, L"1"); }

// A graph over x 0..10 with cursors in views 1 and 2 and an XY plot Y0 in view 1.
class GraphZoom : public GraphWindow {
 protected:
  void SetUp() override {
    GraphWindow::SetUp();
    m_graph.SetDisplay(&m_owner, &kSender);
    ShowViews(m_graph, 0b11);
    RunAsShell([&] {
      CGraphProxy proxy(m_graph.GetHandle());
      proxy.AddAxisInputs(2);
      proxy.CreatePlot(0, kXYPlot);
      SSPGraphSettings* pSettings = proxy.GetSettings();
      pSettings->m_axes[kAxisX].range = {0.0, 10.0, false, {}};
      pSettings->SetVisibleRange(kAxisX, {0.0, 10.0});
      proxy.SetModified();
    });
  }
  void TearDown() override { m_graph.SetDisplay(nullptr, nullptr); }

  // Everything that shows the x axis shows min..max: the view's state, the
  // settings record that macros read, the plots and their data sets, both
  // views with their cursors, and the bottom scale's ticks.
  void ExpectXShown(double min, double max) {
    double viewMin = 0, viewMax = 0;
    ASSERT_TRUE(m_graph.View().GetView(kAxisX, viewMin, viewMax));
    EXPECT_NEAR(viewMin, min, 1e-9);
    EXPECT_NEAR(viewMax, max, 1e-9);
    const SViewRange x = m_graph.GetCurrentSettings()->GetVisibleRange(kAxisX);
    EXPECT_NEAR(x.low, min, 1e-9);
    EXPECT_NEAR(x.high, max, 1e-9);
    std::vector<std::pair<std::string, const CCoordinateObject*>> shown;
    for (CFunction* pFunction : m_graph.Data().Functions()) shown.emplace_back("plot", pFunction);
    for (CDataSet* pSet : m_graph.Data().DataSets()) shown.emplace_back("data set", pSet);
    for (int v : {0, 1}) {
      shown.emplace_back("view " + std::to_string(v + 1), &m_graph.PlotView(v).GetCoordinates());
      shown.emplace_back("cursor of view " + std::to_string(v + 1), &m_graph.PlotView(v).GetCursorPair().First());
    }
    for (const auto& [name, pObject] : shown) {
      EXPECT_NEAR(pObject->X().GetMin(), min, 1e-9) << name;
      EXPECT_NEAR(pObject->X().GetMax(), max, 1e-9) << name;
      EXPECT_DOUBLE_EQ(pObject->X().RangeMax(), 10) << name;
    }
    EXPECT_NEAR(m_graph.View().Scale(0, kSideBottom).GetMinimum(), min, 1e-9);
    EXPECT_NEAR(m_graph.View().Scale(0, kSideBottom).GetMaximum(), max, 1e-9);
  }

  CFakeOwner m_owner;
};

// Every way to zoom ends in the same state. The wheel and the keys reach
// the shell, whose handler zooms as a macro does.
TEST_F(GraphZoom, EveryPathShowsOneRangeEverywhere) {
  struct SPath {
    const char* name;
    std::function<void(CSPGraph&, CFakeOwner&)> zoom;
  };
  const SPath paths[] = {
      {"settings",
       [](CSPGraph& graph, CFakeOwner&) {
         RunAsShell([&] {
           CGraphProxy proxy(graph.GetHandle());
           SSPGraphSettings* pSettings = proxy.GetSettings();
           pSettings->SetVisibleRange(kAxisX, {2, 5});
           proxy.SetModified();
         });
       }},
      {"macro", [](CSPGraph& graph, CFakeOwner&) { ZoomByMacro(graph); }},
      {"wheel",
       [](CSPGraph& graph, CFakeOwner& owner) {
         graph.View().OnWheel({120, {10, 10}, platform::MK_CONTROL});
         ASSERT_EQ(owner.Posted().back().m_nCode, shell_msg::kWheel);
         ZoomByMacro(graph);
       }},
      {"keys",
       [](CSPGraph& graph, CFakeOwner& owner) {
         graph.View().OnKey({true, platform::VK_ADD, false, 0});
         ASSERT_EQ(owner.Posted().back().m_nCode, shell_msg::kKey);
         ZoomByMacro(graph);
       }},
  };
  for (const SPath& path : paths) {
    SCOPED_TRACE(path.name);
    ZoomByCommand(m_graph, {L"*", L"*", L"*", L"*"}, L"r");
    ExpectXShown(0, 10);
    path.zoom(m_graph, m_owner);
    ExpectXShown(2, 5);
  }
}

// The user moves the overview rectangle: when the overview ends, its
// bounds are the zoom everywhere.
TEST_F(GraphZoom, TheOverviewRectangleIsTheZoomEverywhere) {
  ZoomByMacro(m_graph);
  SetOverview(m_graph, true, 1);
  CGOCursorWnd& view = m_graph.PlotView(0);
  const platform::Rect r = view.GetOverviewSegment().CalcPixelRect(m_graph.View().PlotArea(0).GetRect());
  const platform::Point inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  using platform::MouseEvent;
  m_graph.View().OnMouse({MouseEvent::kDown, MouseEvent::kLeft, inside, platform::MK_LBUTTON});
  m_graph.View().OnMouse({MouseEvent::kMove, MouseEvent::kNone, {inside.x + 200, inside.y}, platform::MK_LBUTTON});
  m_graph.View().OnMouse({MouseEvent::kUp, MouseEvent::kLeft, {inside.x + 200, inside.y}, 0});
  SMetaSegmentInfo rect;
  view.GetOverviewSegment().GetBounds(rect);
  SetOverview(m_graph, false, 1);
  ASSERT_GT(rect.left, 2);
  ExpectXShown(rect.left, rect.right);
}

// A shell holds an edit copy it has not committed while the user moves
// the overview's rectangle: the command that ends the overview commits the
// copy, which asks for no zoom of its own, so the rectangle becomes the
// zoom, and later commits keep it.
TEST_F(GraphZoom, AZoomOfTheUserOutlivesACopyTakenBefore) {
  ZoomByMacro(m_graph);
  SetOverview(m_graph, true, 1);
  RunAsShell([&] { CGraphProxy(m_graph.GetHandle()).GetSettings()->m_axes[kAxisX].strTitle = L"time"; });  // no /A
  m_graph.PlotView(0).GetOverviewSegment().SetBounds(3, 7, 1, -1);  // the user's rectangle
  SetOverview(m_graph, false, 1);
  ExpectXShown(3, 7);
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    const SSPGraphSettings* pSettings = proxy.GetSettings();
    EXPECT_EQ(pSettings->m_axes[kAxisX].strTitle, L"time");  // the copy taken before
    EXPECT_EQ(pSettings->GetVisibleRange(kAxisX), (SViewRange{3, 7}));
    proxy.SetModified();
  });
  ExpectXShown(3, 7);
}

// Objects of two plot areas that note, in one list, each visible range
// they are given.
class CZoomProbe : public CGraphObject, public CCoordinateObject {
 public:
  struct SGiven {
    const CZoomProbe* probe;
    uint8_t axis;
    double min, max;
    bool operator==(const SGiven&) const = default;
    friend void PrintTo(const SGiven& given, std::ostream* os) {
      *os << given.probe << " axis " << int(given.axis) << ": " << given.min << ".." << given.max;
    }
  };
  explicit CZoomProbe(std::vector<SGiven>& log) : CCoordinateObject(true), m_log(log) {}
  int Draw(platform::DrawingContext&, const platform::Rect&, int) override { return 0; }
  void SetView(AxisSet mask, double viewMin, double viewMax) override {
    m_log.push_back({this, mask, viewMin, viewMax});
    CCoordinateObject::SetView(mask, viewMin, viewMax);
  }

 private:
  std::vector<SGiven>& m_log;
};

// The commit that ends the overview zooms once, to the rectangle the user
// moved: one walk over the objects, each given every axis once.
TEST_F(GraphZoom, LeavingTheOverviewZoomsOnce) {
  ZoomByMacro(m_graph);
  std::vector<CZoomProbe::SGiven> log;
  CZoomProbe first(log), second(log);
  m_graph.View().PlotArea(0).AddObject(&first, true);
  m_graph.View().PlotArea(1).AddObject(&second, true);
  SetOverview(m_graph, true, 1);
  m_graph.PlotView(0).GetOverviewSegment().SetBounds(3, 7, 1, -1);  // the user's rectangle
  log.clear();
  SetOverview(m_graph, false, 1);
  const SViewRange z = m_graph.GetCurrentSettings()->GetVisibleRange(kAxisZ);
  std::vector<CZoomProbe::SGiven> once;
  for (const CZoomProbe* probe : {&first, &second})
    once.insert(once.end(), {{probe, 1, 3, 7}, {probe, 2, -1, 1}, {probe, 4, z.low, z.high}});
  EXPECT_EQ(log, once);
  ExpectXShown(3, 7);
  for (int v : {0, 1}) m_graph.View().PlotArea(v).RemoveObject(v == 0 ? &first : &second, false);
}

// A cursor left outside the zoom that an overview ends with comes back a
// sixteenth inside it in every view, not only in the view that left the
// overview first.
TEST_F(GraphZoom, EveryViewsCursorsComeIntoTheZoomAnOverviewEndsWith) {
  ZoomByMacro(m_graph);
  m_graph.Marks().MoveCursor(1, 2.5, 0, 0);
  SetOverview(m_graph, true, 1);
  m_graph.PlotView(0).GetOverviewSegment().SetBounds(3, 7, 1, -1);  // the user's rectangle
  SetOverview(m_graph, false, 1);
  for (int v : {0, 1}) EXPECT_DOUBLE_EQ(m_graph.PlotView(v).GetCursorPair().First().GetX(), 3.25) << v;
}

// A plot made after a zoom shows it, also a second plot of a name that one
// has, whether the zoom was committed before the plot was made or comes
// with the plot's own commit, and it keeps showing it when later settings
// add the plots to their views again.
TEST_F(GraphZoom, APlotMadeAfterAZoomShowsIt) {
  ZoomByMacro(m_graph);
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.CreatePlot(1, kXYPlot);
    proxy.CreatePlot(0, kXYPlot);  // Y0 is there already
  });
  ASSERT_EQ(m_graph.Data().Functions().size(), 3u);
  ExpectXShown(2, 5);
  RunAsShell([&] {
    CGraphProxy proxy(m_graph.GetHandle());
    proxy.GetSettings()->m_axes[kAxisX].strTitle = L"time";  // no range changes
    proxy.SetModified();
  });
  ExpectXShown(2, 5);
  // Each plot stands in its view once: the view lets go of it once.
  for (CFunction* pFunction : m_graph.Data().Functions())
    for (int v = 0; v < kGraphViews; ++v)
      EXPECT_LE(std::ranges::count(m_graph.View().PlotArea(v).Objects(), pFunction), 1) << v;

  CSPGraph graph;  // the plot made first, the zoom in the same commit
  graph.Create(nullptr, 800, 400);
  RunAsShell([&] {
    CGraphProxy proxy(graph.GetHandle());
    proxy.AddAxisInputs(1);
    SSPGraphSettings* pSettings = proxy.GetSettings();
    proxy.CreatePlot(0, kXYPlot);
    pSettings->m_axes[kAxisX].range = {0.0, 10.0, false, {}};
    pSettings->SetVisibleRange(kAxisX, {2.0, 5.0});
    proxy.SetModified();
  });
  for (const CCoordinateObject* pObject :
       {static_cast<const CCoordinateObject*>(graph.Data().FindFunction(L"Y0")),
        static_cast<const CCoordinateObject*>(graph.Data().FindDataSet(L"Y0"))}) {
    EXPECT_DOUBLE_EQ(pObject->X().GetMin(), 2);
    EXPECT_DOUBLE_EQ(pObject->X().GetMax(), 5);
  }
}

}  // namespace
