/*
 * Drives the GRAPH command and its attribute reader against a fake graph window and checks the
 * settings, commits and titles that result. RunOn turns a line of text into words and options and
 * passes them to SetGraphCommand with the fake's handle; the proxy made there reaches the fake
 * through window requests. The fake hands out its own settings object, so edits show up in it
 * whether or not they are applied. Table-driven tests make a new graph for each case, while all
 * tests share one static shell.
 */
#include "display_items/graph_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display_items/graph_attribute.h"
#include "display_items/graph_proxy.h"
#include "display_items/graph_requests.h"
#include "graph/function_params.h"
#include "graph/graph_settings.h"
#include "graph/plot_kind.h"
#include "items/table/table_row.h"
#include "items/table/table_test_support.h"
#include "platform/ui/window.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/values/sp_in.h"

namespace {

// Macros and the constant lists know the keywords by their positions.
TEST(GraphWords, CommandOrder) {
  // Both lists become wide strings so that the comparison is by text; the raw keyword pointers
  // would compare by address.
  const std::vector<std::wstring> words(GraphCommandWords().begin(), GraphCommandWords().end());
  const std::vector<std::wstring> expected = {
      L"X",           L"Y",         L"Axis",      L"Frame",          L"Markers",     L"BgColors",   L"Legend",
      L"Title",       L"XScale",    L"YScale",    L"Splitters",      L"CursorMode",  L"CursorPosition",
      L"AddPopup",    L"SetPopup",  L"DelPopup",  L"DeletePopup",    L"AddMarker",   L"DelMarker",  L"DeleteMarker",
      L"Print",       L"PlayCursor", L"ZScale",   L"Orientation",    L"Overview"};
  EXPECT_EQ(words, expected);
}

// A graph as the command sees it: a settings edit copy with known ranges,
// and the commits and titles it was sent.
class CFakeGraph : public platform::Window {
 public:
  // Expected values below lean on these ranges: X 0..10, Y -1..1 and Z 0..100. A range that a
  // statement leaves alone must still read so afterwards.
  explicit CFakeGraph(bool bZoomable) : m_pSettings(std::make_shared<SSPGraphSettings>(bZoomable)) {
    m_pSettings->m_axes[kAxisX].range = {0.0, 10.0, false, L""};
    m_pSettings->m_axes[kAxisY].range = {-1.0, 1.0, false, L""};
    m_pSettings->m_axes[kAxisZ].range = {0.0, 100.0, false, L""};
    m_pSettings->m_nViewMask = 0;  // no view yet: Splitters /M keeps what the words add
  }
  // A typed request holds one alternative, so at most one of the branches below acts on it.
  // Requests of other kinds get no answer here.
  void OnRequest(platform::WindowRequest& request) override {
    auto* pRequest = graph_req::TypedRequest::From(request);
    if (!pRequest) return;
    // Shares ownership instead of copying: the proxy edits the very object the test reads, and
    // m_commits alone tells an applied edit from a pending one.
    if (auto* pGet = std::get_if<graph_req::SGetSettings>(pRequest)) pGet->m_pResult = m_pSettings;
    if (auto* pCommit = std::get_if<graph_req::SCommitSettings>(pRequest)) m_commits.push_back(pCommit->m_bApply);
    if (auto* pTitle = std::get_if<graph_req::SSetTitle>(pRequest)) m_titles.push_back(pTitle->m_strTitle);
    // The attribute test expects inputs=1 in the description from this count of 2. Only port 2 has
    // an object behind it; any other index answers null.
    if (auto* pCount = std::get_if<graph_req::SGetInputCount>(pRequest)) pCount->m_nResult = 2;
    if (auto* pPort = std::get_if<graph_req::SGetInputPort>(pRequest))
      pPort->m_pResult = pPort->m_nIndex == 2 ? &m_y0 : nullptr;
  }

