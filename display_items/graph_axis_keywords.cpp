#include "display_items/graph_axis_keywords.h"

#include <algorithm>
#include <string>

#include "display_items/axis_labels_from_table.h"
#include "display_items/display_appearance_args.h"
#include "display_items/graph_command_context.h"
#include "display_items/graph_proxy.h"
#include "graph/axis_arguments.h"
#include "graph/graph_settings.h"
#include "items/table/shell_table.h"
#include "shell/core/shell.h"
#include "shell/items/argument_parsers.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/number_parser.h"

namespace {

bool IsAsterisk(const CommandWord* pWord) { return pWord && pWord->m_strText == L"*"; }

bool Number(const CommandWord* pWord, double& value) { return pWord && ParseNumber(pWord->m_strText, value); }

// The full range and the zoom both.
void SetFullRange(SSPGraphSettings& s, AxisIndex axis, double dMin, double dMax) {
  SAxisRange& range = s.m_axes[axis].range;
  range.dMin = dMin;
  range.dMax = dMax;
  s.SetVisibleRange(axis, {dMin, dMax});
}

// A1 and a2 as the visible range (/V): "R..." resets it to the full range.
// The X range refuses values outside the full range; Y and Z clamp them.
int32_t Zoom(SGraphCommandContext& c, SSPGraphSettings& s, AxisIndex axis, const std::wstring& mode) {
  const SAxisRange& range = s.m_axes[axis].range;
  if (!mode.empty() && (mode[0] == L'R' || mode[0] == L'r')) {
    s.SetVisibleRange(axis, {range.dMin, range.dMax});
    return 0;
  }
  if (c.Arguments().size() < 2) return rc::kTooFewArguments;
  if (c.Arguments().size() > 2) return rc::kTooManyArguments;
  double dLow = 0.0, dHigh = 0.0;
  const bool bLow = Number(c.Argument(0), dLow);
  const bool bHigh = Number(c.Argument(1), dHigh);
  if (axis == kAxisZ) {
    if (!bLow) return rc::kSecondArgumentInvalid;
    if (!bHigh) return rc::kThirdArgumentInvalid;
    if (dLow >= dHigh) return rc::kMinimumNotBelowMaximum;
  } else if (!bLow || !bHigh || dLow >= dHigh) {
    return rc::kBadDisplayMinMax;
  }
  if (!s.IsZoomable()) return rc::kGraphNotZoomable;
  if (axis == kAxisX) {
    if (dLow < range.dMin || dHigh > range.dMax) return rc::kBadDisplayMinMax;
  } else {
    dLow = std::max(dLow, range.dMin);
    dHigh = std::min(dHigh, range.dMax);
    // A window wholly outside the full range would turn the view inside out.
    if (dLow >= dHigh) return 0;
  }
  s.SetVisibleRange(axis, {dLow, dHigh});
  return 0;
}

// The labels, ticks and grid lines from a TABLE item of that name, else the
// word as the tick-label format; "*" keeps both.
void SetLabelsOrFormat(SGraphCommandContext& c, SSPGraphSettings& s, AxisIndex axis, const std::wstring& word) {
  if (word == L"*") return;
  if (CShellTable* pTable = c.m_shell.FindItemOf<CShellTable>(word)) {
    CItemLockGuard lock(&c.m_shell, pTable);
    if (axis == kAxisX) SetXAxisLabelsFromTable(&s, pTable);
    else if (axis == kAxisY) SetYAxisLabelsFromTable(&s, pTable);
    else SetZAxisLabelsFromTable(&s, pTable);
    return;
  }
  s.m_axes[axis].range.strFormat = word;
}

// XScale and YScale: [min max [unit [title [labels or format]]]] /I /L, or
// min max /V.
int32_t Scale(SGraphCommandContext& c, AxisIndex axis) {
  SSPGraphSettings* pSettings = c.m_proxy.GetSettings();
  if (!pSettings) return 0;
  SSPGraphSettings& s = *pSettings;
  if (const OptionEntry* pZoom = FindOption(c.m_options, L"V")) return Zoom(c, s, axis, pZoom->m_strValue);
  const bool bX = axis == kAxisX;
  double dMin = 0.0, dMax = 0.0;
  if (Number(c.Argument(0), dMin) && Number(c.Argument(1), dMax) && dMin < dMax) {
    SetFullRange(s, axis, dMin, dMax);
    SAxisRange& range = s.m_axes[axis].range;
    range.bInverted = HasOption(c.m_options, L"I");
    const int32_t nBit = bX ? 1 : 2;
    s.m_nMirror = range.bInverted ? s.m_nMirror | nBit : s.m_nMirror & ~nBit;
  }
  if (const CommandWord* pUnit = c.Argument(2); pUnit && !IsAsterisk(pUnit))
    s.m_axes[axis].strUnit = pUnit->m_strText;
  if (const CommandWord* pTitle = c.Argument(3); pTitle && !IsAsterisk(pTitle))
    s.m_axes[axis].strTitle = pTitle->m_strText;
  if (const CommandWord* pLabels = c.Argument(4)) SetLabelsOrFormat(c, s, axis, pLabels->m_strText);
  if (bX) s.m_bXLogarithmic = HasOption(c.m_options, L"L");
  return 0;
}

// A Z placement into the field; "*" keeps it; else the word's code.
int32_t ZPlacement(const SGraphCommandContext& c, size_t n, int32_t& field) {
  const CommandWord* pWord = c.Argument(n);
  if (!pWord || IsAsterisk(pWord)) return 0;
  const int32_t nSide = ParseAxisPlacement(pWord->m_strText, L'Z');
  if (nSide < 0) return InvalidWordCode(n + 2);
  field = nSide;
  return 0;
}

// A number within the bounds into the field; "*" keeps it; else the word's code.
int32_t BoundedNumber(const SGraphCommandContext& c, size_t n, double dLow, double dHigh, double& field) {
  const CommandWord* pWord = c.Argument(n);
  if (!pWord || IsAsterisk(pWord)) return 0;
  double value = 0.0;
  if (!ParseNumber(pWord->m_strText, value) || value < dLow || value > dHigh) return InvalidWordCode(n + 2);
  field = value;
  return 0;
}

// Z range a2 a3, read only when a3 is there: both "*" keep it.
int32_t ZRange(const SGraphCommandContext& c, SSPGraphSettings& s) {
  const CommandWord* pLow = c.Argument(1);
  const CommandWord* pHigh = c.Argument(2);
  if (!pHigh) return 0;
  if (IsAsterisk(pLow) && IsAsterisk(pHigh)) return 0;
  if (IsAsterisk(pLow) || IsAsterisk(pHigh)) return rc::kInconsistentAsterisks;
  double dLow = 0.0, dHigh = 0.0;
  if (!Number(pLow, dLow)) return rc::kFourthArgumentInvalid;
  if (!Number(pHigh, dHigh)) return rc::kFifthArgumentInvalid;
  if (dLow >= dHigh) return rc::kMinimumNotBelowMaximum;
  SetFullRange(s, kAxisZ, dLow, dHigh);
  s.m_axes[kAxisZ].range.bInverted = HasOption(c.m_options, L"I");
  return 0;
}

// Sub-ticks 0..32; "*", an absent word and -1 store 0.
int32_t ZSubTicks(const SGraphCommandContext& c, SSPGraphSettings& s) {
  const CommandWord* pWord = c.Argument(3);
  int32_t nTicks = 0;
  if (pWord && !IsAsterisk(pWord)) {
    if (!ParseInteger(pWord->m_strText, nTicks) || nTicks < -1 || nTicks > 32) return rc::kSixthArgumentInvalid;
  }
  s.m_appearance.m_axes[kAxisZ].nSubTicks = std::max(nTicks, 0);
  return 0;
}

int32_t ZUnitSwitch(const SGraphCommandContext& c, SSPGraphSettings& s) {
  const CommandWord* pWord = c.Argument(5);
  if (!pWord || IsAsterisk(pWord)) return 0;
  const int32_t nSwitch = FindOnOffIndex(pWord->m_strText);
  if (nSwitch < 0) return rc::kEighthArgumentInvalid;
  s.m_appearance.m_axes[kAxisZ].bUnit = nSwitch;
  return 0;
}

void ZText(const SGraphCommandContext& c, size_t n, std::wstring& field) {
  const CommandWord* pWord = c.Argument(n);
  if (pWord && !IsAsterisk(pWord)) field = pWord->m_strText;
}

}  // namespace

