#include "debugger/library_trace_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/devices/audio_device_hooks.h"
#include "audio/files/sound_file_hooks.h"
#include "debugger/debugger_factory.h"
#include "debugger/debugger_links.h"
#include "debugger/shell_debugger.h"
#include "display_items/display_item.h"
#include "display_items/display_requests.h"
#include "items/table/shell_table.h"
#include "library/interpreter/interpreter_test_support.h"
#include "platform/messages/message_box.h"
#include "shell/core/shell_messages.h"
#include "shell/items/shell_instance.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/values/number_parser.h"

namespace {

// The text of a table's rows, first column, joined by "|".
std::wstring FirstColumn(CShell& shell, const std::wstring& name) {
  CShellTable* pTable = shell.FindItemOf<CShellTable>(name);
  std::wstring text;
  for (int32_t r = 0; pTable && r < pTable->GetRowCount(); ++r) {
    std::wstring cell;
    pTable->GetCellText(r, 0, cell);
    text += (r ? L"|" : L"") + cell;
  }
  return text;
}

// The value of a row of the source editor's settings table.
std::wstring Setting(CShell& shell, const std::wstring& parameter) {
  CShellTable* pTable = shell.FindItemOf<CShellTable>(L"srcSettings");
  const int32_t nName = pTable ? pTable->FindField(L"parameter") : -1, nValue = pTable ? pTable->FindField(L"string") : -1;
  for (int32_t r = 0; nName >= 0 && nValue >= 0 && r < pTable->GetRowCount(); ++r) {
    std::wstring name, value;
    pTable->GetCellText(r, nName, name);
    if (name != parameter) continue;
    pTable->GetCellText(r, nValue, value);
    return value;
  }
  return {};
}

// The main dialog of the trace window, standing in for a MENU item: it
// notes what the window shows in the lists it watches and, at the first
// stop, plays the user's clicks as the dialog's messages. A clicked list
// stores its selection when the window asks it to.
class CClickingDialog : public CItem {
 public:
  // A list's new selection (UPDATE), or a button (COMMAND, no variable).
  struct SClick {
    int m_nControl;
    const wchar_t* m_pszVariable;
    std::wstring m_strValue;
    uint32_t m_nMessage = shell_msg::kUpdate;
  };

  // The notes go to `seen`, which outlives the item (the shell deletes it).
  CClickingDialog(std::vector<std::wstring>& seen, std::vector<SClick> clicks, std::function<void()> onStop)
      : m_seen(seen), m_clicks(std::move(clicks)), m_onStop(std::move(onStop)) {}
  int GetTypeCode() const override { return CShell::kMenu; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override {
    int32_t nControl = 0;
    if (words.size() != 2 || options.size() != 1 || !ParseInteger(words[1].m_strText, nControl)) return 0;
    if (options[0].m_cLetter == L'R') Store(shell, nControl);
    if (options[0].m_cLetter != L'W') return 0;
    if (nControl == 13) m_seen.push_back(L"sections " + FirstColumn(shell, L"secTable") + L" at " + Member(shell, L"vSec"));
    if (nControl == 14) m_seen.push_back(L"labels " + FirstColumn(shell, L"labTable"));
    if (nControl == 1) m_seen.push_back(L"line " + Setting(shell, L"showLine"));
    if (nControl == 13 && !m_bClicked) {
      m_bClicked = true;
      if (m_onStop) m_onStop();
      for (const SClick& click : m_clicks) shell.PostMessage(this, click.m_nMessage, click.m_nControl);
      shell.PostMessage(this, shell_msg::kCommand, 70);
    }
    return 0;
  }
  void AppendAttribute(CShell&, const std::vector<std::wstring>& args, std::wstring& text) override {
    if (args.size() == 1 && args[0] == L"!DISPLAY") text += L"mainDisplay";
  }


 private:
  static std::wstring Member(CShell& shell, const wchar_t* pszName) {
    CShellInstance* pObject = shell.FindItemOf<CShellInstance>(L"iDebugObject");
    return pObject ? pObject->GetMembers().Get(pszName) : std::wstring();
  }
  void Store(CShell& shell, int nControl) {
    for (const SClick& click : m_clicks)
      if (click.m_nControl == nControl && click.m_pszVariable)
        if (CShellInstance* pObject = shell.FindItemOf<CShellInstance>(L"iDebugObject"))
          pObject->GetMembers().Set(click.m_pszVariable, click.m_strValue);
  }

  std::vector<std::wstring>& m_seen;
  std::vector<SClick> m_clicks;
  std::function<void()> m_onStop;
  bool m_bClicked = false;
};

using Rect = std::array<int32_t, 4>;

// Display windows that answer their placement requests and nothing else.
class CPlacementRouter : public platform::WindowMessageRouter {
 public:
  CPlacementRouter() { platform::SetWindowMessageRouter(this); }
  ~CPlacementRouter() override { platform::SetWindowMessageRouter(nullptr); }
  bool PostRequest(platform::WindowHandle, std::unique_ptr<platform::WindowRequest>) override { return false; }
  bool SendRequest(platform::WindowHandle hWnd, platform::WindowRequest& request, std::chrono::milliseconds) override {
    auto* pPayload = platform::TypedRequest<display_req::Request>::From(request);
    std::lock_guard lock(m_mutex);
    auto window = m_rects.find(hWnd);
    if (!pPayload || window == m_rects.end()) return false;
    if (auto* pGet = std::get_if<display_req::SGetPlacement>(pPayload)) {
      const Rect& r = window->second;
      *pGet = {r[0], r[1], r[2], r[3]};
      return true;
    }
    if (auto* pSet = std::get_if<display_req::SSetPlacement>(pPayload)) {
      window->second = {pSet->m_nX, pSet->m_nY, pSet->m_nWidth, pSet->m_nHeight};
      return true;
    }
    return false;
  }
  Rect Get(platform::WindowHandle hWnd) {
    std::lock_guard lock(m_mutex);
    return m_rects[hWnd];
  }
  void Set(platform::WindowHandle hWnd, const Rect& rect) {
    std::lock_guard lock(m_mutex);
    m_rects[hWnd] = rect;
  }