  std::shared_ptr<SSPGraphSettings> m_pSettings;
  // One entry for each commit request, true when it asked to apply; empty when the statement sent
  // none.
  std::vector<bool> m_commits;
  std::vector<std::wstring> m_titles;
  CSPIn m_y0;  // the one Y input
};

// Built on first use and kept for the whole run, so an item that one test adds can still be found
// by name in later ones. The services come first because the shell holds a pointer to them and is
// destroyed before them.
CShell& Shell() {
  static CShellServices services;
  static CShell shell(nullptr, &services);
  return shell;
}

// "Keyword arguments ..." on the graph, the options as letters with values
// ("A", "V=1"): the code.
int32_t RunOn(CFakeGraph& graph, const std::wstring& statement, const std::vector<std::wstring>& options = {}) {
  // Word 0 stands for the item name. An empty statement therefore has this word only and tests the
  // missing keyword.
  std::vector<CommandWord> words{{CommandWord::kPlain, L"g"}};
  // Splits at white space with no quoting, so a unit or title in these statements is a single
  // word.
  std::wistringstream split(statement);
  for (std::wstring word; split >> word;) words.push_back({CommandWord::kPlain, word});
  std::vector<OptionEntry> entries;
  // The first character is the option letter, and the value starts after the character that
  // follows it: "F=-1.5" gives F with "-1.5", and "A" gives A with an empty value.
  for (const std::wstring& option : options)
    entries.push_back({option[0], option.size() > 2 ? option.substr(2) : std::wstring()});
  // The proxy is gone when this returns, so the commits can be checked straight away.
  return SetGraphCommand(Shell(), words, entries, graph.GetHandle());
}

// Cuts each character to a char, which is enough for the plain ASCII statements shown in failure
// traces.
std::string Narrow(std::wstring_view text) {
  std::string narrow;
  for (const wchar_t c : text) narrow += static_cast<char>(c);
  return narrow;
}

// One statement with its options, the code it must return and a check on the settings it leaves
// behind.
struct SFieldCase {
  const wchar_t* m_pszStatement;
  std::vector<std::wstring> m_options;
  int32_t m_nCode;
  std::function<void(const SSPGraphSettings&)> m_check;
};

// Each case gets its own graph, so no edit carries over to the next. The check runs for failing
// statements too, because what they set before failing is part of what is tested.
void RunCases(const std::vector<SFieldCase>& cases, bool bZoomable = true) {
  platform::InitWindowMessages();
  for (const SFieldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Narrow(c.m_pszStatement));
    CFakeGraph graph(bZoomable);
    EXPECT_EQ(RunOn(graph, c.m_pszStatement, c.m_options), c.m_nCode);
    c.m_check(*graph.m_pSettings);
  }
}

constexpr platform::Color kRed = platform::Rgb(128, 0, 0);
constexpr platform::Color kWhite = platform::Rgb(255, 255, 255);
const SGraphAppearance kUntouched;  // the look a new settings record starts with

