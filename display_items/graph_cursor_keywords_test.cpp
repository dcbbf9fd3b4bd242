/*
 * Runs GRAPH statements as text through SetGraphCommand and checks the return code, the settings
 * written and the requests that reach the window. A recording window stands in for the graph: it
 * lends out its own settings record, answers meta-segment lookups from one optional record, and
 * stores the other requests for inspection. The fixture's Run splits the text into words and
 * options and empties the recording first, so each check sees one command. Settings are not reset
 * between commands, and several cases build on what earlier ones left. A second fixture adds
 * control tables whose rows define a meta-segment.
 */
#include "display_items/graph_cursor_keywords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display_items/graph_command.h"
#include "display_items/graph_requests.h"
#include "graph/graph_settings.h"
#include "items/table/table_row.h"
#include "items/table/table_test_support.h"
#include "platform/ui/window.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/argument_parsers.h"

namespace {

// A graph window that answers settings and meta-segment requests from its
// own records and keeps every other request it is sent.
class CRecordingGraph : public platform::Window {
 public:
  // The cursor fields clear, so that the cases show what each word writes.
  CRecordingGraph() {
    m_settings.m_nCursorDataSet = m_settings.m_bCursorLink = m_settings.m_bCursorValues = 0;
    m_settings.m_nCursorClamp = 0;
  }
  // Plays the graph's side of each request. Settings, commits, lookups and syncs are handled
  // without being stored, so an empty m_sent means that the command asked for no visible change.
  void OnRequest(platform::WindowRequest& request) override {
    auto* pRequest = graph_req::TypedRequest::From(request);
    if (!pRequest) return;
    if (auto* pGet = std::get_if<graph_req::SGetSettings>(pRequest)) {
      // The aliasing constructor with an empty owner gives a shared pointer that owns nothing.
      // Commands then write straight into m_settings, and dropping the pointer does not delete the
      // member.
      pGet->m_pResult = std::shared_ptr<SSPGraphSettings>(std::shared_ptr<void>(), &m_settings);
    } else if (auto* pCommit = std::get_if<graph_req::SCommitSettings>(pRequest)) {
      m_applied = pCommit->m_bApply;
    } else if (auto* pFind = std::get_if<graph_req::SGetMetaSegment>(pRequest)) {
      // A lookup for another name leaves the request as it came, which the command sees as a
      // segment the graph does not have.
      if (m_existing && pFind->m_info && pFind->m_info->name == m_existing->name) {
        *pFind->m_info = *m_existing;
        pFind->m_nIndex = 0;
        pFind->m_nResult = 1;
      }
    } else if (!std::holds_alternative<graph_req::SSync>(*pRequest)) {
      m_sent.push_back(*pRequest);
    }
  }
  template <class T>
  const T* Last() const {
    // Looks at the newest request alone: the result is null when nothing was sent and also when
    // the newest request is of another type. The pointer goes into m_sent, so the next Run makes
    // it stale.
    return m_sent.empty() ? nullptr : std::get_if<T>(&m_sent.back());
  }

  SSPGraphSettings m_settings{true};
  std::optional<SMetaSegmentInfo> m_existing;
  std::vector<graph_req::Request> m_sent;
  std::optional<bool> m_applied;
};

class GraphCursorKeywords : public testing::Test {
 protected:
  void SetUp() override { platform::InitWindowMessages(); }

