#pragma once

#include <cstddef>
#include <cstdint>

// The three axes, as indexes of SGraphAppearance::m_axes and of the other
// per-axis arrays.
enum AxisIndex : size_t { kAxisX = 0, kAxisY = 1, kAxisZ = 2, kAxisCount = 3 };

// Side codes of the axis decorations of a graph: 1 above and 4 below (x
// axis), 2 left and 8 right (y axis), 16 left and 32 right (z axis); a
// placement is a sum of them and 0 is off.

// Where a decoration made for side stands when the graph is turned by
// rotation degrees: 0 leaves every side as it is; at 90, 180 and 270 the four
// plot sides turn and the z sides stay. 0 for any other side or rotation.
int32_t MapSideForRotation(int32_t rotation, int32_t side);

// The axis a side belongs to; kAxisCount for none of the six sides.
AxisIndex AxisOfSide(int32_t side);