int32_t SetGraphAxis(SGraphCommandContext& c) {
  if (SSPGraphSettings* pSettings = c.m_proxy.GetSettings())
    SetAxisAppearance(pSettings->m_appearance, c.Arguments(), c.m_bPrinter);
  return 0;
}

int32_t SetGraphFrame(SGraphCommandContext& c) {
  if (SSPGraphSettings* pSettings = c.m_proxy.GetSettings())
    SetFrameAppearance(pSettings->m_appearance, c.Arguments(), c.m_bPrinter);
  return 0;
}

int32_t SetGraphXScale(SGraphCommandContext& c) { return Scale(c, kAxisX); }

int32_t SetGraphYScale(SGraphCommandContext& c) { return Scale(c, kAxisY); }

// ZScale placement min max subticks labels unit-switch unit title-side title
// depth-x depth-y labels-or-format /I, or min max /V. Arguments before a bad
// one stay set.
int32_t SetGraphZScale(SGraphCommandContext& c) {
  SSPGraphSettings* pSettings = c.m_proxy.GetSettings();
  if (!pSettings) return 0;
  SSPGraphSettings& s = *pSettings;
  if (const OptionEntry* pZoom = FindOption(c.m_options, L"V")) return Zoom(c, s, kAxisZ, pZoom->m_strValue);
  int32_t nCode = ZPlacement(c, 0, s.m_appearance.m_axes[kAxisZ].nScaleSide);
  if (nCode == 0) nCode = ZRange(c, s);
  if (nCode == 0) nCode = ZSubTicks(c, s);
  if (nCode == 0) nCode = ZPlacement(c, 4, s.m_appearance.m_axes[kAxisZ].nLabelSide);
  if (nCode == 0) nCode = ZUnitSwitch(c, s);
  if (nCode != 0) return nCode;
  ZText(c, 6, s.m_axes[kAxisZ].strUnit);
  if ((nCode = ZPlacement(c, 7, s.m_appearance.m_axes[kAxisZ].nTitleSide)) != 0) return nCode;
  ZText(c, 8, s.m_axes[kAxisZ].strTitle);
  if ((nCode = BoundedNumber(c, 9, -1.0, 1.0, s.m_dDepthX)) != 0) return nCode;
  if ((nCode = BoundedNumber(c, 10, 0.0, 1.0, s.m_dDepthY)) != 0) return nCode;
  if (const CommandWord* pLabels = c.Argument(11)) SetLabelsOrFormat(c, s, kAxisZ, pLabels->m_strText);
  return 0;
}
