/*
 * Answers questions about a graph as text: one attribute chosen by keyword, or a one-line
 * description of the whole graph. ReadGraphAttribute reads the settings through a graph proxy, or
 * uses cleared ones when the graph is gone, so the helpers below it need no null check for them.
 * Most helpers turn those settings into text; the graph's index comes from the layout of its
 * display, and the segment answers from further calls on the proxy.
 */
#include "display_items/graph_attribute.h"

#include <algorithm>

#include "display_items/display_item.h"
#include "display_items/display_layout.h"
#include "display_items/display_proxy.h"
#include "display_items/graph_proxy.h"
#include "graph/graph_functions.h"
#include "graph/graph_settings.h"
#include "graph/layout_graphs.h"
#include "graph/meta_segment_info.h"
#include "shell/core/keyword_table.h"
#include "shell/items/item_attribute.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

namespace {

// The order must match kGraphKeywords, because the position of the word found there selects the
// case in ReadGraphAttribute.
enum {
  kGraphFunctions, kGraphDisplay, kGraphIndex, kGraphInputs, kGraphSegments, kGraphRange, kGraphOrientation, kGraphView, kGraphMode, kGraphCursorMode, kGraphCursorLimit
};
constexpr const wchar_t* kGraphKeywords[] = {L"FUNCTIONS", L"DISPLAY",     L"INDEX", L"INPUTS",     L"SEGMENTS",
                                        L"RANGE",     L"ORIENTATION", L"VIEW",  L"MODE",       L"CURSORMODE",
                                        L"CURSORLIMIT", nullptr};

SViewRange FullRange(const SSPGraphSettings& s, AxisIndex axis) {
  const SAxisRange& range = s.m_axes[axis].range;
  return {range.dMin, range.dMax};
}

// x, y and, when the graph uses z, z: from and to of the full or visible
// ranges (the graph view's zoom).
std::wstring RangesText(const SSPGraphSettings& s, bool bVisible) {
  std::wstring text;
  for (AxisIndex axis : kEveryAxis) {
    // Leaving the loop here relies on z being the last axis in kEveryAxis; an axis after it would
    // be lost. A graph without z gives four numbers, one with z six.
    if (axis == kAxisZ && !s.m_bZUsed) break;
    const SViewRange range = bVisible ? s.GetVisibleRange(axis) : FullRange(s, axis);
    if (axis != kAxisX) text += L' ';
    AppendNumber(range.low, text);
    text += L' ';
    AppendNumber(range.high, text);
  }
  return text;
}

bool ShowsFullRange(const SSPGraphSettings& s, AxisIndex axis) { return s.GetVisibleRange(axis) == FullRange(s, axis); }

std::wstring ModeText(const SSPGraphSettings& s) {
  // Overview is tested first and wins whatever the ranges are. Otherwise one zoomed axis is enough
  // for "view", and z counts only when the graph uses it.
  if (s.m_bOverview) return L"overview";
  const bool bFull =
      ShowsFullRange(s, kAxisX) && ShowsFullRange(s, kAxisY) && (!s.m_bZUsed || ShowsFullRange(s, kAxisZ));
  return bFull ? L"range" : L"view";
}

// A graph that is gone answers 0, as its proxy does: no ranges, no
// overview, no cursor limit.
void ClearForGoneGraph(SSPGraphSettings& s) {
  s.m_axes = {};
  s.m_bOverview = false;
  s.m_nCursorClamp = 0;
}

std::wstring CursorLimitText(int32_t nClamp) {
  switch (nClamp) {
    case 0: return L"none";
    case 1: return L"range";
    case 2: return L"view";
    default: return L"";
  }
}

// The graph's place in its display's graph order, -1 when it has none.
int32_t GraphIndex(platform::WindowHandle hDisplay, platform::WindowHandle hGraph) {
  // This proxy owns the layout copy that pLayout and cells point into, so it must live until the
  // search is done. Reading through GetLayout leaves the proxy unmarked, so its end applies
  // nothing.
  CDisplayProxy display(hDisplay);
  const SDisplayLayout* pLayout = display.GetLayout();
  if (!pLayout || hGraph == 0) return -1;
  // The count is limited before it sizes the span, since first() must not be asked for more cells
  // than there are.
  const int32_t nCells = std::clamp(pLayout->m_nCellCount, 0, SGraphCell::kMaxCells);
  const std::span<const SGraphCell> cells = std::span(pLayout->m_cells).first(static_cast<size_t>(nCells));
  return IndexOfLayoutGraph(cells, hGraph);
}

std::wstring InputsText(CGraphProxy& proxy, const SSPGraphSettings& s, int nCount, const std::wstring* pArgs) {
  int32_t n = 0;
  // The count is tested before pArgs[1] is read. With an integer there, the answer is the text for
  // that function number; otherwise it is the number of y inputs.
  if (nCount < 2 || !ParseInteger(pArgs[1], n)) return std::to_wstring(proxy.GetYInputCount());
  return GetGraphFunctionTypeText(s, n);
}

int32_t MetaSegmentCount(CGraphProxy& proxy) {
  int32_t count = 0;
  // With null instead of an info record the call serves only to fill in the count; a failed call
  // counts as 0.
  return proxy.GetMetaSegment(nullptr, count) ? count : 0;
}

// The number of meta segments; with an index or a name that meta segment:
// its position, name, selected and moved flags, and its left, right, top and
// bottom bounds. Empty when there is no such meta segment.
std::wstring SegmentsText(CGraphProxy& proxy, int nCount, const std::wstring* pArgs) {
  if (nCount < 2) return std::to_wstring(MetaSegmentCount(proxy));
  SMetaSegmentInfo info;
  int32_t index = -1;
  // An index of -1 asks for a search by name. "2" looks up position 2 with an empty name, "peak"
  // looks up that name, and "-3" is also taken as a name because it is negative.
  if (!ParseInteger(pArgs[1], index) || index < 0) {
    index = -1;
    info.name = pArgs[1];
  }
  if (!proxy.GetMetaSegment(&info, index)) return L"";
  // The index is printed as the call left it, so that a search by name can report the position
  // found.
  std::wstring text = std::to_wstring(index) + L" " + info.name + L" " + std::to_wstring(info.selected ? 1 : 0) + L" " +
                      std::to_wstring(info.modified ? 1 : 0);
  for (double bound : {info.left, info.right, info.top, info.bottom}) {
    text += L' ';
    AppendNumber(bound, text);
  }
  return text;
}

}  // namespace