// Sides are bit values, and Both joins two of them: on the X axis Below is 4 and Both is 5, on the
// Y axis Left is 2 and Right is 8. With /P a colour goes to the print member and the screen member
// keeps its start value.
TEST(GraphCommand, AppearanceKeywordsSetTheirFields) {
  RunCases({
      {L"Axis Below Left", {}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_appearance.m_axes[kAxisX].nLabelSide, 4);
         EXPECT_EQ(s.m_appearance.m_axes[kAxisY].nLabelSide, 2);
       }},
      // Axis and Frame take colour names only.
      {L"Axis * * * 200:0:0", {}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_appearance.m_labels.colors.screen, kUntouched.m_labels.colors.screen);
       }},
      {L"Axis * * * 4 * * * RED On Off 5 -1", {}, 0,
       [](const SSPGraphSettings& s) {
         // The number 4 sits where the /P case below has RED and must give the same colour, so a
         // colour can be given by number as well as by name.
         EXPECT_EQ(s.m_appearance.m_labels.colors.screen, kRed);
         EXPECT_EQ(s.m_appearance.m_axisTitles.colors.screen, kRed);
         EXPECT_EQ(s.m_appearance.m_axes[kAxisX].bUnit, 1);
         EXPECT_EQ(s.m_appearance.m_margins.nTop, 5);
         // The -1 for the side margin keeps the old value, while the 5 before it sets the top one.
         EXPECT_EQ(s.m_appearance.m_margins.nSide, kUntouched.m_margins.nSide);
       }},
      {L"Axis * * * RED", {L"P"}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_appearance.m_labels.colors.print, kRed);
         EXPECT_EQ(s.m_appearance.m_labels.colors.screen, kUntouched.m_labels.colors.screen);
       }},
      {L"Frame Both Right WHITE Y", {}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_appearance.m_axes[kAxisX].nScaleSide, 5);
         EXPECT_EQ(s.m_appearance.m_axes[kAxisY].nScaleSide, 8);
         EXPECT_EQ(s.m_appearance.m_scales.pen.color, kWhite);
         EXPECT_EQ(s.m_appearance.m_grid.nMask, 10);
       }},
      {L"Frame * * * * * 40 32 0 7", {}, 0,
       [](const SSPGraphSettings& s) {
         // 40 sub-ticks are refused and 32 are taken, yet the code is 0: SetGraphFrame reports no
         // bad words, unlike ZScale, which returns a code for its sub-ticks.
         EXPECT_EQ(s.m_appearance.m_axes[kAxisX].nSubTicks, kUntouched.m_axes[kAxisX].nSubTicks);
         EXPECT_EQ(s.m_appearance.m_axes[kAxisY].nSubTicks, 32);
         EXPECT_EQ(s.m_appearance.m_scales.nMinorTickLen, 7);
       }},
      {L"Markers On On * 0:0:255 * RED 1:2:3 WHITE", {L"P"}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_appearance.m_segments.bShown, 1);
         EXPECT_EQ(s.m_appearance.m_markers.bShown, 1);
         EXPECT_EQ(s.m_appearance.m_segments.bLanes, 1);
         // A single colour word serves both the segments and the markers.
         EXPECT_EQ(s.m_appearance.m_segments.colors.print, platform::Rgb(0, 0, 255));
         EXPECT_EQ(s.m_appearance.m_markers.colors.print, platform::Rgb(0, 0, 255));
         EXPECT_EQ(s.m_appearance.m_viewTexts.colors[0].print, kRed);
         EXPECT_EQ(s.m_appearance.m_viewTexts.colors[1].print, platform::Rgb(1, 2, 3));
         EXPECT_EQ(s.m_appearance.m_segments.colors.screen, kUntouched.m_segments.colors.screen);
       }},
      {L"BgColors 10:20:30 YELLOW", {}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_appearance.m_frameBack.screen, platform::Rgb(10, 20, 30));
         EXPECT_EQ(s.m_appearance.m_viewBack.screen, platform::Rgb(255, 255, 0));
       }},
      {L"Legend On * WHITE", {}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_appearance.m_legend.bShown, 1);
         EXPECT_EQ(s.m_appearance.m_legend.colors.screen, kWhite);
       }},
      {L"Title On * * First Second", {}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_appearance.m_title.bShown, 1);
         // The words after the colours are lines of one title, joined by a line break.
         EXPECT_EQ(s.m_strTitle, L"First\nSecond");
       }},
  });
}

