#include "display_items/display_appearance_args.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "display_items/display_layout.h"
#include "graph/graph_settings.h"
#include "shell/language/command_words.h"

namespace {

std::vector<CommandWord> Args(const std::wstring& line) {
  std::vector<CommandWord> words;
  std::wistringstream stream(line);
  for (std::wstring word; stream >> word;) words.push_back({CommandWord::kPlain, word});
  return words;
}

constexpr platform::Color kHighRed = platform::Rgb(255, 0, 0);
constexpr platform::Color kYellow = platform::Rgb(255, 255, 0);

TEST(DisplayAppearanceArgs, AxisTakesColourNamesOnly) {
  SDisplayAppearance look;
  const platform::Color before = look.m_crLabel;
  SetAxisAppearance(look, Args(L"Both Right * 1:2:3 * * * HLRED On Off 7 9"), false);
  EXPECT_EQ(look.m_nXLabelSide, 5);
  EXPECT_EQ(look.m_nYLabelSide, 8);
  EXPECT_EQ(look.m_crLabel, before);  // r:g:b is no colour name here
  EXPECT_EQ(look.m_crAxisTitle, kHighRed);
  EXPECT_EQ(look.m_bXUnit, 1);
  EXPECT_EQ(look.m_bYUnit, 0);
  EXPECT_EQ(look.m_nMarginTop, 7);
  EXPECT_EQ(look.m_nMarginSide, 9);
}

TEST(DisplayAppearanceArgs, FrameGridAndTicks) {
  SDisplayAppearance look;
  const int32_t nMajor = look.m_nMajorTickLen;
  SetFrameAppearance(look, Args(L"* * YELLOW Y * 40 4 0 3"), false);
  EXPECT_EQ(look.m_lpScale.color, kYellow);
  EXPECT_EQ(look.m_nGridMask, 10);
  EXPECT_EQ(look.m_nYSubTicks, 4);
  EXPECT_EQ(look.m_nMajorTickLen, nMajor);  // 0 is not stored
  EXPECT_EQ(look.m_nMinorTickLen, 3);
}

TEST(DisplayAppearanceArgs, PrinterColoursAndFonts) {
  SDisplayAppearance look;
  const platform::Color screen = look.m_crFrameBack;
  SetBackgroundAppearance(look, Args(L"255:0:0 YELLOW"), true);
  EXPECT_EQ(look.m_crFrameBack, screen);
  EXPECT_EQ(look.m_crFrameBackPrint, kHighRed);
  EXPECT_EQ(look.m_crViewBackPrint, kYellow);
  SetTitleAppearance(look, Args(L"On * nocolour"), false);
  EXPECT_EQ(look.m_bTitle, 1);
  SetLegendAppearance(look, Args(L"On"), false);
  EXPECT_EQ(look.m_bLegend, 1);
}

// A new display's block holds the look of a new graph (no title, five
// minor intervals): committing it untouched changes no graph.
TEST(DisplayAppearanceDefaults, ANewDisplayStartsFromTheLookOfANewGraph) {
  const SDisplayAppearance look;
  EXPECT_EQ(look.m_bTitle, 0);
  EXPECT_EQ(look.m_nXSubTicks, 5);
  EXPECT_EQ(look.m_nZSubTicks, 5);
  SSPGraphSettings newGraph(true);
  newGraph.SetDefaultAppearance();
  SSPGraphSettings committed(true);
  committed.SetDefaultAppearance();
  look.CopyTo(committed);
  newGraph.Assign(committed);
  EXPECT_EQ(newGraph.ChangeBits(), 0u);
}

}  // namespace