  // Runs "SET g <text>": blank-separated words, then /X or /X=value options.
  int32_t Run(const std::wstring& text) {
    // The graph's own name comes first, as in a real statement, so the keyword is the second word.
    std::vector<CommandWord> words{{CommandWord::kPlain, L"g"}};
    std::vector<OptionEntry> options;
    size_t start = 0;
    while (start < text.size()) {
      // Without a further blank, find gives npos and min cuts it to the text's length; start then
      // passes the end and the loop stops.
      const size_t end = std::min(text.find(L' ', start), text.size());
      const std::wstring word = text.substr(start, end - start);
      if (!word.empty() && word[0] == L'/') {
        // Steps over the slashes: in "/B/G" the letters are at 1 and 3, giving options B and G in
        // that order, each with an empty value.
        for (size_t i = 1; i < word.size(); i += 2) options.push_back({word[i], L""});
      } else if (!word.empty()) {
        words.push_back({CommandWord::kPlain, word});
      }
      start = end + 1;
    }
    // Forgets the previous command's requests and commit, so that later checks cannot pass on old
    // records. The settings are kept.
    m_graph.m_sent.clear();
    m_graph.m_applied.reset();
    return SetGraphCommand(m_shell, words, options, m_graph.GetHandle());
  }

  CShellServices m_services;
  CShell m_shell{nullptr, &m_services};
  CRecordingGraph m_graph;
};

// Parses with the same function as the commands, so expectations need no literal colour values; a
// text that does not parse fails the calling test.
ColorRef Color(const wchar_t* text) {
  ColorRef color = 0;
  EXPECT_TRUE(ParseColor(text, color));
  return color;
}

// Checks each setting after each command, so a word that writes into a neighbour's field shows up.
// In the third case "View" is range word 1, which maps to clamp 2, and /S gives select mode 2. In
// the last, "nonsense", "maybe" and "1.5" do not parse for their places, so style 4, values 0 and
// data set -1 stay.
TEST_F(GraphCursorKeywords, CursorModeSetsTheFieldsOfItsWords) {
  struct Case {
    const wchar_t* command;
    int32_t cursor1, cursor2, style, values, dataSet, link, option, clamp, select;
  };
  // Each case starts from the fields the one before left.
  const Case cases[] = {
      {L"CursorMode Both Crosshair", 1, 1, 1, 0, 0, 0, 0, 0, 0},
      {L"CursorMode 2", 0, 1, 1, 0, 0, 0, 0, 0, 0},
      {L"CursorMode 1 YHarm On 3 On On * * View /S", 1, 0, 8, 1, 3, 1, 1, 2, 2},
      {L"CursorMode * * Off -1 * Off x y Range /B/G", 1, 0, 8, 0, -1, 1, 0, 1, 1},
      {L"CursorMode Off 4 * * * * * * None /G", 0, 0, 4, 0, -1, 1, 0, 0, 0},
      {L"CursorMode 3 nonsense maybe 1.5", 1, 1, 4, 0, -1, 1, 0, 0, 0},
  };
  const SSPGraphSettings& s = m_graph.m_settings;
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.command), 0) << c.command;
    const int32_t got[] = {s.m_bCursor1, s.m_bCursor2, s.m_nCursorStyle, s.m_bCursorValues, s.m_nCursorDataSet,
                           s.m_bCursorLink, s.m_bCursorOption, s.m_nCursorClamp, s.m_nSelectMode};
    const int32_t want[] = {c.cursor1, c.cursor2, c.style, c.values, c.dataSet, c.link, c.option, c.clamp, c.select};
    EXPECT_EQ(std::vector(std::begin(got), std::end(got)), std::vector(std::begin(want), std::end(want))) << c.command;
  }
  EXPECT_EQ(Run(L"CursorMode * * * * * * RED 0:0:255"), 0);
  EXPECT_EQ(s.m_crCursor, Color(L"RED"));
  // A colour value keeps red in the low byte and blue in the third, so 0:0:255 reads as 0xFF0000.
  EXPECT_EQ(s.m_crCursorActive, 0xFF0000u);
  EXPECT_EQ(Run(L"CursorMode * * * * * * GREEN BLUE /P/A"), 0);
  EXPECT_EQ(s.m_crCursor, Color(L"RED"));  // only the printing colours
  EXPECT_EQ(s.m_crCursorPrint, Color(L"GREEN"));
  EXPECT_EQ(s.m_crCursorActivePrint, Color(L"BLUE"));
  // /A asks for the pending settings to be applied, which reaches the window as the commit's flag.
  EXPECT_EQ(m_graph.m_applied, true);
}