// Codes 75 and 76 belong to the two depth arguments. BoundedNumber gets n = 9 and n = 10 and asks
// InvalidWordCode for words 11 and 12, so the codes follow one another; 1.5 is above the upper
// bound of 1 and -0.5 below the lower bound of 0.
TEST(GraphCommand, ScalesSetRangesTextsAndInversion) {
  RunCases({
      {L"XScale 2 4 s Time %.2f", {L"I", L"L"}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_axes[kAxisX].range.dMin, 2.0);
         // Setting the full range also moves the visible range, so a former zoom does not outlive
         // new limits.
         EXPECT_EQ(s.GetVisibleRange(kAxisX).high, 4.0);
         EXPECT_TRUE(s.m_axes[kAxisX].range.bInverted);
         // The mirror mask has bit 1 for X and bit 2 for Y, and it follows the inversion of each
         // axis.
         EXPECT_EQ(s.m_nMirror, 1);
         EXPECT_EQ(s.m_axes[kAxisX].strUnit, L"s");
         EXPECT_EQ(s.m_axes[kAxisX].strTitle, L"Time");
         EXPECT_EQ(s.m_axes[kAxisX].range.strFormat, L"%.2f");
         EXPECT_TRUE(s.m_bXLogarithmic);
       }},
      // Numbers out of order change nothing, not even the inversion.
      {L"XScale 10 0 * * *", {L"I"}, 0,
       [](const SSPGraphSettings& s) {
         // The 10 is still the fake's own maximum: 10 < 0 fails, so Scale skips the range block,
         // goes on to the texts and returns 0.
         EXPECT_EQ(s.m_axes[kAxisX].range.dMax, 10.0);
         EXPECT_FALSE(s.m_axes[kAxisX].range.bInverted);
         EXPECT_EQ(s.m_axes[kAxisX].strUnit, L"");
         EXPECT_EQ(s.m_axes[kAxisX].range.strFormat, L"");
       }},
      {L"YScale 0 5 V Level", {L"I"}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_axes[kAxisY].range.dMax, 5.0);
         EXPECT_EQ(s.m_nMirror, 2);
         EXPECT_EQ(s.m_axes[kAxisY].strTitle, L"Level");
       }},
      {L"YScale -5 0.5", {L"V=1"}, 0,
       [](const SSPGraphSettings& s) {
         // Y clamps to the full range -1..1, so -5 becomes -1 and 0.5 stays. The same low value on
         // X would be refused with a code.
         EXPECT_EQ(s.GetVisibleRange(kAxisY), (SViewRange{-1.0, 0.5}));
       }},
      // A window wholly outside the full range leaves the view as it was.
      {L"YScale 5 6", {L"V=1"}, 0, [](const SSPGraphSettings& s) { EXPECT_EQ(s.GetVisibleRange(kAxisY).high, 1.0); }},
      {L"ZScale Left 0 10 * Right On Hz Both Level -1 1 %.1f", {L"I"}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_EQ(s.m_appearance.m_axes[kAxisZ].nScaleSide, 16);
         EXPECT_EQ(s.m_axes[kAxisZ].range.dMax, 10.0);
         EXPECT_TRUE(s.m_axes[kAxisZ].range.bInverted);
         EXPECT_EQ(s.m_appearance.m_axes[kAxisZ].nLabelSide, 32);
         EXPECT_EQ(s.m_appearance.m_axes[kAxisZ].bUnit, 1);
         EXPECT_EQ(s.m_axes[kAxisZ].strUnit, L"Hz");
         // Both is 16 | 32 = 48, the Left and Right values of the Z axis together.
         EXPECT_EQ(s.m_appearance.m_axes[kAxisZ].nTitleSide, 48);
         EXPECT_EQ(s.m_axes[kAxisZ].strTitle, L"Level");
         EXPECT_EQ(s.m_dDepthX, -1.0);
         EXPECT_EQ(s.m_dDepthY, 1.0);
         EXPECT_EQ(s.m_axes[kAxisZ].range.strFormat, L"%.1f");
       }},
      // Arguments before a bad one stay set.
      {L"ZScale Right 0 10 12 Top", {}, rc::kSeventhArgumentInvalid,
       [](const SSPGraphSettings& s) {
         // Top is argument 4 counted from 0, which is word 6 of the statement and so the seventh
         // argument in the code. The side and the sub-ticks were stored before it was read.
         EXPECT_EQ(s.m_appearance.m_axes[kAxisZ].nScaleSide, 32);
         EXPECT_EQ(s.m_appearance.m_axes[kAxisZ].nSubTicks, 12);
       }},
      {L"ZScale * 0 10 -1", {}, 0,
       [](const SSPGraphSettings& s) { EXPECT_EQ(s.m_appearance.m_axes[kAxisZ].nSubTicks, 0); }},
      {L"ZScale * 0 10 -2", {}, rc::kSixthArgumentInvalid, [](const SSPGraphSettings&) {}},
      {L"ZScale * * * * * * * * * 1.5", {}, 75, [](const SSPGraphSettings&) {}},
      {L"ZScale * * * * * * * * * 0 -0.5", {}, 76, [](const SSPGraphSettings&) {}},
  });
}