 private:
  std::mutex m_mutex;
  std::map<platform::WindowHandle, Rect> m_rects;
};

// What the settings file hands the debugger, and what it was given back.
CShellDebugger::SPlacement g_stored, g_written;

Rect AsRect(const CShellDebugger::SPlacement& p) { return {p.m_nX, p.m_nY, p.m_nWidth, p.m_nHeight}; }

// The debugger's settings come from g_stored and go to g_written.
void LinkStoredPlacement() {
  SDebuggerLinks links = GetDebuggerLinks();
  links.m_readSettings = [](CShellDebugger& debugger) { debugger.MainPlacement() = g_stored; };
  links.m_writeSettings = [](CShellDebugger& debugger) { g_written = debugger.MainPlacement(); };
  SetDebuggerLinks(links);
}

// Lines count from 0 at the first section header.
constexpr const char* kSource =
    "[MACRO main]\n"            // 0
    "NEW INSTANCE iDebugObject dbg\n"
    "iDebugObject make\n"
    "MSG DEBUG INIT /S\n"
    "sub\n"
    "EXIT 0\n"                  // 5
    "[CLASS dbg]\n"
    "public_make:\n"
    "&iDlg := menu\n"
    "&iSrc := srcTable\n"
    "&iSec := secTable\n"       // 10
    "&iLab := labTable\n"
    "&iSrcSettings := srcSettings\n"
    "NEW TABLE srcTable\n"
    "NEW TABLE secTable\n"
    "NEW TABLE labTable\n"      // 15
    "NEW TABLE srcSettings 2 parameter string\n"
    "EXIT\n"
    "[MACRO sub]\n"
    "start: #x := 1\n"
    "private_go:\n"             // 20
    "loop: #y := 2\n"
    "EXIT\n";

class LibraryTraceWindowTest : public ::testing::Test {
 protected:
  LibraryTraceWindowTest() {
    SDebuggerLinks links;
    links.m_makeTraceWindow = &MakeLibraryTraceWindow;
    SetDebuggerLinks(links);
    SetMacroDebuggerFactory(&MakeShellDebugger);
  }
  ~LibraryTraceWindowTest() override {
    SetMacroDebuggerFactory(nullptr);
    SetDebuggerLinks({});
  }

  // Runs main with the dialog as "menu"; what the dialog saw.
  std::vector<std::wstring> Run(std::vector<CClickingDialog::SClick> clicks, std::function<void()> onStop = {},
                                platform::WindowHandle hDisplay = 0) {
    EXPECT_TRUE(m_fixture.Load(kSource));
    CShell* pShell = m_fixture.Start();
    m_seen.clear();
    pShell->AddItem(L"menu", new CClickingDialog(m_seen, std::move(clicks), std::move(onStop)), 0);
    if (hDisplay) {
      auto* pDisplay = new CDisplayItem;
      pDisplay->SetWindow(hDisplay);
      pShell->AddItem(L"mainDisplay", pDisplay, 0);
    }
    m_fixture.Run(L"main");
    return m_seen;
  }

