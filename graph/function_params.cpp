/*
 * Copies one plot record into another, field by field, through setters that compare before they
 * store, so that the target's change bits afterwards tell what differed. An assignment runs from
 * the base down: the common fields first, then a cast to the record's own kind, then that kind's
 * fields. The bits describe the latest assignment alone, so whoever needs them has to read them
 * before the next one. Assigning a record to itself returns at once and leaves fields and bits as
 * they are.
 */
#include "graph/function_params.h"

#include <algorithm>

namespace {

using platform::Rgb;

// The default spectrogram palette: screen colours from dark to light green,
// printer colours from white to black.
constexpr platform::Color kScreenPalette[16] = {
    Rgb(0, 0, 0),      Rgb(36, 36, 18),   Rgb(36, 36, 36),    Rgb(36, 36, 48),
    Rgb(36, 36, 60),   Rgb(32, 36, 72),   Rgb(36, 28, 88),    Rgb(32, 52, 124),
    Rgb(12, 80, 128),  Rgb(0, 108, 132),  Rgb(28, 124, 108),  Rgb(56, 148, 100),
    Rgb(60, 168, 80),  Rgb(100, 200, 96), Rgb(144, 216, 116), Rgb(224, 252, 180),
};
// Sixteen entries, as in the screen table, to match the initial value 16 of both colour counts.
constexpr platform::Color kPrintPalette[16] = {
    Rgb(255, 255, 255), Rgb(240, 240, 240), Rgb(226, 226, 226), Rgb(192, 192, 192),
    Rgb(178, 178, 178), Rgb(169, 169, 169), Rgb(143, 143, 143), Rgb(128, 128, 128),
    Rgb(112, 112, 112), Rgb(104, 104, 104), Rgb(88, 88, 88),    Rgb(76, 76, 76),
    Rgb(57, 57, 57),    Rgb(39, 39, 39),    Rgb(21, 21, 21),    Rgb(0, 0, 0),
};

// T is deduced from the class whose Clone calls this, so the copy constructor of the concrete kind
// runs and its own fields come along. A kind that inherited Clone from another would lose its
// additional fields.
template <typename T>
std::unique_ptr<SSPFunctionParams> CloneOf(const T& record) {
  return std::make_unique<T>(record);
}

}  // namespace

void SSPFunctionParams::AssignParams(const SSPFunctionParams& other) {
  // Each override repeats this test, because a return here leaves only the base part and the
  // override would carry on.
  if (&other == this) return;
  // Has to come before the setters: the bits of an earlier assignment end here, and those set
  // below must stay.
  SSPSettings::Assign(other);
  SetString(m_strName, other.m_strName, kChangedAny);
  SetInt(m_nView, other.m_nView, kChangedAny);
  SetBool(m_bActive, other.m_bActive, kChangedAny);
  SetInt(m_nTag, other.m_nTag, kChangedAny);
  SetField(m_pItem, other.m_pItem, kChangedAny);
  // Bound to a bit of its own: a record that differs in nothing but this flag ends with
  // kChangedRepaint beside kChangedAny.
  SetBool(m_bItemChanged, other.m_bItemChanged, kChangedRepaint);
}

void SSPXYFunctionParams::AssignParams(const SSPFunctionParams& other) {
  if (&other == this) return;
  SSPFunctionParams::AssignParams(other);
  // The cast follows the base call, so a source of another kind has already given its name, view
  // and item when null ends the work. A scatter record assigned to this one changes the view but
  // not the pen.
  const auto* from = dynamic_cast<const SSPXYFunctionParams*>(&other);
  if (!from) return;
  SetDouble(m_dGapValue, from->m_dGapValue, kChangedAny);
  SetInt(m_nStyle, from->m_nStyle, kChangedAny);
  SetPen(m_lpPen, from->m_lpPen, kChangedAny);
  SetUnsigned(m_crPrint, from->m_crPrint, kChangedAny);
}

std::unique_ptr<SSPFunctionParams> SSPXYFunctionParams::Clone() const { return CloneOf(*this); }

void SSPParamFunctionParams::AssignParams(const SSPFunctionParams& other) {
  if (&other == this) return;
  SSPFunctionParams::AssignParams(other);
  const auto* from = dynamic_cast<const SSPParamFunctionParams*>(&other);
  if (!from) return;
  SetInt(m_nCount, from->m_nCount, kChangedAny);
  SetDouble(m_dGapValue, from->m_dGapValue, kChangedAny);
  SetInt(m_nStyle, from->m_nStyle, kChangedAny);
  SetPen(m_lpPen, from->m_lpPen, kChangedAny);
  SetUnsigned(m_crPrint, from->m_crPrint, kChangedAny);
}

std::unique_ptr<SSPFunctionParams> SSPParamFunctionParams::Clone() const { return CloneOf(*this); }