// Code 2 stands for too few words, 64 for a cursor that is not 1 or 2, and 65 for a coordinate
// that does not parse. The last case gives both /D and /S and expects mode 1, the one of /S.
TEST_F(GraphCursorKeywords, CursorPositionCodesAndMoveModes) {
  struct Case {
    const wchar_t* command;
    int32_t code;
    int32_t cursor = 0;
    double x = 0, y = 0;
    int32_t mode = 0;
  };
  const Case cases[] = {
      {L"CursorPosition", 2},         {L"CursorPosition 1", 2},
      {L"CursorPosition 3 1.5", 64},  {L"CursorPosition x 1.5", 64},
      {L"CursorPosition 1 abc", 65},  {L"CursorPosition 1 1 y", 65},
      {L"CursorPosition 2 1.5", 0, 2, 1.5, 0.0, 0},
      {L"CursorPosition 1 -2 0.25 /S", 0, 1, -2, 0.25, 1},
      {L"CursorPosition 1 3 /D", 0, 1, 3, 0, -1},
      {L"CursorPosition 1 3 /D/S", 0, 1, 3, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.command), c.code) << c.command;
    const auto* pMove = m_graph.Last<graph_req::SSetCursorPosition>();
    // Ties the request to the code in both directions: a failed command must send no move, and a
    // successful one must send it.
    ASSERT_EQ(pMove != nullptr, c.code == 0) << c.command;
    if (!pMove) continue;
    EXPECT_EQ(pMove->m_nCursor, c.cursor) << c.command;
    EXPECT_EQ(pMove->m_dX, c.x) << c.command;
    EXPECT_EQ(pMove->m_dY, c.y) << c.command;
    EXPECT_EQ(pMove->m_nMode, c.mode) << c.command;
  }
}

TEST_F(GraphCursorKeywords, PlayCursorShowsHidesAndStyles) {
  const SSPGraphSettings& s = m_graph.m_settings;
  EXPECT_EQ(Run(L"PlayCursor On 2.5"), 0);
  const auto* pShow = m_graph.Last<graph_req::SShowPlayCursor>();
  ASSERT_TRUE(pShow);
  EXPECT_EQ(pShow->m_dX, 2.5);
  EXPECT_EQ(pShow->m_dY, 0.0);
  EXPECT_EQ(pShow->m_nViewMask, graph_req::kAllViews);
  EXPECT_EQ(Run(L"PlayCursor Off"), 0);
  EXPECT_TRUE(m_graph.Last<graph_req::SHidePlayCursor>());
  // "*" is neither On nor Off, so the style, the switch and the colour change while no show or
  // hide request goes out.
  EXPECT_EQ(Run(L"PlayCursor * * * HBarC On YELLOW /P"), 0);
  EXPECT_TRUE(m_graph.m_sent.empty());
  EXPECT_EQ(s.m_nPlayCursorStyle, 3);
  EXPECT_EQ(s.m_bPlayCursorAtY, 1);
  EXPECT_EQ(s.m_crPlayCursor, Color(L"YELLOW"));  // no printing colour of its own
  // An X that does not parse counts as 0 here and does not fail the command, unlike in
  // CursorPosition.
  EXPECT_EQ(Run(L"PlayCursor On x 0.5"), 0);
  EXPECT_EQ(m_graph.Last<graph_req::SShowPlayCursor>()->m_dX, 0.0);
}

