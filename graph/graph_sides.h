#pragma once

#include <cstddef>
#include <cstdint>

// The three axes, as indexes of SGraphAppearance::m_axes and of the other
// per-axis arrays.
enum AxisIndex : size_t { kAxisX = 0, kAxisY = 1, kAxisZ = 2, kAxisCount = 3 };

// The axes in order, to walk them.
constexpr AxisIndex kEveryAxis[] = {kAxisX, kAxisY, kAxisZ};

// A set of axes, one bit per axis (AxisBit).
using AxisSet = uint8_t;
constexpr AxisSet AxisBit(AxisIndex axis) { return static_cast<AxisSet>(1u << axis); }
constexpr AxisSet kAllAxes = AxisBit(kAxisX) | AxisBit(kAxisY) | AxisBit(kAxisZ);

// Side codes of the axis decorations of a graph: above and below for the x
// axis, left and right for the y axis, z left and z right for the z axis.
enum GraphSide : uint32_t {
  kSideTop = 1,
  kSideLeft = 2,
  kSideBottom = 4,
  kSideRight = 8,
  kSideZLeft = 16,
  kSideZRight = 32,
};

// A placement is a set of sides, the sum of their codes; 0 is off.
using SideSet = uint32_t;
constexpr SideSet kXSides = kSideTop | kSideBottom;
constexpr SideSet kYSides = kSideLeft | kSideRight;
constexpr SideSet kZSides = kSideZLeft | kSideZRight;

// The decorations of an axis that have a placement each.
enum class AxisPart { kTitle = 0, kScale = 1, kLabels = 2 };

// Where a decoration made for side stands when the graph is turned by
// rotation degrees: 0 leaves every side as it is; at 90, 180 and 270 the four
// plot sides turn and the z sides stay. 0 for any other side or rotation.
int32_t MapSideForRotation(int32_t rotation, int32_t side);

// The axis a side belongs to; kAxisCount for none of the six sides.
AxisIndex AxisOfSide(int32_t side);