  CInterpreterFixture m_fixture;
  std::vector<std::wstring> m_seen;
};

// Stopped in main: its sections with main chosen and no labels. Choosing
// sub lists its labels and members by text and shows its header; choosing
// a member shows its line.
TEST_F(LibraryTraceWindowTest, ChoosingASectionListsItsLabelsAndALabelShowsItsLine) {
  const std::vector<std::wstring> seen = Run({{13, L"vSec", L"2"}, {14, L"vLab", L"1"}});
  // The stop shows line 4 twice: as the line to show and as the current one.
  const std::vector<std::wstring> expected = {L"sections Macro main|Class dbg|Macro sub at 0",
                                              L"labels ",
                                              L"line 4",
                                              L"line 4",
                                              L"line 18",
                                              L"labels LOOP|private_GO|START",
                                              L"line 20"};
  const auto first = std::find(seen.begin(), seen.end(), expected.front());
  ASSERT_GE(std::distance(first, seen.end()), static_cast<ptrdiff_t>(expected.size()));
  EXPECT_EQ(std::vector<std::wstring>(first, first + static_cast<ptrdiff_t>(expected.size())), expected);
}

// While the macro runs, a command or a key of the main dialog stops it at
// its next statement (sub's first, line 19); a list's new selection does not.
class TraceWindowWhileRunning : public LibraryTraceWindowTest,
                                public ::testing::WithParamInterface<std::pair<uint32_t, bool>> {};

TEST_P(TraceWindowWhileRunning, OnlyACommandOrAKeyStopsTheMacro) {
  const auto [nMessage, bStops] = GetParam();
  // Continue at the first stop, then the message from the stack list. The
  // shell takes one message between two statements: the selections after
  // it keep the continue that the dialog posts last from arriving while
  // the macro runs.
  const CClickingDialog::SClick selection{5, nullptr, {}, shell_msg::kUpdate};
  const std::vector<std::wstring> seen =
      Run({{70, nullptr, {}, shell_msg::kCommand}, {5, nullptr, {}, nMessage}, selection, selection, selection, selection});
  EXPECT_EQ(std::count(seen.begin(), seen.end(), L"line 19") > 0, bStops);
}

INSTANTIATE_TEST_SUITE_P(Messages, TraceWindowWhileRunning,
                         ::testing::Values(std::pair{shell_msg::kUpdate, false}, std::pair{shell_msg::kCommand, true},
                                           std::pair{shell_msg::kKey, true}));

// A label text that no longer names a label, or a selection outside the
// list, leaves the source where it was.
TEST_F(LibraryTraceWindowTest, AChoiceOutsideTheListsShowsNothing) {
  const std::vector<std::wstring> seen = Run({{13, L"vSec", L"7"}, {14, L"vLab", L"5"}});
  for (const std::wstring& line : seen) EXPECT_NE(line, L"line 18");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), L"labels "), 2);
}

// Buttons that find nothing to act on tell the user in a box; headless
// nobody waits for it.
TEST_F(LibraryTraceWindowTest, UserErrorsShowAMessageBox) {
  static std::vector<std::wstring> s_boxes;
  s_boxes.clear();
  platform::SetMessageBoxPresenter([](const std::wstring& text, const std::wstring& caption, uint32_t type) {
    s_boxes.push_back(caption + L": " + text + (type == (platform::MB_OK | platform::MB_ICONINFORMATION) ? L"" : L" ?"));
    return static_cast<int>(platform::IDOK);
  });
  Run({{92, nullptr, L"", shell_msg::kCommand}, {93, nullptr, L"", shell_msg::kCommand},
       {91, nullptr, L"", shell_msg::kCommand}, {64, nullptr, L"", shell_msg::kCommand}});
  platform::SetMessageBoxPresenter(nullptr);
  // Without a breakpoints list, the breakpoint button does nothing.
  EXPECT_EQ(s_boxes, (std::vector<std::wstring>{L"Debug: No soundfile selected for playing.",
                                                L"Debug: No soundfile selected for activating.",
                                                L"Debug: No soundfile selected for unloading."}));
}

struct SPlacementCase {
  const char* m_pszName;
  CShellDebugger::SPlacement m_stored;
  Rect m_shown;  // where the display stands at the stop
};
void PrintTo(const SPlacementCase& c, std::ostream* os) { *os << c.m_pszName; }

class TraceWindowPlacement : public LibraryTraceWindowTest, public ::testing::WithParamInterface<SPlacementCase> {
 protected:
  TraceWindowPlacement() { LinkStoredPlacement(); }
  CPlacementRouter m_router;
};

