#pragma once

#include <span>

#include "platform/draw/drawing_context.h"

// Free routines shared by the graph objects, their windows and printing.

// Searches in ascending values (at least one): the last element not above x,
// the first not below x, and the nearer of the two (the upper one on a tie).
// Below the first element all give 0, above the last n - 1.
int FindFloorIndex(std::span<const double> values, double x);
int FindCeilIndex(std::span<const double> values, double x);
int FindNearestIndex(std::span<const double> values, double x);

// Maps values to pixel columns: min to rect.left, max to rect.right - 1
// (rounding to nearest, ties to even). Values far outside land far outside.
void MapValuesToPixelsX(std::span<const double> values, std::span<int> out, double min, double max,
                        const platform::Rect& rect);
// Maps values to pixel rows, larger values higher: min to rect.bottom, max to rect.top + 1.
void MapValuesToPixelsY(std::span<const double> values, std::span<int> out, double min, double max,
                        const platform::Rect& rect);

// The rectangle placed at the same fractions of target as rect has in reference.
platform::Rect MapRectProportional(const platform::Rect& rect, const platform::Rect& reference,
                                   const platform::Rect& target);

// Turns all later drawing by 90, 180 or 270 degrees about the rectangle (other
// angles: no turn). For 90 and 270 the rectangle's x and y are exchanged, so
// that the caller lays out in the turned frame.
void SetRotationTransform(int angle, platform::Rect& rect, platform::DrawingContext& dc);
platform::Transform RotationTransform(int angle, platform::Rect& rect);
// The turn followed by area mirrors inside the turned rectangle (x by
// left + right - x, y likewise), for pictures that fill the rectangle.
platform::Transform RotationMirrorTransform(int angle, bool mirrorX, bool mirrorY, platform::Rect& rect);

// Re-expresses the value rectangle (x0, x1, y0, y1) for an axis frame turned
// by the angle (a multiple of 90; above 270 reduced by 360; others: unchanged).
void RotateRangeMapping(double& x0, double& x1, double& y0, double& y1, double xmin, double xmax,
                        double ymin, double ymax, int angle);
void MirrorRange(double& x0, double& x1, double& y0, double& y1, double xmin, double xmax,
                 double ymin, double ymax, bool mirrorX, bool mirrorY);

// A polyline of any length, drawn in runs of at most 1000 points that share
// their end points; a single point is one pixel in the colour.
void SafePolyline(platform::DrawingContext& dc, std::span<const platform::Point> points,
                  platform::Color color);

// Red, green and blue complemented; the top byte kept.
platform::Color InvertColor(platform::Color color);

// Decimals that show a step of x: 0.05 gives 2, 3 and 250 give 0.
int GetDecimalPlaces(double x);

// Classes of Windows virtual keys: F1 to F24; tab, clear, return, escape and
// the keys from page up to delete; caps, num and scroll lock. A text key is
// none of those, typed while neither Control, Shift nor Alt is held.
bool IsFunctionKey(int key);
bool IsNavigationKey(int key);
bool IsLockKey(int key);
bool IsTextKey(int key, bool modifierHeld);
