/*
 * Checks how control-table rows and positional command words change a meta segment record. Most
 * tests take a record with known colours from NewInfo, apply rows or words to it, and compare the
 * fields, the flag word and the view mask. Mode, style, fill, alignment and axis share that one
 * flag word, so the expected values also name the bits that must survive. The extents are checked
 * in a separate call after the rows or words are applied, because that call is what puts swapped
 * ones in order.
 */
#include "display_items/meta_segment_arguments.h"

#include <gtest/gtest.h>

#include <vector>

#include "graph/graph_settings.h"
#include "shell/core/return_codes.h"
#include "shell/items/argument_parsers.h"

namespace meta_segment_arguments_test {

using Info = SMetaSegmentInfo;
using Mode = MetaSegmentViewMode;

std::vector<CommandWord> Words(std::initializer_list<const wchar_t*> texts) {
  std::vector<CommandWord> words;
  for (const wchar_t* text : texts) words.push_back({CommandWord::kPlain, text});
  return words;
}

// A cell left out stays an empty optional, which is not the same as a cell holding 0.
SMetaSegmentRow Row(const wchar_t* parameter, const wchar_t* text, std::optional<double> number = {},
                    std::optional<double> integer = {}) {
  return {parameter, text, number, integer};
}

// The expected colour comes from the parser itself, so tests can use names without repeating their
// values. A failed parse is reported, but the test goes on with whatever the variable holds.
ColorRef Color(const wchar_t* text) {
  ColorRef color = 0;
  EXPECT_TRUE(ParseColor(text, color));
  return color;
}

Info NewInfo() {
  SSPGraphSettings settings(true);
  // Three different values, so that a mix-up of line, fill and text colour shows.
  settings.m_appearance.m_viewTexts.colors[0].screen = 0x010203;
  settings.m_appearance.m_viewTexts.colors[1].screen = 0x040506;
  settings.m_appearance.m_viewTexts.colors[2].screen = 0x070809;
  Info info;
  // Set before the call so that a test can see old statistics being cleared.
  info.mean = 7;
  SetNewMetaSegment(info, settings);
  return info;
}

TEST(MetaSegmentArguments, NewSegmentTakesTheViewLookAndShowsEverywhere) {
  const Info info = NewInfo();
  EXPECT_EQ(info.lineColor, 0x010203u);
  EXPECT_EQ(info.fillColor, 0x040506u);
  EXPECT_EQ(info.textColor, 0x070809u);
  EXPECT_EQ(info.interactionMode, 1);
  EXPECT_EQ(info.lineWidth, 1);
  // All 32 bits are set, although view words can name only views 1 to 8.
  EXPECT_EQ(info.views, 0xFFFFFFFFu);
  EXPECT_EQ(info.mean, 0.0);
  EXPECT_EQ(info.right, 0.0);
}

TEST(MetaSegmentArguments, ControlTableDefinesABoxAndWhiskerRegion) {
  // Extents and statistics stand in the number cell, line width in the integer cell, and caption
  // and style in the string cell.
  const std::vector rows{Row(L"id", L"Seg1"), Row(L"xmin", L"", 1.0), Row(L"xmax", L"", 2.0),
                         Row(L"ymin", L"", 0.0), Row(L"ymax", L"", 1.0), Row(L"caption", L"Vowel"),
                         Row(L"style", L"boxandwhiskers"), Row(L"median", L"", 1.5), Row(L"linewidth", L"", {}, 3.7),
                         Row(L"min", L"")};
  Info info = NewInfo();
  EXPECT_EQ(FindIdRow(rows), 0);
  EXPECT_EQ(ApplyMetaSegmentRows(info, rows, Mode::kAdd, false), -1);
  EXPECT_EQ(CheckMetaSegmentExtents(info), 0);
  EXPECT_EQ(info.text, L"Vowel");
  EXPECT_EQ(info.left, 1.0);
  EXPECT_EQ(info.right, 2.0);
  EXPECT_EQ(info.bottom, 0.0);
  EXPECT_EQ(info.top, 1.0);
  EXPECT_EQ(info.median, 1.5);
  // The integer cell's 3.7 is cut to 3, not rounded to 4.
  EXPECT_EQ(info.lineWidth, 3);
  // The flag of a statistic is set even when its cell holds no number.
  EXPECT_EQ(info.flags, Info::kBoxWhisker | Info::kMedianLine | Info::kMinLine);
  // Style, median and line width were applied too, yet only extents and caption count in this
  // mask.
  EXPECT_EQ(info.FieldMask(), Info::kBounds | Info::kCaption);
}

TEST(MetaSegmentArguments, ParameterNamesAbbreviateInListOrderOrGoByPosition) {
  Info info = NewInfo();
  // "x" also fits xmax but goes to xmin, and "M" goes to mode although min and median begin with
  // it too. "5" picks the caption by position, case does not matter, and a row without a name is
  // passed over without failing.
  const std::vector rows{Row(L"x", L"", 4.0), Row(L"5", L"Title"), Row(L"M", L"Window"), Row(L"VALUEAX", L"y"),
                         Row(L"", L"ignored")};
  EXPECT_EQ(ApplyMetaSegmentRows(info, rows, Mode::kAdd, false), -1);
  EXPECT_EQ(info.left, 4.0);
  EXPECT_EQ(info.text, L"Title");
  EXPECT_EQ(info.interactionMode, 2);
  EXPECT_EQ(info.flags, Info::kVertical);
}

TEST(MetaSegmentArguments, FailedRowGivesItsIndex) {
  struct Case {
    std::vector<SMetaSegmentRow> rows;
    int failed;
  };
  // The index counts the id row as well, so a bad third row gives 2. In the last case neither an
  // empty style nor an unknown mode text stops the rows.
  const Case cases[] = {
      {{Row(L"id", L"a"), Row(L"xmin", L"", 1.0), Row(L"colour", L"RED")}, 2},
      {{Row(L"id", L"a"), Row(L"style", L"zigzag")}, 1},
      {{Row(L"id", L"a"), Row(L"style", L""), Row(L"mode", L"zigzag")}, -1},
  };
  for (const Case& c : cases) {
    Info info = NewInfo();
    EXPECT_EQ(ApplyMetaSegmentRows(info, c.rows, Mode::kAdd, false), c.failed);
  }
  // Only the parameter name counts; "id" as the text of another row is no match.
  EXPECT_EQ(FindIdRow(std::vector{Row(L"xmin", L"", 1.0), Row(L"caption", L"id")}), -1);
}

TEST(MetaSegmentArguments, ValueWordsSetTheirFlags) {
  struct Case {
    const wchar_t* parameter;
    const wchar_t* text;
    int32_t mode;
    uint32_t flags;
    uint32_t keys;
  };
  // Both fix bits, one bit of each alignment pair, the fill and the axis bit are set, so clearing
  // shows as well as setting. The pairs are 4 and 8 (mask 12) and 16 and 32 (mask 48): Right
  // trades 4 for 8, Center clears both, and Bottom trades 16 for 32.
  const uint32_t start = Info::kFixX | Info::kFixY | 4 | 16 | Info::kFilled | Info::kVertical;
  const Case cases[] = {
      {L"mode", L"Static", 0, start, 4},
      {L"mode", L"window", 2, start & ~Info::kFixMask, 4},
      {L"mode", L"HWindow", 2, (start & ~Info::kFixMask) | Info::kFixY, 4},
      {L"mode", L"Vertical", 2, (start & ~Info::kFixMask) | Info::kFixX, 4},
      {L"style", L"bar", 1, start | Info::kDimensionLine, 4},
      {L"fillmode", L"Transparent", 1, start & ~Info::kFilled, 4},
      {L"halign", L"Right", 1, (start & ~12u) | 8, 4},
      {L"halign", L"Center", 1, start & ~12u, 4},
      {L"valign", L"Bottom", 1, (start & ~48u) | 32, 4},
      {L"valueaxis", L"x", 1, start & ~Info::kVertical, 4},
      {L"modifyKeys", L"ControlS", 1, start, 12},
      {L"modifyKeys", L"None", 1, start, 0},
      {L"modifyKeys", L"Alt", 1, start, 8},
  };
  for (const Case& c : cases) {
    Info info = NewInfo();
    info.flags = start;
    // Starts at 4 so that a replaced value differs from an added one: Alt gives 8, not 12.
    info.requiredKeys = 4;
    EXPECT_EQ(ApplyMetaSegmentRows(info, std::vector{Row(c.parameter, c.text)}, Mode::kAdd, false), -1);
    EXPECT_EQ(info.interactionMode, c.mode) << c.parameter << L" " << c.text;
    EXPECT_EQ(info.flags, c.flags) << c.parameter << L" " << c.text;
    EXPECT_EQ(info.requiredKeys, c.keys) << c.parameter << L" " << c.text;
  }
}

TEST(MetaSegmentArguments, FillIsAColourOrAPictureName) {
  Info info = NewInfo();
  ApplyMetaSegmentRows(info, std::vector{Row(L"fillcolor", L"wood.png")}, Mode::kAdd, false);
  EXPECT_EQ(info.bitmapFile, L"wood.png");
  // Runs on the record that already has a picture, because a colour must also remove the picture's
  // name.
  ApplyMetaSegmentRows(info, std::vector{Row(L"fillcolor", L"0:255:0")}, Mode::kAdd, false);
  EXPECT_EQ(info.fillColor, 0x00FF00u);
  EXPECT_EQ(info.bitmapFile, L"");
  EXPECT_EQ(info.bitmapResource, 0u);
}

TEST(MetaSegmentArguments, PositionalWordsDefineEveryField) {
  const auto words = Words({L"Title", L"0", L"1", L"1", L"0", L"Button", L"bar", L"2", L"RED", L"Filled", L"0:255:0",
                            L"Left", L"Top", L"WHITE", L"1", L"2", L"9", L"x"});
  Info info = NewInfo();
  ApplyMetaSegmentWords(info, words, Mode::kClear, false);
  EXPECT_EQ(CheckMetaSegmentExtents(info), 0);
  EXPECT_EQ(info.text, L"Title");
  EXPECT_EQ(info.bottom, 0.0);
  EXPECT_EQ(info.top, 1.0);  // swapped into order
  EXPECT_EQ(info.interactionMode, 1);
  EXPECT_EQ(info.flags, Info::kDimensionLine | Info::kFilled | 4u | 16u);
  EXPECT_EQ(info.lineWidth, 2);
  EXPECT_EQ(info.lineColor, Color(L"RED"));
  EXPECT_EQ(info.fillColor, 0x00FF00u);
  EXPECT_EQ(info.textColor, Color(L"WHITE"));
  // Views 1 and 2 set bits 0 and 1, which makes 3; "9" and "x" are no views and are passed over.
  EXPECT_EQ(info.views, 3u);

  Info toggled = NewInfo();
  ApplyMetaSegmentWords(toggled, words, Mode::kFromAll, false);
  // The same words toggle bits 0 and 1 off in a full mask.
  EXPECT_EQ(toggled.views, 0xFFFFFFFCu);
}

TEST(MetaSegmentArguments, PositionalUpdateMarksOnlyTheFieldsGiven) {
  Info info = NewInfo();
  info.text = L"kept";
  info.lineWidth = 3;
  info.views = 4;
  // The mask is filled beforehand; kLeft alone afterwards shows that the call starts it anew
  // instead of adding to it.
  info.SetFieldMask(Info::kBounds);
  ApplyMetaSegmentWords(info, Words({L"*", L"5", L"x", L"*", L"*", L"Nope", L"*", L"9"}), Mode::kAdd, false);
  EXPECT_EQ(info.text, L"kept");
  EXPECT_EQ(info.left, 5.0);
  EXPECT_EQ(info.FieldMask(), Info::kLeft);
  EXPECT_EQ(info.interactionMode, 1);
  EXPECT_EQ(info.lineWidth, 3);  // widths above 4 are refused
  EXPECT_EQ(info.views, 4u);
}

TEST(MetaSegmentArguments, ExtentsMustDiffer) {
  struct Case {
    double left, right, bottom, top;
    int32_t code;
  };
  for (const Case& c : {Case{2, 2, 0, 1, rc::kBadLeftOrRight}, Case{0, 1, 3, 3, rc::kBadTopOrBottom},
                        Case{3, 1, 1, 0, 0}}) {
    Info info;
    info.left = c.left, info.right = c.right, info.bottom = c.bottom, info.top = c.top;
    EXPECT_EQ(CheckMetaSegmentExtents(info), c.code);
    if (c.code == 0) {
      EXPECT_TRUE(info.left < info.right && info.bottom < info.top);
    }
  }
}

TEST(MetaSegmentArguments, ViewModeIsTheFirstOfItsOptions) {
  const auto mode = [](std::vector<OptionEntry> options) { return MetaSegmentViewModeOf(options); };
  EXPECT_EQ(mode({}), Mode::kAdd);
  // A is not a view mode and is skipped; then t wins over C because it comes first, in either case
  // of letter.
  EXPECT_EQ(mode({{L'A', L""}, {L't', L""}, {L'C', L""}}), Mode::kToggle);
  EXPECT_EQ(mode({{L'S', L""}, {L'M', L""}}), Mode::kFromAll);
  EXPECT_EQ(mode({{L'c', L""}}), Mode::kClear);

  Info info;
  info.views = 0b101;
  StartViewMask(info, Mode::kToggle);
  for (const wchar_t* word : {L"1", L"2", L"0", L"9", L"x"}) ApplyViewWord(info, Mode::kToggle, word);
  // From views 1 and 3, toggling 1 removes it and toggling 2 adds it, leaving views 2 and 3.
  EXPECT_EQ(info.views, 0b110u);
}

}  // namespace