// The count of numbers picks the kind: two make a marker at a point, a third makes a segment. /I
// changes the failure codes, not what counts as a failure: "2 1 0.5" has its end before its start
// and gives 68 without /I and 367 with it.
TEST_F(GraphCursorKeywords, SegmentAndMarkerStylesAndCodes) {
  struct Case {
    const wchar_t* command;
    int32_t code;
    bool segment = false;
    uint32_t style = 0;
  };
  const Case cases[] = {
      {L"AddMarker Onset 1.0 2.0", 0, false, 2},
      {L"AddMarker Onset 1.0 2.0 /R/U", 0, false, 9},
      {L"AddMarker Onset 1.0 2.0 /B/D", 0, false, 20},
      {L"AddMarker Onset 1.0 2.0 /L/M", 0, false, 32},
      {L"AddMarker Onset 1 2 0.5 /L/H/V", 0, true, 0},
      {L"AddMarker Onset 1 2 0.5", 0, true, 13},
      {L"AddMarker Onset 1 1 0.5 /R/N", 0, true, 30},
      {L"AddMarker Onset 2 1 0.5", 68},
      {L"AddMarker Onset 2 1 0.5 /I", 367},
      {L"AddMarker Onset x 1 0.5", 67},
      {L"AddMarker Onset 1 2 y /I", 368},
      {L"AddMarker Onset x 2", 67},
      {L"AddMarker Onset 1 y /I", 367},
      {L"AddMarker Onset 1", 67},
      {L"AddMarker", 67},
      {L"AddMarker Onset 1 /I", 366},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.command), c.code) << c.command;
    // A command that fails must leave the graph as it was, so not even a partial request is
    // accepted.
    if (c.code != 0) {
      EXPECT_TRUE(m_graph.m_sent.empty()) << c.command;
    } else if (c.segment) {
      const auto* pSegment = m_graph.Last<graph_req::SAddSegment>();
      ASSERT_TRUE(pSegment) << c.command;
      EXPECT_EQ(pSegment->m_info.style, c.style) << c.command;
      EXPECT_EQ(pSegment->m_info.text, L"Onset");
      EXPECT_EQ(pSegment->m_nViewMask, graph_req::kAllViews);
    } else {
      const auto* pMarker = m_graph.Last<graph_req::SAddMarker>();
      ASSERT_TRUE(pMarker) << c.command;
      EXPECT_EQ(pMarker->m_info.style, c.style) << c.command;
      EXPECT_EQ(pMarker->m_info.x, 1.0);
      EXPECT_EQ(pMarker->m_info.y, 2.0);
    }
  }
  // Without /X the delete clears the segments as a whole. With /X it removes a meta-segment by
  // name, and a missing name is passed on as an empty string.
  EXPECT_EQ(Run(L"DelMarker"), 0);
  EXPECT_TRUE(m_graph.Last<graph_req::SClearSegments>());
  EXPECT_EQ(Run(L"DeleteMarker Seg1 /X"), 0);
  EXPECT_EQ(m_graph.Last<graph_req::SRemoveMetaSegment>()->m_strName, L"Seg1");
  EXPECT_EQ(Run(L"DelMarker /X"), 0);
  EXPECT_EQ(m_graph.Last<graph_req::SRemoveMetaSegment>()->m_strName, L"");
}

