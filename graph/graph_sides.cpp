/*
 * Tells which axis a side code belongs to and where a side ends up after a quarter turn; neither
 * function keeps state.
 */
#include "graph/graph_sides.h"

AxisIndex AxisOfSide(int32_t side) {
  switch (side) {
    case kSideTop:
    case kSideBottom: return kAxisX;
    case kSideLeft:
    case kSideRight: return kAxisY;
    case kSideZLeft:
    case kSideZRight: return kAxisZ;
    default: return kAxisCount;
  }
}

int32_t MapSideForRotation(int32_t rotation, int32_t side) {
  if (rotation == 0) return side;
  if (rotation != 90 && rotation != 180 && rotation != 270) return 0;
  if (side == kSideZLeft || side == kSideZRight) return side;
  // Above, right, below, left: a quarter turn moves each side one step on.
  constexpr int32_t kRing[] = {kSideTop, kSideRight, kSideBottom, kSideLeft};
  // Left at 90 degrees: index 3, (3 + 1) % 4 = 0, so it becomes top.
  for (int i = 0; i < 4; ++i)
    if (kRing[i] == side) return kRing[(i + rotation / 90) % 4];
  return 0;
}
