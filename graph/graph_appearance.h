#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "graph/graph_sides.h"
#include "platform/draw/drawing_context.h"

// The look of a graph that a display gives every graph of its cells: a
// display holds one and assigns it whole into each graph's settings. The
// defaults are the look of a new graph. Each member is a group that a
// settings assignment compares and copies whole (graph_settings.cpp), so a
// field added to a group needs no other edit, and a group added here does
// not compile until the assignment names it.

// A colour on screen and on the printer.
struct SColorPair {
  platform::Color screen = 0, print = 0;
  bool operator==(const SColorPair&) const = default;
};

// Where one axis's decorations stand (side sets of graph/graph_sides.h, kept
// signed as the settings fields are; 0 hides them) and how its scales divide.
struct SAxisAppearance {
  int32_t nTitleSide = 0;
  int32_t nLabelSide = 0;
  int32_t nScaleSide = 0;
  int32_t bUnit = 0;      // the unit text is shown with labels and cursor values
  int32_t nSubTicks = 5;  // minor intervals per major one; below 0 counts as 0
  bool operator==(const SAxisAppearance&) const = default;
};

inline platform::Font GraphDefaultFont() { return {.height = 100, .face = L"Arial Unicode MS"}; }
inline constexpr SColorPair kWhiteOnScreen{platform::Rgb(255, 255, 255), 0};
inline constexpr SColorPair kRedOnScreen{platform::Rgb(255, 0, 0), 0};

// Font and colours of a text of the frame (axis titles, tick labels).
struct STextLook {
  platform::Font font = GraphDefaultFont();
  SColorPair colors = kWhiteOnScreen;
  bool operator==(const STextLook&) const = default;
};

// A text that may be switched off: title, legend, markers.
struct SShownTextLook {
  int32_t bShown = 0;
  platform::Font font = GraphDefaultFont();
  SColorPair colors = kWhiteOnScreen;
  bool operator==(const SShownTextLook&) const = default;
};

struct SMargins {
  int32_t nTop = 1, nSide = 1;  // pixels around the content
  bool operator==(const SMargins&) const = default;
};

struct SScaleLook {
  int32_t nMajorTickLen = 7, nMinorTickLen = 3;
  platform::Pen pen{platform::PS_SOLID, 1, platform::Rgb(255, 255, 255)};
  platform::Color crPrint = 0;
  bool operator==(const SScaleLook&) const = default;
};

struct SGridLook {
  // Bit 0 major and bit 2 minor lines of the left/right grid (at y values),
  // bit 1 major and bit 3 minor lines of the top/bottom grid (at x values).
  int32_t nMask = 15;
  platform::Pen pen{platform::PS_DOT, 1, platform::Rgb(128, 128, 128)};
  platform::Color crPrint = 0;
  bool operator==(const SGridLook&) const = default;
};

struct SSegmentsLook {
  int32_t bShown = 0;
  int32_t bLanes = 1;  // the view's segment objects draw in lanes
  platform::Font font = GraphDefaultFont();
  SColorPair colors = kRedOnScreen;
  bool operator==(const SSegmentsLook&) const = default;
};

// Texts drawn inside the views (cursor read-outs, meta segments): their
// font and three colours (line, fill, text).
struct SViewTextLook {
  platform::Font font = GraphDefaultFont();
  std::array<SColorPair, 3> colors{kRedOnScreen, SColorPair{0, platform::Rgb(255, 255, 255)}, kRedOnScreen};
  bool operator==(const SViewTextLook&) const = default;
};

struct SGraphAppearance {
  SColorPair m_frameBack{0, platform::Rgb(255, 255, 255)};
  SColorPair m_viewBack{0, platform::Rgb(255, 255, 255)};  // also waterfall backgrounds
  SMargins m_margins;
  SShownTextLook m_title;
  SShownTextLook m_legend;
  STextLook m_axisTitles;
  STextLook m_labels;
  SScaleLook m_scales;
  SGridLook m_grid;
  SSegmentsLook m_segments;
  SShownTextLook m_markers{.colors = kRedOnScreen};
  SViewTextLook m_viewTexts;
  // x and y show titles, labels, units and scales below/left and above/right; z none.
  std::array<SAxisAppearance, kAxisCount> m_axes{SAxisAppearance{kXSides, kXSides, kXSides, 1},
                                                 SAxisAppearance{kYSides, kYSides, kYSides, 1}, SAxisAppearance{}};
  bool operator==(const SGraphAppearance&) const = default;
};
