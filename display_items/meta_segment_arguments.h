#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "graph/meta_segment_info.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class SSPGraphSettings;

// How the views named in a meta-segment definition change its view mask:
// C starts from no view and adds, M adds to the present mask, S starts from
// every view and toggles, T toggles in the present mask.
enum class MetaSegmentViewMode { kClear, kAdd, kFromAll, kToggle };

// The first of the options C, M, S, T; M when none is given.
MetaSegmentViewMode MetaSegmentViewModeOf(std::span<const OptionEntry> options);
// The mask the views start from.
void StartViewMask(SMetaSegmentInfo& info, MetaSegmentViewMode mode);
// Adds or toggles view 1..8 given as text; other texts change nothing.
void ApplyViewWord(SMetaSegmentInfo& info, MetaSegmentViewMode mode, std::wstring_view word);

// A meta segment no graph has yet: the look from the settings' view font and
// view colours, a button over every view with zero extents and no statistics.
void SetNewMetaSegment(SMetaSegmentInfo& info, const SSPGraphSettings& settings);

// One row of a control table: the parameter's name, the "string" cell and,
// when they hold numbers, the "number" and "integer" cells.
struct SMetaSegmentRow {
  std::wstring m_strParameter;
  std::wstring m_strString;
  std::optional<double> m_number;
  std::optional<double> m_integer;
};

// The position of the first row naming "id" (by the parameter list's
// lookup), or -1.
int FindIdRow(std::span<const SMetaSegmentRow> rows);
// Applies every row but "id" to the record. -1 when all were taken, else the
// index of the first row whose parameter or style text is not in its list.
// toolButtonSet1 looks fill names up among the toolbar buttons instead of
// the dialog pictures.
int ApplyMetaSegmentRows(SMetaSegmentInfo& info, std::span<const SMetaSegmentRow> rows, MetaSegmentViewMode mode,
                         bool toolButtonSet1);
// Applies the positional words that follow the name (caption, extents, mode,
// style, line width, colours, fill, alignments, then views). Words that are
// not accepted change nothing.
void ApplyMetaSegmentWords(SMetaSegmentInfo& info, std::span<const CommandWord> words, MetaSegmentViewMode mode,
                           bool toolButtonSet1);
// rc::kBadLeftOrRight for equal x extents, rc::kBadTopOrBottom for equal y
// extents, else 0 with swapped extents put in order.
int32_t CheckMetaSegmentExtents(SMetaSegmentInfo& info);