// The count leaves out the closing nullptr, which is there for the keyword table and is not a
// word.
std::span<const wchar_t* const> GraphAttributeWords() { return {kGraphKeywords, std::size(kGraphKeywords) - 1}; }

void ReadGraphAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                        platform::WindowHandle hDisplay, platform::WindowHandle hGraph) {
  static const KeywordTable keywords(kGraphKeywords);
  CGraphProxy proxy(hGraph);
  const SSPGraphSettings* pSettings = proxy.GetSettings();
  SSPGraphSettings gone(true);
  ClearForGoneGraph(gone);
  // Refers to the proxy's settings or to the local cleared ones, so both proxy and gone must
  // outlive it.
  const SSPGraphSettings& s = pSettings ? *pSettings : gone;
  const std::wstring display = ItemNameOfWindow(shell, CShell::kDisplay, hDisplay);
  // A null pArgs also gets the description, so the code after this branch can read pArgs[0] once
  // it has checked the count. An owner shown as "*" is written as "none" here, while the DISPLAY
  // keyword returns it unchanged.
  if (nCount == kDescribeItem || !pArgs) {
    const int32_t nInputs = proxy.GetYInputCount();
    const SAxisRange& x = s.m_axes[kAxisX].range;
    const SAxisRange& y = s.m_axes[kAxisY].range;
    text = L"function=" + CountGraphFunctions(s, nInputs) + L", display=" + (display == L"*" ? L"none" : display) +
           L", index=" + std::to_wstring(GraphIndex(hDisplay, hGraph)) + L", inputs=" + std::to_wstring(nInputs) +
           L", segments=" + std::to_wstring(MetaSegmentCount(proxy)) + L", x=" + FormatNumber(x.dMin) + L".." +
           FormatNumber(x.dMax) + L", y=" + FormatNumber(y.dMin) + L".." + FormatNumber(y.dMax);
    return;
  }
  if (nCount < 1) return;
  // A word that matches no case leaves text as the caller passed it.
  switch (SelectAttributeKeyword(keywords, pArgs[0], true)) {
    case kGraphFunctions: text = CountGraphFunctions(s, proxy.GetYInputCount()); break;
    case kGraphDisplay: text = display; break;
    case kGraphIndex: text = std::to_wstring(GraphIndex(hDisplay, hGraph)); break;
    case kGraphInputs: text = InputsText(proxy, s, nCount, pArgs); break;
    case kGraphSegments: text = SegmentsText(proxy, nCount, pArgs); break;
    case kGraphRange: text = RangesText(s, false); break;
    case kGraphOrientation: text = std::to_wstring(s.m_nRotation) + L" " + std::to_wstring(s.m_nMirror); break;
    case kGraphView: text = RangesText(s, true); break;
    case kGraphMode: text = ModeText(s); break;
    // What CursorMode Off, 1, 2 and Both set: bit 0 cursor 1, bit 1 cursor 2.
    case kGraphCursorMode: text = std::to_wstring((s.m_bCursor1 != 0) + 2 * (s.m_bCursor2 != 0)); break;
    case kGraphCursorLimit: text = CursorLimitText(s.m_nCursorClamp); break;
    default: break;
  }
}
