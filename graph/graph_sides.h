#pragma once

#include <cstdint>

// Side codes of the axis decorations of a graph; a placement is a sum of
// them and 0 is off.
enum GraphSide : int32_t {
  kSideAbove = 1,   // x axis
  kSideLeft = 2,    // y axis
  kSideBelow = 4,   // x axis
  kSideRight = 8,   // y axis
  kSideZLeft = 16,  // z axis
  kSideZRight = 32,
};

// Where a decoration made for side stands when the graph is turned by
// rotation degrees: 0 leaves every side as it is; at 90, 180 and 270 the four
// plot sides turn and the z sides stay. 0 for any other side or rotation.
int32_t MapSideForRotation(int32_t rotation, int32_t side);
