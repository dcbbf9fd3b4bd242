/*
 * Answers reads of a display's attributes as text. ReadDisplayAttribute opens a proxy for the one
 * read and takes the layout from it, then SelectDisplayWindowAttribute turns the argument into a
 * keyword index. Window-state keywords are answered there and come back as -1; the rest are
 * formatted from the layout, the measured cells or the dialog's state. The selection step and the
 * dialog texts are public, as a hosted dialog's attributes use them too.
 */
#include "display_items/display_attribute.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "display_items/display_item.h"
#include "display_items/display_layout.h"
#include "display_items/display_layout_edits.h"
#include "display_items/display_proxy.h"
#include "display_items/display_windows.h"
#include "graph/layout_graphs.h"
#include "shell/core/keyword_table.h"
#include "shell/core/window_state.h"
#include "shell/items/item_attribute.h"
#include "shell/values/number_parser.h"

namespace {

// Positions in kKeywords: the two lists must keep the same order, since the index found by keyword
// is switched on below.
enum {
  kMode, kStyle, kWindow, kTitle, kRows, kColumns, kRowHeights, kColumnWidths, kGraphs, kActiveGraph,
  kFullScreen, kDialogItem, kDialogMode, kDialogAlign, kOnTop, kForeground
};
constexpr const wchar_t* kKeywords[] = {L"MODE",        L"STYLE",      L"WINDOW",     L"TITLE",      L"NROWS",
                                        L"NCOLS",       L"HROWS",      L"WCOLS",      L"GRAPHS",     L"ACTIVEGRAPH",
                                        L"FULLSCREEN",  L"DIALOGITEM", L"DIALOGMODE", L"DIALOGALIGN", L"ONTOP",
                                        L"FOREGROUND",  nullptr};

std::span<const SGraphCell> CellsOf(const SDisplayLayout& layout) {
  // The stored count is held between 0 and the array's size, so the span cannot reach past the
  // cells.
  const int32_t nCount = std::clamp(layout.m_nCellCount, 0, SGraphCell::kMaxCells);
  return std::span(layout.m_cells).first(static_cast<size_t>(nCount));
}

// The rows' heights as the windows have them; rows without a left graph
// count 0.
std::vector<double> RowHeights(const display_req::SMeasureCells& measured) {
  return {measured.m_heights.begin(), measured.m_heights.end()};
}

std::vector<SPaneWidths> PaneWidths(const display_req::SMeasureCells& measured) {
  std::vector<SPaneWidths> rows;
  for (size_t row = 0; row < measured.m_leftWidths.size(); ++row) {
    const double dLeft = measured.m_leftWidths[row], dRight = measured.m_rightWidths[row];
    // The flag tells whether the row has any width: 300 and 0 set it, 0 and 0 do not.
    rows.push_back({dLeft, dRight, dLeft + dRight > 0});
  }
  return rows;
}

// Without a second argument, or with one that is no integer, the text is the number of graphs.
// With a number it is the graph's name, row and pane separated by blanks, or empty when there is
// no such graph.
std::wstring GraphsText(CShell& shell, std::span<const SGraphCell> cells, int nCount, const std::wstring* pArgs) {
  int32_t n = 0;
  if (nCount < 2 || !ParseInteger(pArgs[1], n)) return std::to_wstring(CountLayoutGraphs(cells));
  const SLayoutGraph graph = GetLayoutGraph(cells, n);
  if (!graph.m_hGraph) return L"";
  return ItemNameOfWindow(shell, CShell::kGraph, graph.m_hGraph) + L" " + std::to_wstring(graph.m_nRow) +
         L" " + std::to_wstring(graph.m_nPane);
}

}  // namespace

int32_t SelectDisplayWindowAttribute(const KeywordTable& keywords, std::span<const wchar_t* const> words,
                                     const std::wstring& argument, platform::WindowHandle hDisplay,
                                     std::wstring& text) {
  using Read = std::wstring (*)(const CWindowStateAccess*);
  // Matched by word and not by index, because the callers' lists may hold these keywords at
  // different positions.
  static constexpr std::pair<std::wstring_view, Read> kReads[] = {
      {L"MODE", GetWindowModeText},   {L"STYLE", GetWindowShowStateText}, {L"WINDOW", GetWindowRectText},
      {L"TITLE", GetWindowTitleText}, {L"FOREGROUND", GetForegroundText}};
  const int32_t nKeyword = SelectAttributeKeyword(keywords, argument, true);
  // Guards the lookup in words below, should the table know more keywords than the list passed
  // with it.
  if (nKeyword < 0 || static_cast<size_t>(nKeyword) >= words.size()) return -1;
  for (const auto& [word, read] : kReads) {
    if (word != words[static_cast<size_t>(nKeyword)]) continue;
    // The access object is a temporary that lives until the end of this statement, long enough for
    // the read.
    text = read(DisplayWindows().ReadWindowState(hDisplay).get());
    return -1;
  }
  return nKeyword;
}

