/*
 * Draws labels into a recording context and compares the recorded text calls, so each expected
 * string holds the x, y and text of one label or caption. The fixture supplies a visible bottom
 * label for 0..1 with step 0.1; each test changes it, or builds its own, before drawing.
 */
#include "graph/label.h"

#include <gtest/gtest.h>

#include "platform/draw/recording_context.h"

namespace {

// Recorded text is 8 units per character and 16 high, so the reference text
// "55:55:55.555" makes cells 96 x 16.
class LabelTest : public testing::Test {
 protected:
  LabelTest() : label(0, 1, 0, 0.1, {}, 0xFFFFFF, 0, kSideBottom, L"") {
    // Draw returns at once for an invisible object, so nothing would be recorded without this.
    label.SetVisible(true);
    label.SetLabels(0, 1, 0, 0.1, SAxisLabels());
  }
  std::vector<std::string> Texts() {
    // Drops earlier calls so that a second Texts() in one test sees its own drawing alone.
    dc.Clear();
    label.Draw(dc, {0, 0, 400, 30}, CGraphObject::kScreen);
    return dc.CallsOf("TextOut");
  }

  CLabel label;
  platform::RecordingContext dc;
};

TEST_F(LabelTest, AnEmptyFormatIsMadeFromTheStepOnceAndKept) {
  label.SetFormat(L"");
  label.SetLabels(0, 1, 0, 0.2, SAxisLabels());
  EXPECT_EQ(label.GetFormat(), L"%0.1f");
  EXPECT_EQ(label.GetLabels().texts[1], L"0.2");
  // A step of 0.05 would need two decimals, but the format made for 0.2 is no longer empty and
  // stays.
  label.SetLabels(0, 1, 0, 0.05, SAxisLabels());
  EXPECT_EQ(label.GetFormat(), L"%0.1f");
}

TEST_F(LabelTest, LabelsThatOverlapTheLastOneDrawnOrLeaveTheRectangleAreSkipped) {
  // Label 0 does not fit, but its cell still blocks labels 1 and 2.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TextOut 120,7 0.30", "TextOut 239,7 0.60",
                                                "TextOut 359,7 0.90"}));
  // 6 is TA_CENTER, so the x values above are the middles of the labels.
  EXPECT_EQ(dc.CallsOf("SetTextAlign")[0], "SetTextAlign 6");
}

TEST_F(LabelTest, TheCaptionStandsAtTheLargeEndAndBlocksLabels) {
  label.SetCaption(L"Hz");
  // "Hz" is 16 wide and ends 48 before the right edge, at 336..352. The cell of 0.90 spans
  // 311..407 and gives way to it.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TextOut 120,7 0.30", "TextOut 239,7 0.60",
                                                "TextOut 344,7 Hz"}));
  label.SetMirror(1);  // values grow to the left now
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TextOut 280,7 0.30", "TextOut 161,7 0.60",
                                                "TextOut 56,7 Hz"}));
}

TEST_F(LabelTest, UserLabelsReplaceTheGeneratedOnes) {
  SAxisLabels user;
  std::vector<std::wstring> texts{L"low", L"high"};
  std::vector<double> values{0.25, 0.75};
  user.SetUserLabels(0, 1, texts, values);
  label.SetLabels(0, 1, 0, 0.1, user);
  EXPECT_EQ(label.GetLabels().format, L"");
  // The width of 400 has 399 steps: 0.25 lands at 99.75, rounded to 100, and 0.75 at 299.25,
  // rounded to 299.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TextOut 100,7 low", "TextOut 299,7 high"}));
}

TEST_F(LabelTest, VerticalAxesAlignTheirLabelsTowardsThePlot) {
  CLabel left(0, 1, 0, 0.5, {}, 0xFFFFFF, 0, kSideLeft, L"");
  left.SetVisible(true);
  left.SetLabels(0, 1, 0, 0.5, SAxisLabels());
  left.Draw(dc, {0, 0, 100, 201}, CGraphObject::kScreen);
  EXPECT_EQ(dc.CallsOf("SetTextAlign")[0], "SetTextAlign 2");
  // A cell 96 wide centred in 100 ends at 98. Labels 0 and 1 are centred at the ends of the
  // height, so their cells leave the rectangle.
  EXPECT_EQ(dc.CallsOf("TextOut"), (std::vector<std::string>{"TextOut 98,92 0.50"}));
}

}  // namespace
