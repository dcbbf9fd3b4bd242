#include "display/display_icons.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Qt's pixmap cache keeps every picture a window's icon or a button showed,
// keyed by the picture: each display or button of a kind shows the same
// picture, so the cache holds it once, not once per display ever made.
TEST(DisplayIcons, EachPictureIsDrawnOnceAndShared) {
  struct Case {
    const char* name;
    std::function<QIcon()> make;
  };
  const Case cases[] = {
      {"first display class", [] { return DisplayClassIcon(0); }},
      {"last display class", [] { return DisplayClassIcon(5); }},
      {"first toolbar button", [] { return ToolButtonIcon(4001); }},
      {"last toolbar button", [] { return ToolButtonIcon(4066); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QIcon first = c.make();
    const QIcon second = c.make();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
  }
}

}  // namespace
