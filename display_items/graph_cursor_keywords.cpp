/*
 * Turns the words and options of cursor and popup statements into changes of a graph, either by
 * writing its settings record in place or by calling the proxy. Words are read by position. The
 * mode and play-cursor handlers skip a word that does not parse, so "*" can hold a place without
 * changing a setting. The position handler instead checks its words first and returns a code
 * before the graph is asked to move anything. Nothing here commits the edited settings.
 */
#include "display_items/graph_cursor_keywords.h"

#include <string_view>

#include "display_items/graph_command_context.h"
#include "display_items/graph_proxy.h"
#include "graph/graph_settings.h"
#include "graph/graph_word_lists.h"
#include "items/table/shell_table.h"
#include "shell/core/shell.h"
#include "shell/items/argument_parsers.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/number_parser.h"

namespace {

// Argument n's text; empty when the statement is shorter.
std::wstring_view Text(const SGraphCommandContext& c, size_t n) {
  const CommandWord* pWord = c.Argument(n);
  return pWord ? std::wstring_view(pWord->m_strText) : std::wstring_view();
}

// "Off" or "On" (or 0, 1) into the field; other words leave it.
void SetSwitch(const SGraphCommandContext& c, size_t n, int32_t& field) {
  if (const int32_t value = FindOnOffIndex(Text(c, n)); value >= 0) field = value;
}

// A colour into the screen colour, or with /P the printing colour.
void SetColor(const SGraphCommandContext& c, size_t n, platform::Color& screen, platform::Color& print) {
  ColorRef color = 0;
  if (ParseColor(Text(c, n), color)) (c.m_bPrinter ? print : screen) = color;
}

}  // namespace

int32_t SetGraphCursorMode(SGraphCommandContext& c) {
  SSPGraphSettings* s = c.m_proxy.GetSettings();
  if (!s) return 0;
  // The index found doubles as the choice: 0 clears both cursors, 1 and 2 show one alone, 3 shows
  // both. A word not in the list leaves both flags alone.
  if (const int32_t shown = GraphCursorShownWords().Find(Text(c, 0)); shown >= 0) {
    s->m_bCursor1 = shown == 1 || shown == 3;
    s->m_bCursor2 = shown == 2 || shown == 3;
  }
  if (const int32_t style = GraphCursorStyleWords().Find(Text(c, 1)); style >= 0) s->m_nCursorStyle = style;
  SetSwitch(c, 2, s->m_bCursorValues);
  if (int32_t dataSet = 0; ParseInteger(Text(c, 3), dataSet)) s->m_nCursorDataSet = dataSet;
  SetSwitch(c, 4, s->m_bCursorLink);
  SetSwitch(c, 5, s->m_bCursorOption);
  SetColor(c, 6, s->m_crCursor, s->m_crCursorPrint);
  SetColor(c, 7, s->m_crCursorActive, s->m_crCursorActivePrint);
  static constexpr int32_t kClamps[] = {1, 2, 0};  // "Range", "View", "None"
  if (const int32_t range = GraphCursorRangeWords().Find(Text(c, 8)); range >= 0) s->m_nCursorClamp = kClamps[range];
  static constexpr int32_t kSelectModes[] = {0, 2, 1};  // G, S, B
  // The letters stand in upper and lower case pairs, so halving the index drops the case: "s" is
  // at 3, 3 / 2 is 1, and the mode becomes 2.
  if (int index = 0; FindOptionIndex(c.m_options, L"GgSsBb", index)) s->m_nSelectMode = kSelectModes[index / 2];
  return 0;
}

int32_t SetGraphCursorPosition(SGraphCommandContext& c) {
  if (c.Arguments().size() < 2) return rc::kTooFewArguments;
  int32_t cursor = 0;
  if (!ParseInteger(Text(c, 0), cursor) || (cursor != 1 && cursor != 2)) return rc::kFirstArgumentInvalid;
  double x = 0, y = 0;
  if (!ParseNumber(Text(c, 1), x)) return rc::kSecondArgumentInvalid;
  // Y may be left out and is then 0. A Y that is given but does not parse returns the same code as
  // a bad X.
  if (c.Argument(2) && !ParseNumber(Text(c, 2), y)) return rc::kSecondArgumentInvalid;
  // /S is looked for first, so it wins when /D is given too.
  const int32_t mode = HasOption(c.m_options, L"Ss") ? 1 : HasOption(c.m_options, L"Dd") ? -1 : 0;
  c.m_proxy.SetCursorPosition(cursor, x, y, mode);
  return 0;
}

int32_t SetGraphPlayCursor(SGraphCommandContext& c) {
  // Negative for a word that is neither Off nor On; both tests at the end then fail, and the
  // statement changes styles without showing or hiding the cursor.
  const int32_t show = FindOnOffIndex(Text(c, 0));
  double x = 0, y = 0;
  if (!ParseNumber(Text(c, 1), x)) x = 0;
  if (!ParseNumber(Text(c, 2), y)) y = 0;
  if (SSPGraphSettings* s = c.m_proxy.GetSettings()) {
    if (const int32_t style = GraphPlayCursorStyleWords().Find(Text(c, 3)); style >= 0) s->m_nPlayCursorStyle = style;
    SetSwitch(c, 4, s->m_bPlayCursorAtY);
    if (ColorRef color = 0; ParseColor(Text(c, 5), color)) s->m_crPlayCursor = color;  // no printing colour
  }
  if (show == 1) c.m_proxy.ShowPlayCursor(x, y);
  if (show == 0) c.m_proxy.HidePlayCursor();
  return 0;
}

int32_t SetGraphAddPopup(SGraphCommandContext& c) {
  if (c.Arguments().empty()) return rc::kTooFewArguments;
  if (!HasOption(c.m_options, L"Tt")) {
    c.m_proxy.SetPopupItems(c.Arguments());
    return 0;
  }
  CShellTable* pTable = c.m_shell.FindItemOf<CShellTable>(Text(c, 0));
  if (!pTable) return rc::kNoSuchItem;
  // Holds the table's lock until the return, so it covers the whole reading of the rows.
  CItemLockGuard lock(&c.m_shell, pTable);
  c.m_proxy.SetPopupItemsFromTable(*pTable);
  return 0;
}

int32_t SetGraphSetPopup(SGraphCommandContext& c) {
  c.m_proxy.SetPopupItemStates(c.Arguments(), c.m_options);
  return 0;
}

int32_t SetGraphDeletePopup(SGraphCommandContext& c) {
  c.m_proxy.ClearPopup();
  return 0;
}
