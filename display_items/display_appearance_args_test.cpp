/*
 * Feeds argument lines to the appearance setters and checks the fields they write against the ones
 * they must leave. The last test compares a default look with that of a new graph through the
 * settings' change bits.
 */
#include "display_items/display_appearance_args.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "graph/graph_settings.h"
#include "shell/language/command_words.h"

namespace {

// Splits at white space, so a line here cannot hold an argument with a blank in it.
std::vector<CommandWord> Args(const std::wstring& line) {
  std::vector<CommandWord> words;
  std::wistringstream stream(line);
  for (std::wstring word; stream >> word;) words.push_back({CommandWord::kPlain, word});
  return words;
}

constexpr platform::Color kHighRed = platform::Rgb(255, 0, 0);
constexpr platform::Color kYellow = platform::Rgb(255, 255, 0);

TEST(DisplayAppearanceArgs, AxisTakesColourNamesOnly) {
  SGraphAppearance look;
  const platform::Color before = look.m_labels.colors.screen;
  // Words 2 and 6 are the fonts, so 1:2:3 falls on the label colour and HLRED, word 7, on the
  // title colour.
  SetAxisAppearance(look, Args(L"Both Right * 1:2:3 * * * HLRED On Off 7 9"), false);
  EXPECT_EQ(look.m_axes[kAxisX].nLabelSide, 5);
  EXPECT_EQ(look.m_axes[kAxisY].nLabelSide, 8);
  EXPECT_EQ(look.m_labels.colors.screen, before);  // r:g:b is no colour name here
  EXPECT_EQ(look.m_axisTitles.colors.screen, kHighRed);
  EXPECT_EQ(look.m_axes[kAxisX].bUnit, 1);
  EXPECT_EQ(look.m_axes[kAxisY].bUnit, 0);
  EXPECT_EQ(look.m_margins.nTop, 7);
  EXPECT_EQ(look.m_margins.nSide, 9);
}

TEST(DisplayAppearanceArgs, FrameGridAndTicks) {
  SGraphAppearance look;
  const int32_t nMajor = look.m_scales.nMajorTickLen;
  // Y is read as index 2 of the grid masks, which gives 10; the last two words are the major and
  // minor tick lengths.
  SetFrameAppearance(look, Args(L"* * YELLOW Y * 40 4 0 3"), false);
  EXPECT_EQ(look.m_scales.pen.color, kYellow);
  EXPECT_EQ(look.m_grid.nMask, 10);
  EXPECT_EQ(look.m_axes[kAxisY].nSubTicks, 4);
  EXPECT_EQ(look.m_scales.nMajorTickLen, nMajor);  // 0 is not stored
  EXPECT_EQ(look.m_scales.nMinorTickLen, 3);
}

TEST(DisplayAppearanceArgs, PrinterColoursAndFonts) {
  SGraphAppearance look;
  const platform::Color screen = look.m_frameBack.screen;
  // With the printer flag both colour forms, r:g:b and a name, go to the print half of the pair.
  SetBackgroundAppearance(look, Args(L"255:0:0 YELLOW"), true);
  EXPECT_EQ(look.m_frameBack.screen, screen);
  EXPECT_EQ(look.m_frameBack.print, kHighRed);
  EXPECT_EQ(look.m_viewBack.print, kYellow);
  // The unreadable colour does not stop the switch before it from being set.
  SetTitleAppearance(look, Args(L"On * nocolour"), false);
  EXPECT_EQ(look.m_title.bShown, 1);
  SetLegendAppearance(look, Args(L"On"), false);
  EXPECT_EQ(look.m_legend.bShown, 1);
}

// A new display's block holds the look of a new graph (no title, five
// minor intervals): committing it untouched changes no graph.
TEST(DisplayAppearanceDefaults, ANewDisplayStartsFromTheLookOfANewGraph) {
  const SGraphAppearance look;
  EXPECT_EQ(look.m_title.bShown, 0);
  EXPECT_EQ(look.m_axes[kAxisX].nSubTicks, 5);
  EXPECT_EQ(look.m_axes[kAxisZ].nSubTicks, 5);
  SSPGraphSettings newGraph(true);
  newGraph.SetDefaultAppearance();
  SSPGraphSettings committed(true);
  committed.SetDefaultAppearance();
  committed.m_appearance = look;
  // Both settings start from the same defaults and differ at most in the look assigned above, so a
  // change bit would point to a default that has drifted.
  newGraph.Assign(committed);
  EXPECT_EQ(newGraph.ChangeBits(), 0u);
}

}  // namespace
