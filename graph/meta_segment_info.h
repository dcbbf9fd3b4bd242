#pragma once

#include <cstdint>
#include <string>

#include "graph/sp_settings.h"

// One meta segment as shells, graphs and views exchange it: a named region in
// data coordinates with its look, its statistics for a box-and-whisker
// figure, and the rules for selecting, moving and resizing it.
class SMetaSegmentInfo : public SSPSettings {
 public:
  // Change bits (also field-mask bits).
  enum : uint32_t {
    kCaption = 0x10000, kLeft = 0x20000, kRight = 0x40000, kTop = 0x80000, kBottom = 0x100000, kBounds = 0x1E0000,
    kFont = 0x200000, kFlags = 0x400000, kLineWidth = 0x800000, kSelection = 0x1000000,
  };
  // Flags.
  enum : uint32_t {
    kVertical = 0x1, kAlignAcross = 0xC, kAlignAlong = 0x30, kFilled = 0x40, kFixX = 0x80, kFixY = 0x100,
    kFixMask = 0x180, kStyleMask = 0x7000, kDimensionLine = 0x1000, kNoFrame = 0x2000, kBoxWhisker = 0x4000,
    kMinLine = 0x8000, kMaxLine = 0x10000, kMeanLine = 0x20000, kMedianLine = 0x40000, kBox = 0x80000,
    kWhiskers = 0x100000,
  };

  // Bounds are taken only where the field mask allows; everything else
  // always; bounds that arrive clear the modified flag.
  void Assign(const SSPSettings& other) override;

  uint32_t flags = 0;
  double left = 0, right = 1, top = 1, bottom = 0;
  int32_t interactionMode = 0;  // 0 fixed, 1 selectable, 2 also movable and resizable
  platform::Font font;
  std::wstring text;  // lines separated by the two characters backslash and n
  int32_t lineWidth = 1;
  uint32_t lineColor = 0, fillColor = 0, textColor = 0;
  uint32_t lineColor2 = 0, fillColor2 = 0, textColor2 = 0;
  uint32_t bitmapResource = 0;
  std::wstring bitmapFile;
  std::wstring name;
  bool invertWhenSelected = true;
  bool selected = false;
  bool modified = false;
  uint32_t views = 0;
  double minimum = 0, maximum = 0, mean = 0, median = 0, lowerQuartile = 0, upperQuartile = 0;
  std::wstring label;
  uint32_t requiredKeys = 8;  // the control key
};
