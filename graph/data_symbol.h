#pragma once

#include <memory>

#include "platform/draw/drawing_context.h"

// A small outline marking one data point, 4 device pixels from its centre
// to each side whatever the scale of the context.
class CDataSymbol {
 public:
  enum Kind { kSquare = 1, kTriangle, kCircle, kCross, kDiamond };

  virtual ~CDataSymbol() = default;
  virtual void Draw(platform::DrawingContext& dc, platform::Point point, platform::Color color) = 0;

  // The symbol of a kind 1..5, or null for any other kind.
  static std::unique_ptr<CDataSymbol> Make(int kind);
};
