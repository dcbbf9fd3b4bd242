#include "display_items/display_appearance_args.h"

#include <array>

#include "display_items/display_layout.h"
#include "display_items/font_description.h"
#include "graph/axis_arguments.h"
#include "graph/graph_settings.h"
#include "shell/items/argument_parsers.h"
#include "shell/language/command_words.h"

namespace {

const CommandWord* Arg(std::span<const CommandWord> args, size_t i) {
  return i < args.size() && args[i].m_strText != L"*" ? &args[i] : nullptr;
}

void SetFont(std::span<const CommandWord> args, size_t i, platform::Font& font) {
  SFontRecord record;
  const CommandWord* pWord = Arg(args, i);
  if (!pWord || !ParseFontDescription(pWord->m_strText, record)) return;
  font.height = record.m_nHeight;
  font.face = record.m_strFaceName;
  font.weight = record.m_nWeight;
  font.italic = record.m_bItalic;
  font.underline = record.m_bUnderline;
}

// A colour in any form (r:g:b or a name) into the screen or printer colour.
void SetColor(std::span<const CommandWord> args, size_t i, bool bPrinter, platform::Color& screen,
              platform::Color& printer) {
  ColorRef color = 0;
  const CommandWord* pWord = Arg(args, i);
  if (pWord && ParseColor(pWord->m_strText, color)) (bPrinter ? printer : screen) = color;
}

// A colour index from the list of names (-1 leaves it).
void SetListColor(int32_t nIndex, bool bPrinter, platform::Color& screen, platform::Color& printer) {
  if (nIndex >= 0) (bPrinter ? printer : screen) = GetListColor(nIndex);
}

void SetSwitch(std::span<const CommandWord> args, size_t i, int32_t& value) {
  if (const CommandWord* pWord = Arg(args, i)) ParseOnOff(pWord->m_strText, value);
}

void SetIfRead(int32_t nValue, int32_t& field) {
  if (nValue >= 0) field = nValue;
}

template <class TLook>
void AxisLook(TLook& look, std::span<const CommandWord> args, bool bPrinter) {
  std::array<int32_t, 10> values{};
  ParseAxisArguments(args, values);
  SetIfRead(values[0], look.m_nXLabelSide);
  SetIfRead(values[1], look.m_nYLabelSide);
  SetFont(args, 2, look.m_lfLabel);
  SetListColor(values[2], bPrinter, look.m_crLabel, look.m_crLabelPrint);
  SetIfRead(values[3], look.m_nXTitleSide);
  SetIfRead(values[4], look.m_nYTitleSide);
  SetFont(args, 6, look.m_lfAxisTitle);
  SetListColor(values[5], bPrinter, look.m_crAxisTitle, look.m_crAxisTitlePrint);
  SetIfRead(values[6], look.m_bXUnit);
  SetIfRead(values[7], look.m_bYUnit);
  SetIfRead(values[8], look.m_nMarginTop);
  SetIfRead(values[9], look.m_nMarginSide);
}

template <class TLook>
void FrameLook(TLook& look, std::span<const CommandWord> args, bool bPrinter) {
  static constexpr int32_t kGridMasks[] = {0, 5, 10, 15};
  std::array<int32_t, 9> values{};
  ParseFrameArguments(args, values);
  SetIfRead(values[0], look.m_nXScaleSide);
  SetIfRead(values[1], look.m_nYScaleSide);
  SetListColor(values[2], bPrinter, look.m_lpScale.color, look.m_crScalePrint);
  if (values[3] >= 0 && values[3] < 4) look.m_nGridMask = kGridMasks[values[3]];
  SetListColor(values[4], bPrinter, look.m_lpGrid.color, look.m_crGridPrint);
  SetIfRead(values[5], look.m_nXSubTicks);
  SetIfRead(values[6], look.m_nYSubTicks);
  if (values[7] != 0) look.m_nMajorTickLen = values[7];
  if (values[8] != 0) look.m_nMinorTickLen = values[8];
}

template <class TLook>
void MarkersLook(TLook& look, std::span<const CommandWord> args, bool bPrinter) {
  SetSwitch(args, 0, look.m_bSegments);
  SetSwitch(args, 1, look.m_bSegmentsOption);
  SetFont(args, 2, look.m_lfSegment);
  SetFont(args, 2, look.m_lfMarker);
  SetColor(args, 3, bPrinter, look.m_crSegment, look.m_crSegmentPrint);
  SetColor(args, 3, bPrinter, look.m_crMarker, look.m_crMarkerPrint);
  SetFont(args, 4, look.m_lfView);
  SetColor(args, 5, bPrinter, look.m_crViewText1, look.m_crViewText1Print);
  SetColor(args, 6, bPrinter, look.m_crViewText2, look.m_crViewText2Print);
  SetColor(args, 7, bPrinter, look.m_crViewText3, look.m_crViewText3Print);
}

template <class TLook>
void BackgroundLook(TLook& look, std::span<const CommandWord> args, bool bPrinter) {
  SetColor(args, 0, bPrinter, look.m_crFrameBack, look.m_crFrameBackPrint);
  SetColor(args, 1, bPrinter, look.m_crViewBack, look.m_crViewBackPrint);
}

template <class TLook>
void LegendLook(TLook& look, std::span<const CommandWord> args, bool bPrinter) {
  SetSwitch(args, 0, look.m_bLegend);
  SetFont(args, 1, look.m_lfLegend);
  SetColor(args, 2, bPrinter, look.m_crLegend, look.m_crLegendPrint);
}

template <class TLook>
void TitleLook(TLook& look, std::span<const CommandWord> args, bool bPrinter) {
  SetSwitch(args, 0, look.m_bTitle);
  SetFont(args, 1, look.m_lfTitle);
  SetColor(args, 2, bPrinter, look.m_crTitle, look.m_crTitlePrint);
}

}  // namespace

void SetAxisAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  AxisLook(look, args, bPrinter);
}

void SetFrameAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  FrameLook(look, args, bPrinter);
}

void SetMarkersAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  MarkersLook(look, args, bPrinter);
}

void SetBackgroundAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  BackgroundLook(look, args, bPrinter);
}

void SetLegendAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  LegendLook(look, args, bPrinter);
}

void SetTitleAppearance(SDisplayAppearance& look, std::span<const CommandWord> args, bool bPrinter) {
  TitleLook(look, args, bPrinter);
}

void SetAxisAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter) {
  AxisLook(look, args, bPrinter);
}

void SetFrameAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter) {
  FrameLook(look, args, bPrinter);
}

void SetMarkersAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter) {
  MarkersLook(look, args, bPrinter);
}

void SetBackgroundAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter) {
  BackgroundLook(look, args, bPrinter);
}

void SetLegendAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter) {
  LegendLook(look, args, bPrinter);
}

void SetTitleAppearance(SSPGraphSettings& look, std::span<const CommandWord> args, bool bPrinter) {
  TitleLook(look, args, bPrinter);
}
