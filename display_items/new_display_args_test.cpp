/*
 * Runs the NEW DISPLAY and NEW GRAPH parsers on command lines written as plain text and checks the
 * returned codes and the filled structs. Small helpers split a line into words and build the
 * option list. Each case uses a fresh struct, because the parsers leave fields of absent options
 * alone and would otherwise carry flags over from the case before. The cell layout is tested on
 * kinds that come from a parsed command.
 */
#include "display_items/new_display_args.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/core/return_codes.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

namespace new_display_args_test {

// Splits at white space, so a title in these lines has to be a single word. "DISPLAY d Title 1"
// fills argv[0] to argv[3], and the first cell type would be argv[4].
std::vector<CommandWord> Words(const std::wstring& line) {
  std::vector<CommandWord> words;
  std::wistringstream stream(line);
  for (std::wstring word; stream >> word;) words.push_back({CommandWord::kPlain, word});
  return words;
}

// An option without a value is written with empty text, which the parsers tell apart from an
// option that is absent.
std::vector<OptionEntry> Options(std::initializer_list<std::pair<wchar_t, const wchar_t*>> entries) {
  std::vector<OptionEntry> options;
  for (const auto& entry : entries) options.push_back({entry.first, entry.second});
  return options;
}

struct SDisplayCase {
  const wchar_t* m_pszLine;
  std::vector<OptionEntry> m_options;
  int32_t m_nCode;
};

// GoogleTest finds this through the namespace of SDisplayCase and uses it to show the command line
// of a case. Copying wide characters one by one into a narrow string works because the lines are
// plain ASCII.
void PrintTo(const SDisplayCase& c, std::ostream* os) {
  *os << std::string(c.m_pszLine, c.m_pszLine + wcslen(c.m_pszLine));
}

class NewDisplayCodes : public testing::TestWithParam<SDisplayCase> {};

TEST_P(NewDisplayCodes, GiveThePartCode) {
  SNewDisplayArgs args;
  EXPECT_EQ(ParseNewDisplayArgs(Words(GetParam().m_pszLine), GetParam().m_options, args), GetParam().m_nCode);
}

// The codes follow the position of the bad word: in "2 1 3" the 3 is argv[5], the sixth argument,
// while in "2 0" the 0 is argv[4], the fifth. A display without cells passes only once D is given.
INSTANTIATE_TEST_SUITE_P(
    Table, NewDisplayCodes,
    testing::Values(SDisplayCase{L"DISPLAY d Title", {}, rc::kTooFewArguments},
                    SDisplayCase{L"DISPLAY d Title 21", {}, rc::kFourthArgumentInvalid},
                    SDisplayCase{L"DISPLAY d Title -1", {}, rc::kFourthArgumentInvalid},
                    SDisplayCase{L"DISPLAY d Title x", {}, rc::kFourthArgumentInvalid},
                    SDisplayCase{L"DISPLAY d Title 2 1 3", {}, rc::kSixthArgumentInvalid},
                    SDisplayCase{L"DISPLAY d Title 2 0", {}, rc::kFifthArgumentInvalid},
                    SDisplayCase{L"DISPLAY d Title 0", {}, rc::kDisplayWithoutCells},
                    SDisplayCase{L"DISPLAY d Title 0", Options({{L'D', L""}}), 0},
                    SDisplayCase{L"DISPLAY d Title 1", Options({{L'S', L"X"}}), rc::kInvalidOption},
                    SDisplayCase{L"DISPLAY d Title 1", Options({{L'D', L"Top"}}), rc::kInvalidOption},
                    // Extra cell types beyond the count are not read.
                    SDisplayCase{L"DISPLAY d Title 1 2 9", {}, 0}));

TEST(NewDisplayArgs, OptionValues) {
  struct SCase {
    std::vector<OptionEntry> m_options;
    uint32_t m_nStyle, m_nPane;
    int32_t m_nIcon;
    bool m_bModal;
  };
  // Values are matched by first letter in either case, so "Modeless" selects type 2 and J and R
  // add 8 and 0x40 to it. An icon may be given by name or by number, and an unknown name falls
  // back to 0.
  const SCase cases[] = {
      {{}, 0, 0, 0, false},
      {Options({{L'S', L"dialog"}}), kDialogDisplay, 0, 0, false},
      {Options({{L'S', L"Modeless"}, {L'J', L""}, {L'R', L""}}), 2 | 8 | 0x40, 0, 0, false},
      {Options({{L'S', L"frame"}, {L'D', L"left"}, {L'F', L""}}), 0, 0x21 | 2, 0, false},
      {Options({{L'D', L"R"}}), 0, 0x41, 0, false},
      {Options({{L'D', L"a"}}), 0, 1, 0, false},
      {Options({{L'D', L""}}), 0, 0x11, 0, false},
      {Options({{L'F', L""}}), 0, 0, 0, false},  // F only counts with D
      {Options({{L'I', L"wave"}}), 0, 0, 2, false},
      {Options({{L'I', L"5"}}), 0, 0, 5, false},
      {Options({{L'I', L"nothing"}}), 0, 0, 0, false},
      {Options({{L'M', L""}}), 0, 0, 0, false},  // modal only with an owner
      {Options({{L'M', L""}, {L'O', L"m"}}), 0, 0, 0, true},
  };
  for (const SCase& c : cases) {
    SNewDisplayArgs args;
    // Stops the test on failure, since the fields below are complete only after a result of 0.
    ASSERT_EQ(ParseNewDisplayArgs(Words(L"DISPLAY d Title 1"), c.m_options, args), 0);
    EXPECT_EQ(args.m_nStyle, c.m_nStyle);
    EXPECT_EQ(args.m_nPanePosition, c.m_nPane);
    EXPECT_EQ(args.m_nIcon, c.m_nIcon);
    EXPECT_EQ(args.m_bModal, c.m_bModal);
  }
}

TEST(NewDisplayArgs, CellsDivideTheDisplay) {
  SNewDisplayArgs args;
  // Three cells but only two type words, so the third cell has to fall back to one graph.
  ASSERT_EQ(ParseNewDisplayArgs(Words(L"DISPLAY d Title 3 1 2"), {}, args), 0);
  EXPECT_EQ(args.m_strTitle, L"Title");
  const std::vector<SGraphCell> cells = MakeEqualCells(args.m_cellKinds);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_DOUBLE_EQ(cells[0].m_dRowEnd, 1.0 / 3);
  EXPECT_DOUBLE_EQ(cells[2].m_dRowEnd, 1.0);
  EXPECT_EQ(cells[0].m_nKind, SGraphCell::kOneGraph);
  EXPECT_EQ(cells[1].m_nKind, SGraphCell::kTwoPanes);
  EXPECT_DOUBLE_EQ(cells[1].m_dPaneSplit, 0.5);
  EXPECT_EQ(cells[2].m_nKind, SGraphCell::kOneGraph);  // a missing type is 1
}

TEST(NewGraphArgs, CodesAndFlags) {
  struct SCase {
    const wchar_t* m_pszLine;
    std::vector<OptionEntry> m_options;
    int32_t m_nCode;
    uint32_t m_nFlags;
  };
  // A cell or pane that is no number and one that is out of range give the same code. C fails
  // without a value as well as with an unknown one.
  const SCase cases[] = {
      {L"GRAPH g 1", {}, rc::kTooFewArguments, 0},
      {L"GRAPH g 0 d", {}, rc::kThirdArgumentInvalid, 0},
      {L"GRAPH g x d", {}, rc::kThirdArgumentInvalid, 0},
      {L"GRAPH g 1 d x", {}, rc::kFifthArgumentInvalid, 0},
      {L"GRAPH g 1 d -1", {}, rc::kFifthArgumentInvalid, 0},
      {L"GRAPH g 1 d 0 x", {}, rc::kSixthArgumentInvalid, 0},
      {L"GRAPH g 1 d 0 2", {}, rc::kSixthArgumentInvalid, 0},
      {L"GRAPH g 1 d", Options({{L'C', L"maybe"}}), rc::kInvalidOption, 0},
      {L"GRAPH g 1 d", Options({{L'C', L""}}), rc::kInvalidOption, 0},
      {L"GRAPH g 1 d", Options({{L'C', L"off"}}), 0, kGraphNoCursor},
      {L"GRAPH g 1 d", Options({{L'C', L"on"}, {L'O', L""}}), 0, kGraphOwnedFlag},
  };
  for (const SCase& c : cases) {
    SNewGraphArgs args;
    EXPECT_EQ(ParseNewGraphArgs(Words(c.m_pszLine), c.m_options, args), c.m_nCode) << c.m_pszLine;
    // Flags are compared only for accepted lines, because O is stored before C is checked and may
    // remain after a failure.
    if (c.m_nCode == 0) {
      EXPECT_EQ(args.m_nFlags, c.m_nFlags);
    }
  }
  SNewGraphArgs args;
  // Cell and pane count from zero, so 1 1 means the second cell and its second pane. For a graph S
  // is a plain switch, with no value to parse.
  ASSERT_EQ(ParseNewGraphArgs(Words(L"GRAPH g 2 d 1 1"), Options({{L'S', L""}}), args), 0);
  EXPECT_EQ(args.m_nInputs, 2);
  EXPECT_EQ(args.m_strDisplay, L"d");
  EXPECT_EQ(args.m_nCell, 1);
  EXPECT_EQ(args.m_nPane, 1);
  EXPECT_TRUE(args.m_bKindFlag);
}

}  // namespace
