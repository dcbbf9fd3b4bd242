#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "graph/marking_object.h"
#include "graph/meta_segment_info.h"
#include "platform/draw/bitmap_file.h"

// The mouse pointer a meta segment asks for.
enum class MousePointer { kNone, kHand, kSizeAll, kSizeWE, kSizeNS, kSizeNWSE, kSizeNESW };

// One line of a meta segment's figure; code is the statistic flag of the
// line, kDimensionLine for dimension-line parts, 0 otherwise.
struct MsLine {
  uint32_t code;
  int x1, y1, x2, y2;
};

// The drawn and interactive form of a meta segment in one view of a graph:
// a rectangle placed by data bounds, drawn framed or filled, as a dimension
// line or a box-and-whisker figure, with a text; selectable, movable and
// resizable by mouse as its record allows. Drags change the cached screen
// rectangle; it is turned back into bounds when the record is asked for.
// Edges that lie outside the view stay where they are while the user drags.
class CMetaSegment : public CMarkingObject {
 public:
  enum Hit : int { kOutside = 0, kInside = 1, kLeft = 2, kRight = 4, kTop = 8, kBottom = 16 };

  CMetaSegment(double xMin, double xMax, double yMin, double yMax, const SMetaSegmentInfo& info,
               const platform::Rect& plot, int rotation, int mirror);

  void ApplyInfo(const SMetaSegmentInfo& info, const platform::Rect& plot);
  // The picture a filled segment shows: the file's (kept in the record on
  // success), or with no name the record's tool-button picture, of which
  // graphs know none. False when the file cannot be loaded: the segment
  // then has no picture and the record keeps its former file name.
  bool LoadBitmap(const std::wstring& path);
  bool HasPicture() const { return m_picture != nullptr; }
  void SetBounds(double left, double right, double top, double bottom);
  void GetBounds(SMetaSegmentInfo& record);
  const SMetaSegmentInfo& GetInfo();
  std::wstring GetName() const { return m_info.name; }
  void SetText(const std::wstring& text) { m_info.text = text; }
  void SetSelected(bool selected) { m_info.selected = selected && m_info.interactionMode != 0; }
  bool IsSelected() const { return m_info.selected; }
  bool IsEditable() const { return m_info.selected && m_info.interactionMode == 2; }
  int GetOutOfViewFlags() const { return m_outOfView; }

  void SetRangeAndView(AxisSet mask, double viewMin, double viewMax, double min, double max) override;
  void SetView(AxisSet mask, double viewMin, double viewMax) override;

  platform::Rect CalcPixelRect(const platform::Rect& plot);
  const platform::Rect& GetPixelRect() const { return m_screenRect; }
  bool SetPixelRectEdges(const platform::Rect& screen, const platform::Rect& plot, int edges);
  // The area to repaint around the segment.
  platform::Rect UpdateArea() const;
  bool CommitPixelRect();

  int HitTest(const platform::Rect& plot, platform::Point point, bool tolerance);
  int HitTestMovable(const platform::Rect& plot, platform::Point point);
  MousePointer GetMousePointer(int hit, uint32_t keyState);
  bool MoveBy(int dx, int dy, const platform::Rect& bounding, int hit);
  std::wstring GetToolTipText(platform::Point point);

  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;
  void Layout(const platform::Rect& plot) override;
  void DrawSegment(platform::DrawingContext& dc, const platform::Rect& clip, int mode, int lineWidth);
  const std::list<MsLine>& FigureLines() const { return m_figure; }

 private:
  void UpdateOutOfViewFlags();
  platform::Rect BoundsToPixelRect(const platform::Rect& plot);
  void PixelRectToBounds(double& left, double& right, double& top, double& bottom, const platform::Rect& screen,
                         const platform::Rect& plot);
  MsLine MakeStatLine(uint32_t code, const platform::Rect& r, int divisor, const platform::Rect& plot);
  MsLine MakeWhiskerLine(uint32_t a, uint32_t b, const platform::Rect& r, const platform::Rect& plot);
  double GetStatistic(uint32_t code) const;
  int StatPixel(double value, const platform::Rect& plot);
  void DrawText(platform::DrawingContext& dc, platform::Rect t, int lineWidth);
  // Whether a lock flag value fixes the screen's horizontal or vertical extent.
  uint32_t HorizontalLock() { return GetRotation() % 180 ? SMetaSegmentInfo::kFixY : SMetaSegmentInfo::kFixX; }
  uint32_t VerticalLock() { return GetRotation() % 180 ? SMetaSegmentInfo::kFixX : SMetaSegmentInfo::kFixY; }

  SMetaSegmentInfo m_info;
  std::shared_ptr<const platform::IndexedPicture> m_picture;
  platform::Rect m_screenRect, m_plotRect, m_savedRect;
  int m_outOfView = 0;
  bool m_userMoved = false;
  bool m_stale = true;
  std::list<MsLine> m_figure, m_frame;
  // The statistic parts: minimum, maximum, mean, median, lower and upper quartile.
  const MsLine* m_parts[6] = {};
};