TEST_F(GraphCursorKeywords, PopupItemsAndStates) {
  EXPECT_EQ(Run(L"AddPopup"), 2);
  EXPECT_EQ(Run(L"AddPopup Open * >More Info < Close"), 0);
  const auto* pItems = m_graph.Last<graph_req::SSetPopupItems>();
  ASSERT_TRUE(pItems && pItems->m_items);
  // The words arrive unchanged and in order; "*", ">" and "<" are not interpreted on the way to
  // the window.
  EXPECT_EQ(*pItems->m_items, (std::vector<std::wstring>{L"Open", L"*", L">More", L"Info", L"<", L"Close"}));
  EXPECT_EQ(Run(L"AddPopup notable /T"), 379);
  auto table = MakeTable({{kFieldString, L"text"}});
  AddRow(*table, L"First");
  AddRow(*table, L"Second");
  // release() gives up the test's ownership as the table goes into the shell, so the local pointer
  // is null from here on.
  m_shell.AddItem(L"menu", table.release(), 0);
  EXPECT_EQ(Run(L"AddPopup menu /T"), 0);
  EXPECT_EQ(*m_graph.Last<graph_req::SSetPopupItems>()->m_items, (std::vector<std::wstring>{L"First", L"Second"}));
  // With no option there is no state to set, so the command succeeds without a request.
  EXPECT_EQ(Run(L"SetPopup 1"), 0);
  EXPECT_TRUE(m_graph.m_sent.empty());
  EXPECT_EQ(Run(L"SetPopup 1 /D/C"), 0);
  // /D and /C are independent: one sets enable to 0, the other sets check to 1, and both travel in
  // one request.
  const auto* pState = m_graph.Last<graph_req::SSetPopupItemState>();
  ASSERT_TRUE(pState);
  EXPECT_EQ(pState->m_nItem, 1);
  EXPECT_EQ(pState->m_nEnable, 0);
  EXPECT_EQ(pState->m_nCheck, 1);
  EXPECT_EQ(Run(L"DelPopup"), 0);
  // Deleting sends the same request as setting, but with no item list at all, which differs from
  // an empty list.
  EXPECT_FALSE(m_graph.Last<graph_req::SSetPopupItems>()->m_items);
  EXPECT_EQ(Run(L"DeletePopup"), 0);
  EXPECT_FALSE(m_graph.Last<graph_req::SSetPopupItems>()->m_items);
}

TEST_F(GraphCursorKeywords, PositionalMetaSegments) {
  // A recognisable colour for the first view text; the new record without a colour word further
  // down must take it as its line colour.
  m_graph.m_settings.m_appearance.m_viewTexts.colors[0].screen = 0x111111;
  const std::wstring define =
      L"AddMarker Seg1 Title 0 1 0 1 Button bar 2 RED Filled 0:255:0 Left Top WHITE 1 2 /X";
  EXPECT_EQ(Run(define + L"/C/A"), 0);
  const auto* pAdd = m_graph.Last<graph_req::SAddMetaSegment>();
  ASSERT_TRUE(pAdd && pAdd->m_info);
  EXPECT_EQ(pAdd->m_info->name, L"Seg1");
  EXPECT_EQ(pAdd->m_info->text, L"Title");
  // Views are a bit mask with view 1 in bit 0, so the words "1 2" give 1 + 2 = 3. The same words
  // with /S, below, give the complement, ~3.
  EXPECT_EQ(pAdd->m_info->views, 3u);
  EXPECT_EQ(pAdd->m_info->lineColor, Color(L"RED"));
  EXPECT_FALSE(pAdd->m_bRepaint);
  EXPECT_EQ(m_graph.m_applied, true);
  EXPECT_EQ(Run(define + L"/S/R"), 0);
  ASSERT_TRUE(m_graph.Last<graph_req::SAddMetaSegment>());
  EXPECT_EQ(m_graph.Last<graph_req::SAddMetaSegment>()->m_info->views, ~3u);
  EXPECT_TRUE(m_graph.Last<graph_req::SAddMetaSegment>()->m_bRepaint);

  // An update starts from the graph's record and marks only what it gives.
  SMetaSegmentInfo existing;
  existing.name = L"Seg1";
  existing.text = L"Old";
  existing.left = 0, existing.right = 10, existing.bottom = 0, existing.top = 1;
  existing.lineColor = 0x222222;
  m_graph.m_existing = existing;
  // "*" skips the text and 5 replaces the left edge, so the field mask must hold kLeft alone while
  // the text and line colour come from the graph's record.
  EXPECT_EQ(Run(L"AddMarker Seg1 * 5 /X/U/D"), 0);
  pAdd = m_graph.Last<graph_req::SAddMetaSegment>();
  ASSERT_TRUE(pAdd && pAdd->m_info);
  EXPECT_EQ(pAdd->m_info->FieldMask(), SMetaSegmentInfo::kLeft);
  EXPECT_EQ(pAdd->m_info->left, 5.0);
  EXPECT_EQ(pAdd->m_info->text, L"Old");
  EXPECT_EQ(pAdd->m_info->lineColor, 0x222222u);
  EXPECT_FALSE(pAdd->m_info->selected);
  // One argument names a control table, even with /X: there is none.
  EXPECT_EQ(Run(L"AddMarker Seg1 /X/U/S"), 0);
  EXPECT_TRUE(m_graph.m_sent.empty());
  // The added "*" makes two arguments, so the words are read by position again. The name matches
  // the graph's record, and /U with /S then marks it as selected.
  EXPECT_EQ(Run(L"AddMarker Seg1 * /X/U/S"), 0);
  ASSERT_TRUE(m_graph.Last<graph_req::SAddMetaSegment>());
  EXPECT_TRUE(m_graph.Last<graph_req::SAddMetaSegment>()->m_info->selected);
  // Without /U, or for a name the graph has not, the record is new.
  EXPECT_EQ(Run(L"AddMarker Seg2 A 0 1 0 1 /X/U/S"), 0);
  pAdd = m_graph.Last<graph_req::SAddMetaSegment>();
  ASSERT_TRUE(pAdd && pAdd->m_info);
  EXPECT_FALSE(pAdd->m_info->selected);
  EXPECT_EQ(pAdd->m_info->lineColor, 0x111111u);

  struct Case {
    const wchar_t* command;
    int32_t code;
  };
  // An X range that is empty or missing gives 334 and an empty Y range 335; with /I the empty
  // ranges give 390 and 391. The X range 2 to 2 shows that equal ends already count as empty.
  for (const Case& c : {Case{L"AddMarker /X", 2}, Case{L"AddMarker /X/I", 351}, Case{L"AddMarker S T 2 2 0 1 /X", 334},
                        Case{L"AddMarker S T 2 2 0 1 /X/I", 390}, Case{L"AddMarker S T 1 2 1 1 /X", 335},
                        Case{L"AddMarker S T 1 2 1 1 /X/I", 391}, Case{L"AddMarker S T /X", 334}}) {
    EXPECT_EQ(Run(c.command), c.code) << c.command;
    EXPECT_TRUE(m_graph.m_sent.empty()) << c.command;
  }
  // Only a repaint, which never applies the pending edits.
  EXPECT_EQ(Run(L"AddMarker /X/R/A"), 0);
  pAdd = m_graph.Last<graph_req::SAddMetaSegment>();
  ASSERT_TRUE(pAdd);
  EXPECT_FALSE(pAdd->m_info);
  // Holds both when no commit was sent and when one came with its flag off, since an empty
  // optional also differs from true.
  EXPECT_NE(m_graph.m_applied, true);
}

