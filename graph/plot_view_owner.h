#pragma once

#include "platform/draw/surface_client.h"

class CMetaSegment;

// What a plot view tells its graph about the user's doings with its meta
// segments.
enum class MetaSegmentNews {
  kMoved,             // moved or resized (its extent changed)
  kDragEnded,         // a segment drag ended (no segment)
  kDeselectAll,       // a press on empty space (no segment)
  kDeselectOthers,    // a plain press on the segment
  kSelect,
  kDeselect,
  kCommand,           // double click
  kResizing,          // being moved or resized
};

// The graph a plot view belongs to. The view calls the news functions after
// it has finished handling the event that caused them, in the order they
// arose; the data-set steps and Tab moves it calls at once.
class IPlotViewOwner {
 public:
  virtual ~IPlotViewOwner() = default;
  // The end of every left press in the view.
  virtual void OnViewPressed(int view) = 0;
  // The cursor pair changed: a cursor moved, was taken or let go, or a
  // click point was recorded.
  virtual void OnViewCursorsChanged(int view) = 0;
  // A key the view does not handle (and with a selection mode, every key).
  virtual void OnViewKey(int view, const platform::KeyEvent& event) = 0;
  virtual void OnMetaSegmentNews(int view, MetaSegmentNews news, CMetaSegment* segment) = 0;
  // Tab and Shift+Tab.
  virtual void OnViewTab(int view, bool backwards) = 0;
  // Page Down and Page Up: the view's cursors to the next or previous data set.
  virtual void SelectDataSet(int view, bool next) = 0;
  // The axes around the view repaint (no trace of a tip stays on them).
  virtual void InvalidateViewCompanions(int view) = 0;
  // The cursors, the play cursor and the overview rectangle repaint.
  virtual void InvalidateOverlay() = 0;
};
