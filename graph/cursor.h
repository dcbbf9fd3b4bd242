#pragma once

#include <string>

#include "graph/coordinate_object.h"
#include "graph/data_set.h"
#include "graph/graph_object.h"

// The colours of a cursor: normal and while dragged, on screen and printed.
struct SCursorColors {
  platform::Color screenNormal = platform::Rgb(255, 0, 0), screenActive = platform::Rgb(128, 0, 0);
  platform::Color printNormal = 0, printActive = 0;
};

// What a cursor is made with: its bounds (x and y ranges), its place, its
// style, its number in a pair (0 alone, 1 or 2) and its colours.
struct SCursorSettings {
  double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;
  double x = 0.0, y = 0.0;
  int style = 0;
  int pairIndex = 0;
  SCursorColors colors;
};

// A marker the user places on a plot to read values: a line of constant x
// or y, a line with a short cross tick, a small cross, a crosshair, or a
// harmonic cursor (a base line with ticks at the multiples of its
// coordinate). Its x and y axes are its bounds. Attached to a data set it
// snaps to the set's points and reads their values. All in the display thread.
//
// Windows draw cursors over a copy of their back buffer: Paint draws the
// cursor there, and erasing means copying the buffer again, so that moving a
// cursor gives the same picture as drawing it fresh at its new place.
class CCursor : public CCoordinateObject, public CGraphObject {
 public:
  // Drag states, in data directions.
  enum DragState { kIdle = 0, kBoth = 1, kOnlyY = 2, kOnlyX = 3 };
  static constexpr const wchar_t* kBadStyleText = L"CCursor::GetScreenStyle() - Error: style does not exist";

  CCursor(const SCursorSettings& settings, bool ownRange);

  void SetUnits(std::wstring xUnit, std::wstring yUnit);
  std::wstring GetXUnit() const { return m_xUnit; }
  std::wstring GetYUnit() const { return m_yUnit; }
  void SetScreenColors(platform::Color normal, platform::Color active);
  void SetPrintColors(platform::Color normal, platform::Color active);
  platform::Color GetScreenNormalColor() const { return m_screenNormal; }
  platform::Color GetScreenActiveColor() const { return m_screenActive; }
  platform::Color GetPrintActiveColor() const { return m_printActive; }
  // 0: full ranges, unclamped; 2: visible ranges, clamped; others: full ranges, clamped.
  void SetClampMode(int mode);
  // 0 unclamped, 1 clamped to the full ranges, 2 to the visible ranges.
  int GetClampMode() const { return m_clamp ? (m_visibleBounds ? 2 : 1) : 0; }
  void SetStyle(int style) { m_style = style; }
  int GetStyle() const { return m_style; }
  void SetPlacement(int code) { m_placement = code; }
  int GetPlacement() const { return m_placement; }
  int GetMarkerSize() const { return m_markerSize; }
  bool IsInside() const { return m_inside; }

  CDataSet* GetDataSet() const { return m_dataSet; }
  int GetPointIndex() const { return m_pointIndex; }
  int GetDragMode() const { return m_dragState; }
  int GetHarmonicIndex() const { return m_harmonicIndex; }
  void EndDrag();
  void ClearDragMode() { m_dragState = kIdle; }
  // Keyboard drag: the direction from the style alone.
  void BeginDrag();
  void SetDragModeOnScreen(int mode);

  void SetPosition(double x, double y);
  double GetX();
  double GetY();
  int GetScreenStyle();

  // Value/pixel conversions on the (unturned) plot rectangle under rotation
  // and mirror code. Screen to value clamps into the mapping limits.
  int ValueToScreenX(double x, double y, const platform::Rect& rect);
  int ValueToScreenY(double x, double y, const platform::Rect& rect);
  double ScreenToValueX(int h, int v, const platform::Rect& rect);
  double ScreenToValueY(int h, int v, const platform::Rect& rect);
  int GetPixelX(const platform::Rect& rect);
  int GetPixelY(const platform::Rect& rect);
  // Unturned, unmirrored pixels clamped into the rectangle (pair connector).
  int XToPixel(const platform::Rect& rect);
  int YToPixel(const platform::Rect& rect);

  void AttachDataSet(CDataSet* set);
  int FindPointIndex(double x, double y);
  void MoveToNearestPoint(double x, double y);
  void StepIndex(int step, bool relative);
  void SetView(AxisSet mask, double viewMin, double viewMax) override;
  void SetRangeAndView(AxisSet mask, double viewMin, double viewMax, double min, double max) override;

  void MoveTo(double x, double y);
  // The cursor stays where it is, inside or outside its present bounds (or
  // on the nearest point of its data set).
  void PlaceAgain();
  void MoveToPixel(const platform::Rect& rect, int h, int v);
  void MoveByPixels(const platform::Rect& rect, int a, int b, bool relative);

  // Drawing: Draw for repaints, printing and pictures; Paint on the
  // window's overlay, in screen colours and without the object's lock.
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;
  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  void DrawShape(platform::DrawingContext& dc, const platform::Rect& rect);
  bool HitTest(const platform::Rect& rect, int px, int py);
  void BeginDragAt(const platform::Rect& rect, int px, int py);

 private:
  struct Bounds {
    double xLo, xHi, yLo, yHi;
  };
  Bounds GetBounds() const;
  // Which screen direction each coordinate runs in, and whether it is flipped.
  struct AxisMap {
    bool valid, xHorizontal, flipX, flipY;
  };
  AxisMap GetAxisMap();
  int HarmonicSide();
  platform::Point HarmonicPoint(int k, const platform::Rect& rect);
  void DrawFlag(platform::DrawingContext& dc, int h, int y, platform::Size s, int direction);

  double m_x = 0, m_y = 0;
  CDataSet* m_dataSet = nullptr;
  int m_pointIndex = 0;
  std::wstring m_xUnit, m_yUnit;
  int m_dragState = kIdle;
  int m_harmonicIndex = 1;
  int m_pairIndex;
  int m_tickWidth = 40, m_tickHeight = 40;
  int m_shortHarmonicTick = 100, m_longHarmonicTick = 150;
  int m_harmonicCount = 100;
  platform::Color m_screenNormal, m_screenActive, m_printNormal, m_printActive;
  int m_placement = 9;
  bool m_inside = false;
  bool m_visibleBounds = false;
  bool m_clamp = false;
  bool m_styleReported = false;
  int m_style;
  int m_markerSize;
};
