#pragma once

#include <cstdint>

// Side codes of the axis decorations of a graph: 1 above and 4 below (x
// axis), 2 left and 8 right (y axis), 16 left and 32 right (z axis); a
// placement is a sum of them and 0 is off.

// Where a decoration made for side stands when the graph is turned by
// rotation degrees: 0 leaves every side as it is; at 90, 180 and 270 the four
// plot sides turn and the z sides stay. 0 for any other side or rotation.
int32_t MapSideForRotation(int32_t rotation, int32_t side);
