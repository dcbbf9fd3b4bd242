#pragma once

#include <cstdint>

#include "graph/pen_function.h"
#include "graph/point_mapper.h"

// What x/y curves and scatter clouds share: pen plots that map their x/y
// pairs in the drawing call itself, start with their x and y ranges and keep
// a style word.
class CXYPointsFunction : public CPenFunction {
 public:
  void SetStyle(uint32_t style);

 protected:
  CXYPointsFunction(std::wstring name, double xMin, double xMax, double yMin, double yMax, uint32_t style,
                    const platform::Pen& pen, platform::Color printColor, bool ownRange);

  uint32_t m_style;
  CPointMapper m_mapper;
};
