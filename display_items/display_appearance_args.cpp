/*
 * Writes the words of an appearance keyword into the fields of a look, each word by its position.
 * Axis and frame words are first parsed into an array of numbers, while the other keywords read
 * their switches, fonts and colours word by word. Fonts are read from the words themselves in both
 * cases. The printer flag chooses which colour of a pair is written and has no effect on the other
 * fields.
 */
#include "display_items/display_appearance_args.h"

#include <array>

#include "display_items/font_description.h"
#include "graph/axis_arguments.h"
#include "graph/graph_appearance.h"
#include "shell/items/argument_parsers.h"
#include "shell/language/command_words.h"

namespace {

// Null stands for a missing word and for "*" alike, so the setters below need one test to leave a
// field as it is.
const CommandWord* Arg(std::span<const CommandWord> args, size_t i) {
  return i < args.size() && args[i].m_strText != L"*" ? &args[i] : nullptr;
}

void SetFont(std::span<const CommandWord> args, size_t i, platform::Font& font) {
  SFontRecord record;
  const CommandWord* pWord = Arg(args, i);
  // Parsing goes into a separate record, so a description that fails leaves the whole font
  // untouched.
  if (!pWord || !ParseFontDescription(pWord->m_strText, record)) return;
  font.height = record.m_nHeight;
  font.face = record.m_strFaceName;
  font.weight = record.m_nWeight;
  font.italic = record.m_bItalic;
  font.underline = record.m_bUnderline;
}

// A colour in any form (r:g:b or a name) into the screen or printer colour.
void SetColor(std::span<const CommandWord> args, size_t i, bool bPrinter, SColorPair& colors) {
  ColorRef color = 0;
  const CommandWord* pWord = Arg(args, i);
  if (pWord && ParseColor(pWord->m_strText, color)) (bPrinter ? colors.print : colors.screen) = color;
}

// A colour index from the list of names (-1 leaves it).
void SetListColor(int32_t nIndex, bool bPrinter, platform::Color& screen, platform::Color& printer) {
  if (nIndex >= 0) (bPrinter ? printer : screen) = GetListColor(nIndex);
}

// For looks that hold a colour pair; scales and grid keep the screen colour in their pen and call
// the four-argument form directly.
void SetListColor(int32_t nIndex, bool bPrinter, SColorPair& colors) {
  SetListColor(nIndex, bPrinter, colors.screen, colors.print);
}

void SetSwitch(std::span<const CommandWord> args, size_t i, int32_t& value) {
  if (const CommandWord* pWord = Arg(args, i)) ParseOnOff(pWord->m_strText, value);
}

// 0 is a real value here, such as a switch turned off; a negative number marks a word that was not
// read.
void SetIfRead(int32_t nValue, int32_t& field) {
  if (nValue >= 0) field = nValue;
}

}  // namespace

void SetAxisAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  std::array<int32_t, 10> values{};
  ParseAxisArguments(args, values);
  SAxisAppearance& x = look.m_axes[kAxisX];
  SAxisAppearance& y = look.m_axes[kAxisY];
  SetIfRead(values[0], x.nLabelSide);
  SetIfRead(values[1], y.nLabelSide);
  // The two fonts take words 2 and 6 but no slot in values, so the numbers behind them shift:
  // values[2] comes from word 3 and values[5] from word 7.
  SetFont(args, 2, look.m_labels.font);
  SetListColor(values[2], bPrinter, look.m_labels.colors);
  SetIfRead(values[3], x.nTitleSide);
  SetIfRead(values[4], y.nTitleSide);
  SetFont(args, 6, look.m_axisTitles.font);
  SetListColor(values[5], bPrinter, look.m_axisTitles.colors);
  SetIfRead(values[6], x.bUnit);
  SetIfRead(values[7], y.bUnit);
  SetIfRead(values[8], look.m_margins.nTop);
  SetIfRead(values[9], look.m_margins.nSide);
}

void SetFrameAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  static constexpr int32_t kGridMasks[] = {0, 5, 10, 15};
  std::array<int32_t, 9> values{};
  ParseFrameArguments(args, values);
  SetIfRead(values[0], look.m_axes[kAxisX].nScaleSide);
  SetIfRead(values[1], look.m_axes[kAxisY].nScaleSide);
  SetListColor(values[2], bPrinter, look.m_scales.pen.color, look.m_scales.crPrint);
  // The parsed number is an index into the masks, so 2 stores 10; anything outside 0 to 3 leaves
  // the mask.
  if (values[3] >= 0 && values[3] < 4) look.m_grid.nMask = kGridMasks[values[3]];
  SetListColor(values[4], bPrinter, look.m_grid.pen.color, look.m_grid.crPrint);
  SetIfRead(values[5], look.m_axes[kAxisX].nSubTicks);
  SetIfRead(values[6], look.m_axes[kAxisY].nSubTicks);
  // For tick lengths 0 is the mark for no change, so a negative length is stored as well.
  if (values[7] != 0) look.m_scales.nMajorTickLen = values[7];
  if (values[8] != 0) look.m_scales.nMinorTickLen = values[8];
}

void SetMarkersAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  SetSwitch(args, 0, look.m_segments.bShown);
  SetSwitch(args, 1, look.m_segments.bLanes);
  SetFont(args, 2, look.m_segments.font);
  // Segments and markers share one font word and one colour word, which keeps the two looking
  // alike.
  SetFont(args, 2, look.m_markers.font);
  SetColor(args, 3, bPrinter, look.m_segments.colors);
  SetColor(args, 3, bPrinter, look.m_markers.colors);
  SetFont(args, 4, look.m_viewTexts.font);
  // Each view text colour has a word of its own from word 5 on; when the words run out, the
  // remaining colours stay.
  for (size_t i = 0; i < look.m_viewTexts.colors.size(); ++i)
    SetColor(args, 5 + i, bPrinter, look.m_viewTexts.colors[i]);
}

void SetBackgroundAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  SetColor(args, 0, bPrinter, look.m_frameBack);
  SetColor(args, 1, bPrinter, look.m_viewBack);
}

void SetLegendAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  SetSwitch(args, 0, look.m_legend.bShown);
  SetFont(args, 1, look.m_legend.font);
  SetColor(args, 2, bPrinter, look.m_legend.colors);
}

void SetTitleAppearance(SGraphAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  SetSwitch(args, 0, look.m_title.bShown);
  SetFont(args, 1, look.m_title.font);
  SetColor(args, 2, bPrinter, look.m_title.colors);
}