// Adds the table form of the command, where one argument names a table and each row gives one
// property in the column that suits its type.
class GraphMetaSegmentTable : public GraphCursorKeywords {
 protected:
  // An extended table with the four fields, rows "parameter;string;number;integer".
  CShellTable* AddTable(const std::wstring& name, const std::vector<std::wstring>& rows) {
    auto table = MakeTable(
        {{kFieldString, L"parameter"}, {kFieldString, L"string"}, {kFieldNum, L"number"}, {kFieldInt, L"integer"}},
        CShellTable::kExtended, &m_shell);
    for (const std::wstring& row : rows) AddRow(*table, row);
    // The raw pointer is taken before release() because callers still need the table after the
    // shell has it.
    CShellTable* pTable = table.get();
    m_shell.AddItem(name, table.release(), 0);
    return pTable;
  }
  // Whether another shell could take the table's lock now.
  static bool Unlocked(CShellTable& table) {
    // Tries the lock in the name of a made-up other shell. A lock still held by m_shell makes this
    // fail; a lock that is gained is given back at once, so the check leaves no trace.
    bool already = false;
    if (!table.TryLock(LockOwnerOf(FakeShell(7)), &already, 0, false)) return false;
    table.Unlock(false);
    return true;
  }
};

// Rows draw on different columns: xmin on the number, linewidth on the integer, caption on the
// string. The median row adds its flag to that of the style row, and splitters "2 3" set bits 1
// and 2, giving a view mask of 2 + 4 = 6.
TEST_F(GraphMetaSegmentTable, RowsDefineTheRecord) {
  AddTable(L"def", {L"id;Seg1;;", L"xmin;;1;", L"xmax;;2;", L"ymin;;0;", L"ymax;;1;", L"caption;Vowel;;",
                    L"style;boxandwhiskers;;", L"median;;1.5;", L"linewidth;;;3", L"splitters;2 3;;"});
  EXPECT_EQ(Run(L"AddMarker def /C"), 0);
  const auto* pAdd = m_graph.Last<graph_req::SAddMetaSegment>();
  ASSERT_TRUE(pAdd && pAdd->m_info);
  const SMetaSegmentInfo& info = *pAdd->m_info;
  EXPECT_EQ(info.name, L"Seg1");
  EXPECT_EQ(info.text, L"Vowel");
  EXPECT_EQ(info.flags, SMetaSegmentInfo::kBoxWhisker | SMetaSegmentInfo::kMedianLine);
  EXPECT_EQ(info.median, 1.5);
  EXPECT_EQ(info.lineWidth, 3);
  EXPECT_EQ(info.views, 6u);
  EXPECT_EQ(info.left, 1.0);
  EXPECT_EQ(info.top, 1.0);
}