std::wstring DialogModeText(const display_req::SGetDialogState& state) {
  if (!state.m_bWindow) return L"NOWINDOW";
  // The strongest state wins: a dialog both visible and enabled reads ENABLED.
  return state.m_bEnabled ? L"ENABLED" : state.m_bVisible ? L"VISIBLE" : L"HIDDEN";
}

std::wstring DialogItemText(CShell& shell, const display_req::SGetDialogState& state) {
  // A dialog without a sender and a sender that is no item of the shell both give "*".
  const SItemNode* pNode = state.m_pSender ? shell.FindItemByValue(state.m_pSender) : nullptr;
  return pNode ? std::wstring(pNode->GetKey()) : L"*";
}

// Leaves out the closing null, which the keyword table needs as its end mark but a span does not:
// 17 entries, 16 words.
std::span<const wchar_t* const> DisplayAttributeWords() { return {kKeywords, std::size(kKeywords) - 1}; }

void ReadDisplayAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                          platform::WindowHandle hDisplay) {
  static const KeywordTable keywords(kKeywords);
  CDisplayProxy proxy(hDisplay);
  const SDisplayLayout* pLayout = proxy.GetLayout();
  // Stands in when the display has no layout, so the reads below need no null test; it must live
  // as long as the reference to it.
  const SDisplayLayout empty;
  const SDisplayLayout& layout = pLayout ? *pLayout : empty;
  const std::span<const SGraphCell> cells = CellsOf(layout);
  if (nCount == kDescribeItem || !pArgs) {
    const std::unique_ptr<CWindowStateAccess> pWindow = DisplayWindows().ReadWindowState(hDisplay);
    const CWindowStateAccess* window = pWindow.get();
    // Called without a window, this asks for the active graph. Its name and the dialog's are
    // fetched first so that "*" can be shown as "none" in the description.
    const std::wstring active = ItemNameOfWindow(shell, CShell::kGraph, proxy.ActivateGraph());
    const std::wstring dialog = DialogItemText(shell, proxy.GetDialogState());
    text = L"mode=" + GetWindowModeText(window) + L", style=" + GetWindowShowStateText(window) + L", window=" +
           GetWindowRectText(window) + L", caption=\"" + GetWindowTitleText(window) + L"\", graphs=" +
           std::to_wstring(CountLayoutGraphs(cells)) + L", active=" + (active == L"*" ? L"none" : active) +
           L", dialog=" + (dialog == L"*" ? L"none" : dialog);
    return;
  }
  // The keyword is pArgs[0], so without an argument the text stays as the caller passed it.
  if (nCount < 1) return;
  // Cells are measured in the two cases that need sizes, so the other reads do not ask for them.
  // An index of -1 falls to the default and keeps the text set during selection.
  switch (SelectDisplayWindowAttribute(keywords, DisplayAttributeWords(), pArgs[0], hDisplay, text)) {
    case kRows: text = std::to_wstring(cells.size()); break;
    case kColumns: text = LayoutColumnsText(cells); break;
    case kRowHeights: text = RowSharesText(RowHeights(proxy.MeasureCells())); break;
    case kColumnWidths: text = PaneSharesText(PaneWidths(proxy.MeasureCells())); break;
    case kGraphs: text = GraphsText(shell, cells, nCount, pArgs); break;
    case kActiveGraph: text = ItemNameOfWindow(shell, CShell::kGraph, proxy.ActivateGraph()); break;
    case kFullScreen: text = FlagText(layout.m_bFullScreen); break;
    case kDialogItem: text = DialogItemText(shell, proxy.GetDialogState()); break;
    case kDialogMode: text = DialogModeText(proxy.GetDialogState()); break;
    case kDialogAlign: text = DialogAlignText(layout.m_nDialogSide); break;
    case kOnTop: text = FlagText(layout.m_bTopmost); break;
    default: break;
  }
}
