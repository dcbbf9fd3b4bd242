/*
 * Runs one GRAPH item statement on a graph window. The second word picks a handler from a fixed
 * table, and the handler works on a context that holds the statement, its options and one proxy
 * for the window. Handlers edit the settings copy they get from the proxy, and that copy goes back
 * when the proxy is destroyed at the end of the call. The returned code also decides whether /A
 * marks the edits for applying, so a handler has to report a failure through it.
 */
#include "display_items/graph_command.h"

#include "display_items/graph_appearance_keywords.h"
#include "display_items/graph_axis_keywords.h"
#include "display_items/graph_command_context.h"
#include "display_items/graph_cursor_keywords.h"
#include "display_items/graph_input_keywords.h"
#include "display_items/graph_print_keyword.h"
#include "display_items/graph_proxy.h"
#include "display_items/graph_view_keywords.h"
#include "shell/items/sub_command_table.h"

namespace {

using GraphSubCommands = CSubCommandTable<GraphKeywordHandler>;

// Macros know the keywords by their positions: the order stays.
const GraphSubCommands& GraphSubCommandTable() {
  // Both spellings of a deletion, such as DelPopup and DeletePopup, hold a position of their own
  // and share a handler, so dropping one would shift the keywords after it.
  static const GraphSubCommands table({{L"X", SetGraphX},
                                       {L"Y", SetGraphY, 1},
                                       {L"Axis", SetGraphAxis},
                                       {L"Frame", SetGraphFrame},
                                       {L"Markers", SetGraphMarkers},
                                       {L"BgColors", SetGraphBgColors},
                                       {L"Legend", SetGraphLegend},
                                       {L"Title", SetGraphTitle},
                                       {L"XScale", SetGraphXScale},
                                       {L"YScale", SetGraphYScale},
                                       {L"Splitters", SetGraphSplitters},
                                       {L"CursorMode", SetGraphCursorMode},
                                       {L"CursorPosition", SetGraphCursorPosition},
                                       {L"AddPopup", SetGraphAddPopup},
                                       {L"SetPopup", SetGraphSetPopup},
                                       {L"DelPopup", SetGraphDeletePopup},
                                       {L"DeletePopup", SetGraphDeletePopup},
                                       {L"AddMarker", SetGraphAddMarker},
                                       {L"DelMarker", SetGraphDeleteMarker},
                                       {L"DeleteMarker", SetGraphDeleteMarker},
                                       {L"Print", SetGraphPrint},
                                       {L"PlayCursor", SetGraphPlayCursor},
                                       {L"ZScale", SetGraphZScale},
                                       {L"Orientation", SetGraphOrientation, 2, 2},
                                       {L"Overview", SetGraphOverview, 0, 1}},
                                      kHardSubCommandCodes);
  return table;
}

}  // namespace

std::span<const wchar_t* const> GraphCommandWords() { return GraphSubCommandTable().Words(); }

int32_t SetGraphCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                        platform::WindowHandle hGraph) {
  CGraphProxy proxy(hGraph);
  SGraphCommandContext context{shell, words, options, proxy, HasOption(options, L"P")};
  int32_t nIndex = -1;
  int32_t nCode = GraphSubCommandTable().Select(words, false, nIndex);
  // nIndex counts only once Select has given 0. A statement without a keyword has already failed
  // by then, so Arguments() does not skip two words of a shorter span.
  if (nCode == 0) nCode = GraphSubCommandTable().Handler(nIndex)(context);
  // The edit copy goes back as the proxy ends, applied only when modified;
  // a failure leaves its edits pending.
  if (nCode == 0 && !context.m_bKeepPending && HasOption(options, L"A")) proxy.SetModified();
  // The code is copied out before the proxy's destructor runs, so nothing that happens to the
  // edits there can change it.
  return nCode;
}
