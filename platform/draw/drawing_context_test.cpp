/*
 * Checks that InvertColor complements three bytes and keeps the top one.
 */
#include "platform/draw/drawing_context.h"

#include <gtest/gtest.h>

namespace {

using platform::InvertColor;

TEST(DrawingContextTest, InvertColorComplementsRedGreenAndBlue) {
  EXPECT_EQ(InvertColor(0x12FF8000), 0x12007FFFu);
}

}  // namespace
