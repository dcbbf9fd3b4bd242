#include "display_items/graph_view_keywords.h"

#include "display_items/graph_command_context.h"
#include "display_items/graph_proxy.h"
#include "graph/graph_settings.h"
#include "shell/items/argument_parsers.h"
#include "shell/values/number_parser.h"

namespace {

constexpr int32_t kViewCount = 8;

bool IsAsterisk(const CommandWord& word) { return word.m_strText == L"*"; }

// A rotation word in degrees: a multiple of 90 turned into 0 .. 270, or 1, 2
// and 3 for 90, 180 and 270; -1 for anything else.
int32_t Rotation(const std::wstring& text) {
  int32_t nValue = 0;
  if (!ParseInteger(text, nValue)) return -1;
  if (nValue % 90 == 0) return (nValue % 360 + 360) % 360;
  if (nValue >= 1 && nValue <= 3) return nValue * 90;
  return -1;
}

}  // namespace

int32_t SetGraphSplitters(SGraphCommandContext& c) {
  SSPGraphSettings* pSettings = c.m_proxy.GetSettings();
  if (!pSettings) return 0;
  int32_t nMask = HasOption(c.m_options, L"M") ? pSettings->m_nViewMask : 0;
  for (const CommandWord& word : c.Arguments()) {
    int32_t nView = 0;
    if (ParseInteger(word.m_strText, nView) && nView >= 1 && nView <= kViewCount) nMask |= 1 << (nView - 1);
  }
  pSettings->m_nViewMask = nMask != 0 ? nMask : 1;
  return 0;
}

// Orientation rotation mirror (the table asks for exactly two): "*" keeps either.
int32_t SetGraphOrientation(SGraphCommandContext& c) {
  SSPGraphSettings* pSettings = c.m_proxy.GetSettings();
  if (!pSettings) return 0;
  const CommandWord& rotation = c.Arguments()[0];
  if (!IsAsterisk(rotation)) {
    const int32_t nDegrees = Rotation(rotation.m_strText);
    if (nDegrees < 0) return rc::kThirdArgumentInvalid;
    pSettings->m_nRotation = nDegrees;
  }
  const CommandWord& mirror = c.Arguments()[1];
  if (!IsAsterisk(mirror)) {
    int32_t nMirror = 0;
    if (!ParseInteger(mirror.m_strText, nMirror) || nMirror < 0 || nMirror > 3) return rc::kFourthArgumentInvalid;
    pSettings->m_axes[kAxisX].range.bInverted = (nMirror & 1) != 0;
    pSettings->m_axes[kAxisY].range.bInverted = (nMirror & 2) != 0;
    pSettings->m_nMirror = nMirror;
  }
  return 0;
}

// Overview [Off|On], one word at most (the table's bound): without a word
// the switch toggles. Only a zoomable graph may toggle or leave the overview.
int32_t SetGraphOverview(SGraphCommandContext& c) {
  SSPGraphSettings* pSettings = c.m_proxy.GetSettings();
  if (!pSettings) return 0;
  const bool bToggle = c.Arguments().empty();
  const int32_t nState = bToggle ? !pSettings->m_bOverview : FindOnOffIndex(c.Arguments()[0].m_strText);
  if (nState < 0) return rc::kThirdArgumentInvalid;
  if ((bToggle || nState == 0) && !pSettings->IsZoomable()) return rc::kGraphNotZoomable;
  pSettings->m_bOverview = nState != 0;
  return 0;
}