// Splitters turns a number n into bit n - 1: 8 and 3 give 0x80 | 0x04 = 0x84. In "9 x" neither
// word names a view, and the mask ends as 1. Orientation takes quarter turns or degrees: 3 is 3 *
// 90 = 270, and -450 + 720 = 270. In the last case 180 is stored before the bad second word is
// reached.
TEST(GraphCommand, ViewKeywords) {
  RunCases({
      {L"Splitters 9 x", {}, 0, [](const SSPGraphSettings& s) { EXPECT_EQ(s.m_nViewMask, 1); }},
      {L"Splitters 8 3", {}, 0, [](const SSPGraphSettings& s) { EXPECT_EQ(s.m_nViewMask, 0x84); }},
      {L"Splitters 2", {L"M"}, 0, [](const SSPGraphSettings& s) { EXPECT_EQ(s.m_nViewMask, 2); }},
      // Every multiple of 90 is one of the four sides, negative ones too.
      {L"Orientation -90 *", {}, 0, [](const SSPGraphSettings& s) { EXPECT_EQ(s.m_nRotation, 270); }},
      {L"Orientation -450 0", {}, 0, [](const SSPGraphSettings& s) { EXPECT_EQ(s.m_nRotation, 270); }},
      {L"Orientation 720 *", {}, 0, [](const SSPGraphSettings& s) { EXPECT_EQ(s.m_nRotation, 0); }},
      {L"Orientation 3 *", {}, 0, [](const SSPGraphSettings& s) { EXPECT_EQ(s.m_nRotation, 270); }},
      {L"Orientation * 3", {}, 0,
       [](const SSPGraphSettings& s) {
         EXPECT_TRUE(s.m_axes[kAxisX].range.bInverted);
         EXPECT_TRUE(s.m_axes[kAxisY].range.bInverted);
         // Mirror 3 is 1 | 2, so the ranges of both axes have to show the inversion as well.
         EXPECT_EQ(s.m_nMirror, 3);
       }},
      {L"Orientation 180 x", {}, rc::kFourthArgumentInvalid,
       [](const SSPGraphSettings& s) { EXPECT_EQ(s.m_nRotation, 180); }},
  });
}

// /A applies only a command that succeeded; Print leaves the edits pending
// whatever /A says; a command that fetched nothing commits nothing.
TEST(GraphCommand, ApplyOnlyOnSuccess) {
  platform::InitWindowMessages();
  // A list with false means that the settings were fetched and came back without being applied; an
  // empty list means that no commit was sent. The last two rows fail in the keyword lookup, before
  // a handler could fetch anything.
  const struct {
    const wchar_t* m_pszStatement;
    int32_t m_nCode;
    std::vector<bool> m_commits;
  } kCases[] = {
      {L"Legend On", 0, {true}},
      {L"Orientation 45 *", rc::kThirdArgumentInvalid, {false}},
      {L"Print", rc::kGraphPrintFailed, {}},
      {L"Bubbles", rc::kUnknownSubCommand, {}},
      {L"", rc::kTooFewArguments, {}},
  };
  for (const auto& c : kCases) {
    CFakeGraph graph(true);
    EXPECT_EQ(RunOn(graph, c.m_pszStatement, {L"A"}), c.m_nCode);
    EXPECT_EQ(graph.m_commits, c.m_commits);
  }
}

// Both statements run on one graph. Only the first has /S, so one title is sent, while the second
// just rewrites the edit copy. Neither has /A, hence two commits that do not apply.
TEST(GraphCommand, TitleWithSIsSentAtOnce) {
  platform::InitWindowMessages();
  CFakeGraph graph(true);
  EXPECT_EQ(RunOn(graph, L"Title On * * First", {L"S"}), 0);
  EXPECT_EQ(RunOn(graph, L"Title On * * First Second"), 0);
  EXPECT_EQ(graph.m_titles, std::vector<std::wstring>{L"First"});
  EXPECT_EQ(graph.m_pSettings->m_strTitle, L"First\nSecond");
  EXPECT_EQ(graph.m_commits, (std::vector<bool>{false, false}));
}

// The copy a shell edits stays valid when the graph lets go of it first.
TEST(GraphCommand, EditCopyOutlivesTheGraphsHold) {
  platform::InitWindowMessages();
  // A weak pointer watches the settings without keeping them alive, so expired() tells whether the
  // graph or the proxy still owns them.
  std::weak_ptr<SSPGraphSettings> copy;
  {
    CFakeGraph graph(true);
    copy = graph.m_pSettings;
    CGraphProxy proxy(graph.GetHandle());
    SSPGraphSettings* pSettings = proxy.GetSettings();
    // From here the proxy is the only owner, and the raw pointer above stays good because of it
    // alone.
    graph.m_pSettings.reset();
    ASSERT_FALSE(copy.expired());
    pSettings->m_nViewMask = 3;
  }
  // The proxy is destroyed before the graph, as it was declared later, so its window still exists
  // when the edits go back. After that nobody may hold the copy.
  EXPECT_TRUE(copy.expired());
}