// Fills entries 0 to 15 of both tables; the other 240 keep the zero of their initializer until a
// longer palette is assigned.
SSPSpectrogramParams::SSPSpectrogramParams(std::wstring name, int32_t view)
    : SSPFunctionParams(std::move(name), view) {
  std::copy(std::begin(kScreenPalette), std::end(kScreenPalette), m_crColors.begin());
  std::copy(std::begin(kPrintPalette), std::end(kPrintPalette), m_crPrintColors.begin());
}

// Limits only what is returned: a count of 100000 gives 256 and -5 gives 0, while m_nColors keeps
// the value written.
int32_t SSPSpectrogramParams::ColorCount() const { return std::clamp(m_nColors, 0, kMaxColors); }

int32_t SSPSpectrogramParams::PrintColorCount() const { return std::clamp(m_nPrintColors, 0, kMaxColors); }

void SSPSpectrogramParams::AssignParams(const SSPFunctionParams& other) {
  if (&other == this) return;
  SSPFunctionParams::AssignParams(other);
  const auto* from = dynamic_cast<const SSPSpectrogramParams*>(&other);
  if (!from) return;
  SetInt(m_nCount, from->m_nCount, kChangedAny);
  SetInt(m_nOption, from->m_nOption, kChangedAny);
  // Both counts are copied before the loops, which ask this record for its count. With the loops
  // first, a palette growing from 16 to 17 colours would leave entry 16 behind.
  SetInt(m_nColors, from->m_nColors, kChangedAny);
  SetInt(m_nPrintColors, from->m_nPrintColors, kChangedAny);
  // A count written by a shell may lie outside the tables.
  for (int32_t i = 0; i < ColorCount(); ++i) SetUnsigned(m_crColors[i], from->m_crColors[i], kChangedAny);
  for (int32_t i = 0; i < PrintColorCount(); ++i)
    SetUnsigned(m_crPrintColors[i], from->m_crPrintColors[i], kChangedAny);
}

std::unique_ptr<SSPFunctionParams> SSPSpectrogramParams::Clone() const { return CloneOf(*this); }

void SSPWaveFunctionParams::AssignParams(const SSPFunctionParams& other) {
  if (&other == this) return;
  SSPFunctionParams::AssignParams(other);
  const auto* from = dynamic_cast<const SSPWaveFunctionParams*>(&other);
  if (!from) return;
  SetInt(m_nCount, from->m_nCount, kChangedAny);
  SetBool(m_bWrap, from->m_bWrap, kChangedAny);
  SetInt(m_nDrawMode, from->m_nDrawMode, kChangedAny);
  SetUnsigned(m_crColor, from->m_crColor, kChangedAny);
  SetUnsigned(m_crPrint, from->m_crPrint, kChangedAny);
}

std::unique_ptr<SSPFunctionParams> SSPWaveFunctionParams::Clone() const { return CloneOf(*this); }

void SSPScatterFunctionParams::AssignParams(const SSPFunctionParams& other) {
  if (&other == this) return;
  SSPFunctionParams::AssignParams(other);
  const auto* from = dynamic_cast<const SSPScatterFunctionParams*>(&other);
  if (!from) return;
  SetInt(m_nSymbol, from->m_nSymbol, kChangedAny);
  SetPen(m_lpPen, from->m_lpPen, kChangedAny);
  SetUnsigned(m_crPrint, from->m_crPrint, kChangedAny);
}

std::unique_ptr<SSPFunctionParams> SSPScatterFunctionParams::Clone() const { return CloneOf(*this); }

void SSPWaterfallParams::AssignParams(const SSPFunctionParams& other) {
  if (&other == this) return;
  SSPFunctionParams::AssignParams(other);
  const auto* from = dynamic_cast<const SSPWaterfallParams*>(&other);
  if (from) {
    // Count and depth are the two fields here that report kChangedLayout; the pen and colours
    // report kChangedAny.
    SetInt(m_nCount, from->m_nCount, kChangedLayout);
    SetInt(m_nDepth, from->m_nDepth, kChangedLayout);
    SetPen(m_lpPen, from->m_lpPen, kChangedAny);
    SetUnsigned(m_crPenPrint, from->m_crPenPrint, kChangedAny);
    SetUnsigned(m_crSecond, from->m_crSecond, kChangedAny);
    SetUnsigned(m_crSecondPrint, from->m_crSecondPrint, kChangedAny);
    SetUnsigned(m_crThird, from->m_crThird, kChangedAny);
    SetUnsigned(m_crFourth, from->m_crFourth, kChangedAny);
  }
  // Outside the block above, so that a source of another kind marks it too, and after the base
  // call, which would otherwise drop the bit.
  MarkChanged(kChangedWaterfall);
}

std::unique_ptr<SSPFunctionParams> SSPWaterfallParams::Clone() const { return CloneOf(*this); }