// The display takes the stored placement when the window is built (one
// never stored leaves it where it is) and hands back, when the debugger
// switches off, where the user left it.
TEST_P(TraceWindowPlacement, TheDisplayTakesTheStoredPlacementAndHandsBackTheLast) {
  constexpr platform::WindowHandle kDisplay = 501;
  m_router.Set(kDisplay, {0, 0, 640, 480});
  g_stored = GetParam().m_stored;
  g_written = {};
  Rect shown{};
  Run({}, [&] {
    shown = m_router.Get(kDisplay);
    m_router.Set(kDisplay, {30, 40, 500, 400});
  }, kDisplay);
  EXPECT_EQ(shown, GetParam().m_shown);
  EXPECT_EQ(AsRect(g_written), (Rect{30, 40, 500, 400}));
}

INSTANTIATE_TEST_SUITE_P(Stored, TraceWindowPlacement,
                         ::testing::Values(SPlacementCase{"placed", {10, 20, 300, 200}, {10, 20, 300, 200}},
                                           SPlacementCase{"neverStored", {}, {0, 0, 640, 480}}),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

// Without a display that answers, the stored placement survives as it was.
TEST_F(LibraryTraceWindowTest, WithoutADisplayTheStoredPlacementSurvives) {
  LinkStoredPlacement();
  g_stored = {10, 20, 300, 200};
  g_written = {};
  Run({});
  EXPECT_EQ(AsRect(g_written), (Rect{10, 20, 300, 200}));
}

}  // namespace

namespace {

struct SSoundCase {
  const char* m_pszName;
  int m_nButton;
  std::wstring m_strAfter;  // the current file's name and the played wave's length
};
void PrintTo(const SSoundCase& c, std::ostream* os) { *os << c.m_pszName; }

// The program's environment: sources, sound files and audio devices.
class LibrarySoundTest : public LibraryTraceWindowTest, public ::testing::WithParamInterface<SSoundCase> {
 protected:
  CAudioDeviceHooks<CSoundFileHooks<CSourceLoaderHooks>> m_hooks;
  CInterpreterFixture m_soundFixture{&m_hooks};
};

// The shipped library's debug object plays or activates the sound file
// chosen in the sound-file view (of two small files, the first): playing
// leaves the macro's current file as it was, activating changes it.
TEST_P(LibrarySoundTest, TheLibraryPlaysOrActivatesTheChosenSoundfile) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zeq_trace_sound_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ifstream library(std::filesystem::path(ZEQ_SOURCE_DIR) / "app/zeq.lib", std::ios::binary);
  std::ostringstream source;
  source << library.rdbuf();
  source << "[MACRO main]\n"
            "NEW TABLE samples 1\n"
            "SET samples DEFINE 0 NUMBER x\n"
            "FOR #i := 0 TO $#i < 800 STEP #i := EVAL $#i + 1\n"
            "  SET samples * x $(EVAL 0.5 * Sin($#i / 4))\n"
            "END\n"
            "LOAD SOUNDFILE '" << folder.string() << "/a.wav' 8000 1 PCM16 wave /C\n"
            "NEW WAVE wa 0_800\n"
            "SET wa COPY samples\n"
            "LOAD SOUNDFILE '" << folder.string() << "/b.wav' 8000 1 PCM16 wave /C\n"
            "NEW INSTANCE iDebugObject DEBUGWINDOW\n"
            "FOR #i := 0 TO $#i < 5 STEP #i := EVAL $#i + 1\n"
            "  #v := WORD $#i iSrc iSec iLab iSnd iSrcSettings\n"
            "  iDebugObject[$#v] := t$#v\n"
            "END\n"
            "NEW TABLE tiSrc\n"
            "NEW TABLE tiSec\n"
            "NEW TABLE tiLab\n"
            "NEW TABLE tiSnd 6 rate channels access type format name\n"
            "NEW TABLE tiSrcSettings 2 parameter string\n"
            "iDebugObject[iDlg] := menu\n"
            "MSG DEBUG INIT /S\n"
            "WRITELOG '$CSF ~iDebugWave[!LENGTH] RC $RC'\n"
            "EXIT 0\n";
  ASSERT_TRUE(m_soundFixture.Load(source.str()));
  CShell* pShell = m_soundFixture.Start();
  // The sound-file view, then the button.
  pShell->AddItem(L"menu",
                  new CClickingDialog(m_seen,
                                      {{57, nullptr, L"", shell_msg::kCommand},
                                       {GetParam().m_nButton, nullptr, L"", shell_msg::kCommand}},
                                      {}),
                  0);
  const std::vector<std::wstring> log = m_soundFixture.Run(L"main");
  std::filesystem::remove_all(folder);
  EXPECT_EQ(log, std::vector<std::wstring>{folder.wstring() + L"/" + GetParam().m_strAfter + L" RC 0"});
}

INSTANTIATE_TEST_SUITE_P(Buttons, LibrarySoundTest,
                         ::testing::Values(SSoundCase{"play", 92, L"b.wav 800"},
                                           SSoundCase{"activate", 93, L"a.wav "}),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

}  // namespace