// A palette table sets the colours and the count of its own table only;
// tables of one entry or without named fields are ignored.
TEST(GraphCommand, PaletteTableSetsOneTableAndItsCount) {
  platform::InitWindowMessages();
  auto pPalette = MakeTable({{kFieldInt, L"R"}, {kFieldInt, L"G"}, {kFieldInt, L"B"}});
  // Components are brought into 0..255: 300 becomes 255 and -5 becomes 0. The x in the next row is
  // no number and counts as 0.
  AddRow(*pPalette, L"300;-5;1");
  AddRow(*pPalette, L"0;x;255");
  AddRow(*pPalette, L"1;2;3");
  auto pOne = MakeTable({{kFieldInt, L"R"}, {kFieldInt, L"G"}, {kFieldInt, L"B"}});
  AddRow(*pOne, L"1;1;1");
  // release() gives up the test's ownership, and the shell takes the bare pointer. The shell is
  // the shared static one, so the names "palette" and "one" stay taken after this test.
  Shell().AddItem(L"palette", pPalette.release(), 0);
  Shell().AddItem(L"one", pOne.release(), 0);

  CFakeGraph graph(true);
  graph.m_pSettings->m_functions.push_back(MakeFunctionParams(kSpectrogramPlot, L"Y0", 1));
  // The reference looks at the parameters inside the graph's settings, so it shows what each
  // statement below did without being fetched again. The cast is right only for the spectrogram
  // kind made above.
  const auto& spectrogram = static_cast<const SSPSpectrogramParams&>(*graph.m_pSettings->m_functions[0]);
  EXPECT_EQ(RunOn(graph, L"Y 0 * x 1 64 -80 -10 palette", {L"P"}), 0);
  EXPECT_EQ(spectrogram.m_nPrintColors, 3);
  // /P fills the print palette alone; the screen palette keeps its 16 colours until the same table
  // is given without /P.
  EXPECT_EQ(spectrogram.m_nColors, 16);
  EXPECT_EQ(spectrogram.m_crPrintColors[0], platform::Rgb(255, 0, 1));
  EXPECT_EQ(spectrogram.m_crPrintColors[1], platform::Rgb(0, 0, 255));
  EXPECT_EQ(spectrogram.m_nCount, 64);
  EXPECT_EQ(graph.m_pSettings->GetVisibleRange(kAxisZ).low, -80.0);
  EXPECT_TRUE(graph.m_pSettings->m_bZUsed);
  // A table with one row is passed over without an error, and the count stays at 16.
  EXPECT_EQ(RunOn(graph, L"Y 0 * x 1 64 * * one"), 0);
  EXPECT_EQ(spectrogram.m_nColors, 16);
  EXPECT_EQ(RunOn(graph, L"Y 0 * x 1 64 * * palette"), 0);
  EXPECT_EQ(spectrogram.m_nColors, 3);
  EXPECT_EQ(spectrogram.m_crColors[2], platform::Rgb(1, 2, 3));
}

// The plot parameters of an XY plot: a line style replaces the whole style,
// a symbol keeps its low bits, /F adds the gap value.
TEST(GraphCommand, XYPlotParameters) {
  platform::InitWindowMessages();
  CFakeGraph graph(true);
  graph.m_pSettings->m_functions.push_back(MakeFunctionParams(kXYPlot, L"Y0", 1));
  const auto& xy = static_cast<const SSPXYFunctionParams&>(*graph.m_pSettings->m_functions[0]);
  EXPECT_EQ(RunOn(graph, L"Y 0 * x 9 RED Area Dot 4 Diamond", {L"F=-1.5", L"R"}), 0);
  EXPECT_EQ(xy.m_lpPen.color, kRed);
  // The value is 2 + 4 + 40 = 46. The next statement expects exactly 3, so neither the 4 nor the
  // 40 may survive a new line style.
  EXPECT_EQ(xy.m_nStyle, 2 | 4 | 5 * 8);
  EXPECT_EQ(xy.m_dGapValue, -1.5);
  EXPECT_EQ(xy.m_lpPen.style, platform::PS_DOT);
  // A width of 4 has to come back as 5, and so does the 5 given in the next statement.
  EXPECT_EQ(xy.m_lpPen.width, 5);
  // View 9 ends as 0, whereas the 2 given below is stored as it is.
  EXPECT_EQ(xy.m_nView, 0);
  EXPECT_TRUE(xy.m_bActive);
  EXPECT_EQ(RunOn(graph, L"Y 0 * x 2 WHITE None * 5"), 0);
  EXPECT_EQ(xy.m_nStyle, 3);
  EXPECT_EQ(xy.m_lpPen.width, 5);
  EXPECT_EQ(xy.m_lpPen.color, kWhite);
  EXPECT_EQ(xy.m_nView, 2);
  EXPECT_EQ(RunOn(graph, L"Y 0 * x 2 BLUE", {L"P"}), 0);
  EXPECT_EQ(xy.m_crPrint, platform::Rgb(0, 0, 128));
  EXPECT_EQ(xy.m_lpPen.color, kWhite);
  // An XY plot leaves the Z axis unused, in contrast to the spectrogram in the test before.
  EXPECT_FALSE(graph.m_pSettings->m_bZUsed);
}

