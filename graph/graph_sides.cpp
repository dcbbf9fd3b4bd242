#include "graph/graph_sides.h"

AxisIndex AxisOfSide(int32_t side) {
  switch (side) {
    case 1:
    case 4: return kAxisX;
    case 2:
    case 8: return kAxisY;
    case 16:
    case 32: return kAxisZ;
    default: return kAxisCount;
  }
}

int32_t MapSideForRotation(int32_t rotation, int32_t side) {
  if (rotation == 0) return side;
  if (rotation != 90 && rotation != 180 && rotation != 270) return 0;
  if (side == 16 || side == 32) return side;
  // Above, right, below, left: a quarter turn moves each side one step on.
  constexpr int32_t kRing[] = {1, 8, 4, 2};
  for (int i = 0; i < 4; ++i)
    if (kRing[i] == side) return kRing[(i + rotation / 90) % 4];
  return 0;
}
