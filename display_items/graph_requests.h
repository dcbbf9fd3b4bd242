#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "display_items/picture_requests.h"
#include "graph/markers.h"
#include "graph/meta_segment_info.h"
#include "graph/segments.h"
#include "platform/messages/window_requests.h"

class CSPIn;
class CSPOut;
class SSPGraphSettings;

// What shell threads ask a graph window to do, each sent through the one
// GUI-thread path and answered there. Results stay 0 (or null) when the
// window is gone or goes before answering. Positions are 1-based.
namespace graph_req {

struct SAddInput {
  std::wstring m_strName;
  int32_t m_nResult = 0;
};
struct SAddInputs {
  std::vector<std::wstring> m_names;
  int32_t m_nResult = 0;
};
struct SRemoveInput {
  std::wstring m_strName;
  int32_t m_nResult = 0;
};
struct SRemoveInputAt {
  int32_t m_nIndex = 0;
  int32_t m_nResult = 0;
};
struct SRemoveAllInputs {
  int32_t m_nResult = 0;
};
struct SGetInputCount {
  int32_t m_nResult = 0;
};
struct SIndexOfInput {
  std::wstring m_strName;
  int32_t m_nResult = 0;
};
struct SGetInputPort {
  int32_t m_nIndex = 0;
  CSPIn* m_pResult = nullptr;
};
struct SAddOutput {
  std::wstring m_strName;
  int32_t m_nResult = 0;
};
struct SRemoveOutput {
  std::wstring m_strName;
  int32_t m_nResult = 0;
};
struct SRemoveOutputAt {
  int32_t m_nIndex = 0;
  int32_t m_nResult = 0;
};
struct SGetOutputCount {
  int32_t m_nResult = 0;
};
struct SIndexOfOutput {
  std::wstring m_strName;
  int32_t m_nResult = 0;
};
struct SGetOutputPort {
  int32_t m_nIndex = 0;
  CSPOut* m_pResult = nullptr;
};
// Switches one of the graph's outputs into or out of synchronous mode.
struct SSetOutputSynchronous {
  int32_t m_nIndex = 0;
  bool m_bOn = false;
  int32_t m_nResult = 0;
};
struct SSetKindWord {
  uint32_t m_nWord = 0;
};
// A plot of one kind (0 XY .. 5 waterfall) named like its function
// parameters, fed by up to two inputs (0: none); result 0 when made, 1 not.
struct SCreatePlot {
  std::wstring m_strName;
  int32_t m_nType = 0;
  int32_t m_nFirstInput = 0;
  int32_t m_nSecondInput = 0;
  int32_t m_nResult = 1;
};
// Answered after everything sent before: lets a caller wait for the window.
struct SSync {};
// The settings edit copy: the pending one, or a new copy of the current;
// shared, so that the asking shell's hold on it survives the graph.
struct SGetSettings {
  std::shared_ptr<SSPGraphSettings> m_pResult;
};
struct SCommitSettings {
  bool m_bApply = false;
};
struct SSetTitle {
  std::wstring m_strTitle;
};
// Replaces the popup items; none empties the list.
struct SSetPopupItems {
  std::optional<std::vector<std::wstring>> m_items;
};
// The states of selectable popup item m_nItem (from 0); -1 leaves one as it is.
struct SSetPopupItemState {
  int32_t m_nItem = 0;
  int32_t m_nEnable = -1;
  int32_t m_nCheck = -1;
};
using picture_req::SCopyToClipboard;
using picture_req::SGetClientSize;
using picture_req::SPrint;
using picture_req::SSaveToFile;
// View masks: bit 0 is view 1; all bits set reaches every view.
inline constexpr uint32_t kAllViews = 0xFFFFFFFF;

// Cursor 1 or 2 of every view to (x, y); move mode 1 leaves it in hand, -1
// lets it go, 0 neither. View 1's cursor state then goes out on "Cursors",
// after the answer.
struct SSetCursorPosition {
  int32_t m_nCursor = 1;
  double m_dX = 0, m_dY = 0;
  int32_t m_nMode = 0;
};
// Posted by the graph to itself: view 1's cursor state to "Cursors"; or,
// only moved, the state of the pair "Cursors" shows when its cursors stand
// elsewhere now.
struct SPublishCursors {
  bool m_bOnlyMoved = false;
};
struct SShowPlayCursor {
  double m_dX = 0, m_dY = 0;
  uint32_t m_nViewMask = kAllViews;
};
struct SHidePlayCursor {};
struct SAddSegment {
  SSegmentInfo m_info;
  uint32_t m_nViewMask = kAllViews;
};
struct SClearSegments {};
struct SAddMarker {
  SMarkerInfo m_info;
  uint32_t m_nViewMask = kAllViews;
};
struct SClearMarkers {};
// Adds or updates the meta segment of the record's name (exact case); none
// only repaints the graph. With repaint the views showing it repaint.
struct SAddMetaSegment {
  std::optional<SMetaSegmentInfo> m_info;
  bool m_bRepaint = true;
};
// Removes the meta segment of that name; an empty name removes all.
struct SRemoveMetaSegment {
  std::wstring m_strName;
};
// Without a record: m_nIndex becomes the number of meta segments, result 1.
// An index of 0 or more copies that meta segment into the record; a negative
// one copies the one of the record's name and sets m_nIndex to its position.
// The result says whether one was copied.
struct SGetMetaSegment {
  std::optional<SMetaSegmentInfo> m_info;
  int32_t m_nIndex = -1;
  int32_t m_nResult = 0;
};

using Request = std::variant<SAddInput, SAddInputs, SRemoveInput, SRemoveInputAt, SRemoveAllInputs, SGetInputCount,
                             SIndexOfInput, SGetInputPort, SAddOutput, SRemoveOutput, SRemoveOutputAt,
                             SGetOutputCount, SIndexOfOutput, SGetOutputPort, SSetOutputSynchronous, SSetKindWord,
                             SCreatePlot, SSync, SGetSettings, SCommitSettings, SSetTitle, SSetPopupItems,
                             SSetPopupItemState, SCopyToClipboard, SSaveToFile, SGetClientSize, SPrint,
                             SSetCursorPosition, SPublishCursors, SShowPlayCursor, SHidePlayCursor,
                             SAddSegment, SClearSegments, SAddMarker, SClearMarkers, SAddMetaSegment,
                             SRemoveMetaSegment, SGetMetaSegment>;
using TypedRequest = platform::TypedRequest<Request>;

}  // namespace graph_req