// What macros read back: ranges with z only for a graph that uses it, the
// mode, and the cursor mode as the cursors shown.
TEST(GraphAttributes, RangesModeAndCursorMode) {
  platform::InitWindowMessages();
  CFakeGraph graph(true);
  // Reads one attribute with a display handle of 0. The arguments are taken by value, so the
  // pointer passed on stays valid throughout the call.
  const auto read = [&graph](std::vector<std::wstring> args) {
    std::wstring text;
    ReadGraphAttribute(Shell(), text, static_cast<int>(args.size()), args.data(), 0, graph.GetHandle());
    return text;
  };
  EXPECT_EQ(read({L"!RANGE"}), L"0 10 -1 1");
  EXPECT_EQ(read({L"!MODE"}), L"range");
  // Without the leading "!" the word is not taken as a keyword, and the answer is empty.
  EXPECT_EQ(read({L"MODE"}), L"");
  graph.m_pSettings->m_bZUsed = true;
  graph.m_pSettings->SetVisibleRange(kAxisZ, {50.0, 100.0});
  EXPECT_EQ(read({L"!VIEW"}), L"0 10 -1 1 50 100");
  // A plain number picks a keyword by its position. The answer is now "view" because Z shows
  // 50..100 of its full 0..100.
  EXPECT_EQ(read({L"8"}), L"view");
  graph.m_pSettings->m_bOverview = true;
  // The zoom is still in place here, so overview takes precedence over view.
  EXPECT_EQ(read({L"!MODE"}), L"overview");
  const struct {
    int32_t m_bFirst, m_bSecond;
    const wchar_t* m_pszMode;
  } kCursors[] = {{0, 0, L"0"}, {1, 0, L"1"}, {0, 1, L"2"}, {1, 1, L"3"}};
  // The first cursor counts 1 and the second 2, so both together read 3.
  for (const auto& c : kCursors) {
    graph.m_pSettings->m_bCursor1 = c.m_bFirst;
    graph.m_pSettings->m_bCursor2 = c.m_bSecond;
    EXPECT_EQ(read({L"!CURSORMODE"}), c.m_pszMode);
  }
  graph.m_pSettings->m_nCursorClamp = 7;
  // A clamp value of 7 has no word, and the answer is empty text, not an error.
  EXPECT_EQ(read({L"!CURSORLIMIT"}), L"");
  graph.m_pSettings->m_nRotation = 270;
  EXPECT_EQ(read({L"!ORIENTATION"}), L"270 0");
  EXPECT_EQ(read({L"!DISPLAY"}), L"*");
  EXPECT_EQ(read({L"!INDEX"}), L"-1");
  // No arguments at all ask for the description too. It gives the full X and Y ranges only,
  // although the graph uses Z by now.
  EXPECT_EQ(read({}), L"function=0, display=none, index=-1, inputs=1, segments=0, x=0..10, y=-1..1");
  // Stops the test on a wrong size, since the next line would otherwise read past the end of a
  // shorter list.
  ASSERT_EQ(GraphAttributeWords().size(), 11u);
  EXPECT_EQ(std::wstring(GraphAttributeWords()[10]), L"CURSORLIMIT");
}

}  // namespace
