/*
 * Checks how CGraphObject maps sides, passes on redraws and exchanges settings, through a subclass
 * that draws nothing. Rotation and mirror are set first and then seen through the mapped sides. A
 * fake host plays the window and counts the invalidations that get through. The last test passes
 * records into and out of an object and follows the change bits that Assign leaves and TestChanged
 * reads and clears.
 */
#include "graph/graph_object.h"

#include <gtest/gtest.h>

#include "graph/graph_settings.h"

#include "graph/fake_graph_host.h"

namespace {

class Probe : public CGraphObject {
 public:
  int Draw(platform::DrawingContext&, const platform::Rect&, int) override { return 0; }
};

// A rotation cycles sides 1 to 4 and 5 to 8 separately: at 90, side 4 becomes 1 and side 8 becomes
// 5. Either mirror swaps the two groups and undoes itself: with mirror 1, side 2 becomes 8 and 8
// becomes 2.
TEST(GraphObjectTest, TransformSideTurnsAndFlipsDirections) {
  struct Case {
    int rotation, mirror;
    int expected[8];  // for sides 1..8
  };
  const Case cases[] = {
      {0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},   {90, 0, {2, 3, 4, 1, 6, 7, 8, 5}},
      {180, 0, {3, 4, 1, 2, 7, 8, 5, 6}}, {270, 0, {4, 1, 2, 3, 8, 5, 6, 7}},
      {0, 1, {5, 8, 7, 6, 1, 4, 3, 2}},   {0, 2, {7, 6, 5, 8, 3, 2, 1, 4}},
  };
  for (const Case& c : cases) {
    Probe object;
    object.SetRotation(c.rotation);
    object.SetMirror(c.mirror);
    for (int side = 1; side <= 8; ++side)
      EXPECT_EQ(object.TransformSide(side), c.expected[side - 1])
          << "rotation " << c.rotation << " mirror " << c.mirror << " side " << side;
  }
}

TEST(GraphObjectTest, MirrorCodesOutsideZeroToThreeAreRefusedAndBitsSelectTheAxes) {
  Probe object;
  EXPECT_TRUE(object.SetMirror(2));
  EXPECT_FALSE(object.SetMirror(4));
  EXPECT_FALSE(object.SetMirror(-1));
  // The refused 4 and -1 leave the earlier 2 in place.
  EXPECT_EQ(object.GetMirror(), 2);
  EXPECT_FALSE(object.MirrorsX());
  EXPECT_TRUE(object.MirrorsY());
  object.SetMirror(1);
  EXPECT_TRUE(object.MirrorsX());
  EXPECT_FALSE(object.MirrorsY());
}

TEST(GraphObjectTest, InvalidateReachesOnlyALiveWindowOfAVisibleObject) {
  Probe object;
  FakeGraphHost host;
  object.Invalidate(true);  // no window: nothing
  object.SetHost(&host);
  object.Invalidate(true);
  EXPECT_EQ(host.invalidations, 0);  // hidden
  object.SetVisible(true);
  object.Invalidate(true);
  EXPECT_EQ(host.invalidations, 1);
  // The object is still visible, so the unchanged count comes from the dead window alone.
  host.windowAlive = false;
  object.Invalidate(true);
  EXPECT_EQ(host.invalidations, 1);
}

TEST(GraphObjectTest, SettingsRecordsCarryVisibilityRotationAndMirror) {
  SetVirtualScreenSize({1600, 900});
  Probe object;
  EXPECT_EQ(object.GetScreenWidth(), 1600);
  EXPECT_EQ(object.GetScreenHeight(), 900);

  SSPGraphObjectSettings settings;
  settings.visible = true;
  settings.rotation = 90;
  settings.mirror = 3;
  object.ApplySettings(settings);
  SSPGraphObjectSettings read;
  EXPECT_TRUE(object.GetSettings(read));
  EXPECT_TRUE(read.visible);
  EXPECT_EQ(read.rotation, 90);
  EXPECT_EQ(read.mirror, 3);

  SSPGraphObjectSettings copy;
  copy.Assign(read);
  EXPECT_TRUE(copy.TestChanged(SSPGraphObjectSettings::kRotation, true));
  EXPECT_FALSE(copy.TestChanged(SSPGraphObjectSettings::kRotation, false));
  EXPECT_TRUE(copy.TestChanged(1 | SSPGraphObjectSettings::kMirror, false));  // the rest stays
  const uint32_t bits = copy.ChangeBits();
  copy.Assign(copy);
  EXPECT_EQ(copy.ChangeBits(), bits);
  // Bits are still set at this point; an assignment that finds no difference drops them.
  copy.Assign(read);
  EXPECT_EQ(copy.ChangeBits(), 0u);  // nothing differed

  // A record of another family is refused, not a crash.
  SSPGraphSettings graphSettings(true);
  object.ApplySettings(graphSettings);
  EXPECT_EQ(object.GetRotation(), 90);
  EXPECT_FALSE(object.GetSettings(graphSettings));
}

}  // namespace