// Each table fails at a different stage: an unknown parameter, no id, and equal X limits. The bad
// row's code is 64 plus its zero-based position, here 64 + 2 = 66. The lock must be free after
// each of these returns.
TEST_F(GraphMetaSegmentTable, FailuresLeaveTheTableUnlocked) {
  CShellTable* pBadRow = AddTable(L"bad", {L"id;Seg1;;", L"xmin;;1;", L"colour;RED;;"});
  CShellTable* pNoId = AddTable(L"noid", {L"xmin;;1;", L"xmax;;2;"});
  CShellTable* pFlat = AddTable(L"flat", {L"id;Seg1;;", L"xmin;;2;", L"xmax;;2;", L"ymin;;0;", L"ymax;;1;"});
  EXPECT_EQ(Run(L"AddMarker bad"), 66);
  EXPECT_EQ(Run(L"AddMarker noid /X"), 483);
  EXPECT_EQ(Run(L"AddMarker flat"), 334);
  EXPECT_EQ(Run(L"AddMarker flat /I"), 390);
  EXPECT_TRUE(m_graph.m_sent.empty());
  for (CShellTable* pTable : {pBadRow, pNoId, pFlat}) EXPECT_TRUE(Unlocked(*pTable));
  // No such table, or a plain one: nothing happens.
  EXPECT_EQ(Run(L"AddMarker nosuchtable"), 0);
  // Made without kExtended, so the command passes it over just like a name that does not exist.
  m_shell.AddItem(L"plain", MakeTable({{kFieldString, L"parameter"}}, 0).release(), 0);
  EXPECT_EQ(Run(L"AddMarker plain"), 0);
  EXPECT_TRUE(m_graph.m_sent.empty());
}

// Rows past the thirtieth have no argument text of their own.
TEST_F(GraphMetaSegmentTable, ALateBadRowGivesInvalidArgument) {
  struct Case {
    int badRow;
    int32_t code;
  };
  // Positions count from zero. Row 29 is the thirtieth and still has its own code, 64 + 29 = 93;
  // from row 30 on the general code 4 comes back.
  for (const Case& c : {Case{29, 93}, Case{30, 4}, Case{40, 4}}) {
    std::vector<std::wstring> rows{L"id;Seg1;;"};
    while (static_cast<int>(rows.size()) < c.badRow) rows.push_back(L"caption;x;;");
    // The rows before it are valid, so the code must come from this one.
    rows.push_back(L"nonsense;;;");
    const std::wstring name = L"t" + std::to_wstring(c.badRow);
    AddTable(name, rows);
    EXPECT_EQ(Run(L"AddMarker " + name), c.code) << c.badRow;
  }
}

}  // namespace
