#pragma once

#include "platform/draw/drawing_context.h"

// Turns and mirrors of drawing, and of value rectangles drawn turned.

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
