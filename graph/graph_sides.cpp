#include "graph/graph_sides.h"

int32_t MapSideForRotation(int32_t rotation, int32_t side) {
  if (rotation == 0) return side;
  if (side == kSideZLeft || side == kSideZRight) return rotation == 90 || rotation == 180 || rotation == 270 ? side : 0;
  // The plot sides in turning order; a quarter turn moves each one step on.
  constexpr int32_t kRing[] = {kSideAbove, kSideRight, kSideBelow, kSideLeft};
  int position = -1;
  for (int i = 0; i < 4; ++i)
    if (kRing[i] == side) position = i;
  if (position < 0) return 0;
  switch (rotation) {
    case 90: return kRing[(position + 1) % 4];
    case 180: return kRing[(position + 2) % 4];
    case 270: return kRing[(position + 3) % 4];
    default: return 0;
  }
}
