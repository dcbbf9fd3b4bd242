/*
 * Scans one line per case and checks both the styles and the state carried on. The runs are first
 * painted into a string with one letter per character, so a case can show its expected colours as
 * text and does not depend on how the characters are split into runs.
 */
#include "dialogs/controls/code_scanner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using dialogs::CodeStyleRun;
using dialogs::ScanCodeLine;

// Flattens the runs into one style letter per character, applied in order
// as the editor applies them: '.' unstyled, 'p' plain, 'c' line comment,
// 's' section, 'l' label, 'b' block comment.
std::string Paint(std::wstring_view line, const std::vector<CodeStyleRun>& runs) {
  std::string styles(line.size(), '.');
  for (const CodeStyleRun& run : runs) {
    // A style without a letter of its own shows as '?', which no case expects, so it fails the
    // comparison.
    char letter = '?';
    switch (run.style) {
      case dialogs::kCodePlain: letter = 'p'; break;
      case dialogs::kCodeLineComment: letter = 'c'; break;
      case dialogs::kCodeSection: letter = 's'; break;
      case dialogs::kCodeLabel: letter = 'l'; break;
      case dialogs::kCodeBlockComment: letter = 'b'; break;
    }
    // Later runs overwrite earlier ones, which a label needs, and a run past the line's end is cut
    // there.
    for (int i = run.begin; i < run.begin + run.length && i < static_cast<int>(styles.size()); ++i)
      styles[static_cast<size_t>(i)] = letter;
  }
  return styles;
}

struct ScanCase {
  const char* name;
  std::wstring line;
  int stateIn;
  std::string styles;
  int stateOut;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
// bytes.
void PrintTo(const ScanCase& scan, std::ostream* out) { *out << scan.name; }

class CodeScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(CodeScannerTest, StylesTheLineAndCarriesTheState) {
  const ScanCase& scan = GetParam();
  std::vector<CodeStyleRun> runs;
  const int state = ScanCodeLine(scan.line, scan.stateIn, runs);
  EXPECT_EQ(Paint(scan.line, runs), scan.styles);
  EXPECT_EQ(state, scan.stateOut);
}

// In the first case "loop" is painted plain, then painted over as a label with its colon, and the
// comment takes the last ten characters, line end included. The lambda turns the names into test
// names, so they must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(
    Lines, CodeScannerTest,
    ::testing::Values(
        ScanCase{"LabelWordAndComment", L"loop: next // again\r\n", 0,
                 "lllllppppppcccccccccc", 0},
        ScanCase{"PlainStatement", L"x := 1\n", 0, "ppppppp", 0},
        ScanCase{"SectionHeader", L"[main] go\n", 0, "sssssspppp", 0},
        ScanCase{"BracketAfterTextIsPlain", L"a[1]\n", 0, "ppppp", 0},
        ScanCase{"BlockCommentInsideLine", L"a /* b */ c\n", 0, "ppbbbbbbbppp", 0},
        ScanCase{"BlockCommentOpensAcrossLines", L"x /* open\n", 0, "ppbbbbbbbb", 2},
        ScanCase{"BlockCommentContinues", L"still\n", 2, "bbbbbb", 2},
        ScanCase{"BlockCommentCloses", L"end */ y\n", 2, "bbbbbbppp", 0},
        ScanCase{"ColonInsideBlockCommentIsNoLabel", L"a: b\n", 2, "bbbbb", 2},
        ScanCase{"ColonAfterOperatorIsNoLabel", L"a+b: c\n", 0, "ppppppp", 0},
        ScanCase{"StarOutsideCommentIsPlain", L"a*b\n", 0, "pppp", 0},
        ScanCase{"SectionOpenAtLineEndStaysUnstyled", L"[open", 0, ".....", 1},
        ScanCase{"SectionClosedOnNextLine", L"head]x", 1, "sssssp", 0},
        ScanCase{"LineWithoutEndEndsInSlash", L"a/", 0, "p.", 0x20},
        ScanCase{"EmptyLine", L"", 0, "", 0}),
    [](const ::testing::TestParamInfo<ScanCase>& param) { return std::string(param.param.name); });

}  // namespace
