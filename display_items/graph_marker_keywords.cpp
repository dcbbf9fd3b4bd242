// AddMarker and DelMarker of the GRAPH command: segment and point marks,
// and meta segments defined from a control table or from positional words.

#include <string_view>
#include <vector>

#include "display_items/graph_command_context.h"
#include "display_items/graph_cursor_keywords.h"
#include "display_items/graph_proxy.h"
#include "display_items/meta_segment_arguments.h"
#include "graph/graph_settings.h"
#include "items/table/shell_table.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/number_parser.h"

namespace {

// Callers pass a letter in both cases, as in L"Ii", so that an option counts however it was typed.
bool Has(const SGraphCommandContext& c, std::wstring_view letters) { return HasOption(c.m_options, letters); }

// With /I the codes that have soft twins become them.
int32_t Code(const SGraphCommandContext& c, int32_t code) { return Has(c, L"Ii") ? ToSoftRC(code, code) : code; }

// Needs at least four arguments, which the caller has checked. Error codes count from the start of
// the command, two words earlier, so args[1] is the fourth argument.
int32_t AddSegment(SGraphCommandContext& c) {
  const auto args = c.Arguments();
  double x1 = 0, x2 = 0, y = 0;
  if (!ParseNumber(args[1].m_strText, x1)) return Code(c, rc::kFourthArgumentInvalid);
  // Equal ends are accepted; only a segment running backwards is refused.
  if (!ParseNumber(args[2].m_strText, x2) || x2 < x1) return Code(c, rc::kFifthArgumentInvalid);
  if (!ParseNumber(args[3].m_strText, y)) return Code(c, rc::kSixthArgumentInvalid);
  // The low part is 0 for /L, 2 for /R and 1 for neither, with /L winning over /R. /H and /V take
  // away the 8 and 4 that are otherwise added, and /N adds 16. No options give 1 + 8 + 4 = 13; /R
  // with /N gives 30.
  uint32_t style = Has(c, L"Ll") ? 0 : Has(c, L"Rr") ? 2 : 1;
  if (!Has(c, L"Hh")) style += 8;
  if (!Has(c, L"Vv")) style += 4;
  if (Has(c, L"Nn")) style += 16;
  c.m_proxy.AddSegment(args[0].m_strText, x1, x2, y, style);
  return 0;
}

int32_t AddPointMarker(SGraphCommandContext& c) {
  const auto args = c.Arguments();
  double x = 0, y = 0;
  if (!ParseNumber(args[1].m_strText, x)) return Code(c, rc::kFourthArgumentInvalid);
  if (!ParseNumber(args[2].m_strText, y)) return Code(c, rc::kFifthArgumentInvalid);
  // One choice from each group is added up: 0, 1, 4 or 2, then 8, 16, 32 or 0. The groups share no
  // bits, so /R with /U gives 9 and no options give 2. Within a group the option tested first
  // wins.
  uint32_t style = Has(c, L"Ll") ? 0 : Has(c, L"Rr") ? 1 : Has(c, L"Bb") ? 4 : 2;
  style += Has(c, L"Uu") ? 8 : Has(c, L"Dd") ? 16 : Has(c, L"Mm") ? 32 : 0;
  c.m_proxy.AddMarker(args[0].m_strText, x, y, style);
  return 0;
}

// The record to edit: with /U the graph's meta segment of that name (/S
// selects it, else /D deselects it), else a new one.
SMetaSegmentInfo StartRecord(SGraphCommandContext& c, const std::wstring& name) {
  SMetaSegmentInfo info;
  info.name = name;
  int32_t index = -1;
  if (Has(c, L"Uu") && c.m_proxy.GetMetaSegment(&info, index)) {
    if (Has(c, L"Ss"))
      info.selected = true;
    else if (Has(c, L"Dd"))
      info.selected = false;
    return info;
  }
  // Also reached when /U names a segment that the graph does not have: the command then defines it
  // anew.
  if (const SSPGraphSettings* pSettings = c.m_proxy.GetSettings()) SetNewMetaSegment(info, *pSettings);
  return info;
}

// The last step of both ways to define a segment. The extents are checked after all edits, and a
// record that fails does not reach the graph.
int32_t Send(SGraphCommandContext& c, SMetaSegmentInfo& info) {
  if (const int32_t code = CheckMetaSegmentExtents(info)) return Code(c, code);
  c.m_proxy.AddMetaSegment(&info, Has(c, L"Rr"));
  return 0;
}

std::vector<SMetaSegmentRow> ReadRows(const CShellTable& table) {
  const int32_t parameter = table.FindField(L"parameter"), text = table.FindField(L"string"),
                number = table.FindField(L"number"), integer = table.FindField(L"integer");
  std::vector<SMetaSegmentRow> rows;
  for (int32_t row = -1; table.NextEntry(row);) {
    // One row for each entry, even if its cells are empty, so that a row number reported later
    // still fits the table.
    SMetaSegmentRow& r = rows.emplace_back();
    table.GetCellText(row, parameter, r.m_strParameter);
    table.GetCellText(row, text, r.m_strString);
    // Stored only if the cell yields a number, so a missing value stays distinct from a real 0.
    if (double value = 0; table.GetCellNumber(row, number, &value)) r.m_number = value;
    if (double value = 0; table.GetCellNumber(row, integer, &value)) r.m_integer = value;
  }
  return rows;
}

int32_t DefineFromTable(SGraphCommandContext& c) {
  CShellTable* pTable = c.m_shell.FindItemOf<CShellTable>(c.Arguments()[0].m_strText);
  if (!pTable || !pTable->IsExtended()) return 0;
  std::vector<SMetaSegmentRow> rows;
  {
    // The lock covers the copying alone; the graph is changed after the table has been released.
    CItemLockGuard lock(&c.m_shell, pTable);
    rows = ReadRows(*pTable);
  }
  // The string of the id row names the segment, so it must be found before a record can be
  // started.
  const int id = FindIdRow(rows);
  if (id < 0) return rc::kMarkerTableWithoutId;
  SMetaSegmentInfo info = StartRecord(c, rows[static_cast<size_t>(id)].m_strString);
  const int failed = ApplyMetaSegmentRows(info, rows, MetaSegmentViewModeOf(c.m_options), Has(c, L"Bb"));
  // Rows past the thirtieth have no argument text: they give "invalid argument".
  if (failed >= 0) return InvalidWordCode(static_cast<size_t>(failed));
  return Send(c, info);
}

int32_t DefineFromWords(SGraphCommandContext& c) {
  const auto args = c.Arguments();
  if (args.empty() || args[0].m_strText.empty()) {
    if (!Has(c, L"Rr")) return Code(c, rc::kTooFewArguments);
    // With /R and no name, a null segment is handed to the graph. No record is built or checked on
    // this path.
    c.m_proxy.AddMetaSegment(nullptr, true);
    c.m_bKeepPending = true;
    return 0;
  }
  SMetaSegmentInfo info = StartRecord(c, args[0].m_strText);
  ApplyMetaSegmentWords(info, args.subspan(1), MetaSegmentViewModeOf(c.m_options), Has(c, L"Bb"));
  return Send(c, info);
}

}  // namespace

int32_t SetGraphAddMarker(SGraphCommandContext& c) {
  const size_t count = c.Arguments().size();
  // Tested before /X, so a lone argument is taken as a table name even with that option. Without
  // /X, four or more arguments make a segment and three a point mark; two or none are an error.
  if (count == 1) return DefineFromTable(c);
  if (Has(c, L"Xx")) return DefineFromWords(c);
  if (count >= 4) return AddSegment(c);
  if (count == 3) return AddPointMarker(c);
  return Code(c, rc::kFourthArgumentInvalid);
}

// Without /X the segments are cleared and a name is ignored. With it, one meta segment is removed
// by name, and a missing argument is passed on as an empty name.
int32_t SetGraphDeleteMarker(SGraphCommandContext& c) {
  if (!Has(c, L"Xx"))
    c.m_proxy.ClearSegments();
  else
    c.m_proxy.RemoveMetaSegment(c.Argument(0) ? c.Argument(0)->m_strText : std::wstring());
  return 0;
}
