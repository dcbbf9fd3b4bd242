/*
 * Checks the template geometry with worked numbers, in hundredths of a dialog unit. Control
 * rectangles run as a parameterized table, each case taking the default size of its own type just
 * as a caller would; labels and group boxes are checked directly, with one rectangle tried against
 * several label sides.
 */
#include "dialogs/controls/control_geometry.h"

#include <gtest/gtest.h>

namespace dialogs {
namespace {

// Width and height stay 0, so the type's default size applies unless Sized fills them in.
SControlInfo Info(int type, double x, double y, std::wstring text = L"", uint32_t options = 0) {
  SControlInfo info;
  info.m_nType = type;
  info.m_dX = x;
  info.m_dY = y;
  info.m_strText = std::move(text);
  info.m_nOptions = options;
  return info;
}

// GoogleTest builds the name of each case from m_pszName, so the names must be unique and made of
// letters and digits.
struct SRectCase {
  const char* m_pszName;
  SControlInfo m_info;
  std::optional<SUnitRect> m_expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SRectCase; without it a failure would print the raw bytes of the case.
void PrintTo(const SRectCase& c, std::ostream* os) { *os << c.m_pszName; }

class ControlRectTest : public testing::TestWithParam<SRectCase> {};

TEST_P(ControlRectTest, GivesTheTemplateRectangle) {
  const SRectCase& c = GetParam();
  EXPECT_EQ(CalcControlRect(c.m_info, DefaultSizeOf(c.m_info.m_nType)), c.m_expected);
}

// A 0 for either side keeps the default for that side, as the cases with a height of 0 do.
SControlInfo Sized(SControlInfo info, double w, double h) {
  info.m_dWidth = w;
  info.m_dHeight = h;
  return info;
}

// In TruncatesTowardZero each number is cut before the sum: 0.019 gives 1 and 2.509 gives 250, so
// the right edge is 251, and the missing height becomes 100, from 150 to 250. StaticWithoutText
// fails because a width made from no characters is 0, and SizeBelowOneHundredth because 0.001 is
// cut to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlRectTest,
    testing::Values(
        // One ampersand is no character of the width.
        SRectCase{"StaticAmpersand", Info(kStaticControl, 1, 2, L"&Name"), SUnitRect{100, 200, 500, 300}},
        SRectCase{"CheckBoxShortTextGetsTwoMore", Info(kCheckBoxControl, 0, 0, L"ab"), SUnitRect{0, 0, 400, 100}},
        SRectCase{"CheckBoxSixCharacters", Info(kCheckBoxControl, 0, 0, L"abcdef"), SUnitRect{0, 0, 600, 100}},
        SRectCase{"VerticalSliderSwaps", Info(kSliderControl, 0, 0, L"", option::kVertical),
                  SUnitRect{0, 0, 100, 1000}},
        SRectCase{"VerticalSpinSwaps", Info(kSpinControl, 0, 0, L"", option::kVertical), SUnitRect{0, 0, 100, 200}},
        SRectCase{"HorizontalSpin", Info(kSpinControl, 0, 0, L"", option::kHorizontal), SUnitRect{0, 0, 200, 100}},
        // The swap is the default size's only: a given size stands.
        SRectCase{"VerticalProgressGivenSize", Sized(Info(kProgressControl, 0, 0, L"", option::kVertical), 3, 4),
                  SUnitRect{0, 0, 300, 400}},
        SRectCase{"TruncatesTowardZero", Sized(Info(kEditControl, 0.019, 1.5), 2.509, 0), SUnitRect{1, 150, 251, 250}},
        SRectCase{"NegativePosition", Info(kEditControl, -1, 0), std::nullopt},
        SRectCase{"StaticWithoutText", Info(kStaticControl, 0, 0), std::nullopt},
        SRectCase{"SizeBelowOneHundredth", Sized(Info(kEditControl, 0, 0), 0.001, 0), std::nullopt},
        SRectCase{"PositionBeyondTemplate", Info(kEditControl, 1e9, 0), std::nullopt}),
    [](const testing::TestParamInfo<SRectCase>& c) { return std::string(c.param.m_pszName); });

TEST(LabelPlacement, PutsTheLabelBySideAndMovesTheControl) {
  // The rectangle is 1000 wide and 100 high, so a label, 80 high, ends at 280 and not at the
  // control's bottom of 300.
  const SUnitRect edit{100, 200, 1100, 300};
  const SLabelPlacement left = PlaceLabel(edit, 400, kLabelLeft);
  EXPECT_EQ(left.m_label, (SUnitRect{100, 200, 500, 280}));
  EXPECT_EQ(left.m_control, (SUnitRect{500, 200, 1500, 300}));
  const SLabelPlacement above = PlaceLabel(edit, 400, kLabelAbove);
  EXPECT_EQ(above.m_label, (SUnitRect{100, 200, 500, 280}));
  EXPECT_EQ(above.m_control, (SUnitRect{100, 280, 1100, 380}));
  const SLabelPlacement right = PlaceLabel(edit, 400, kLabelRight);
  EXPECT_EQ(right.m_label, (SUnitRect{1100, 200, 1500, 280}));
  EXPECT_EQ(right.m_control, edit);
  // Below and none place the label as left does.
  EXPECT_EQ(PlaceLabel(edit, 400, kLabelBelow).m_control, left.m_control);
  EXPECT_EQ(PlaceLabel(edit, 400, 0).m_label, left.m_label);
}

TEST(GroupBox, WidensTheUnionByItsOwnPositionAndStaysInside) {
  EXPECT_EQ(GroupBoxAround({100, 200, 900, 700}, 50, 50), (SUnitRect{50, 150, 950, 750}));
  // Left and top would be -30 and -20 and stop at 0, while right and bottom are the same as in the
  // case above.
  EXPECT_EQ(GroupBoxAround({20, 30, 900, 700}, 50, 50), (SUnitRect{0, 0, 950, 750}));
}

}  // namespace
}  // namespace dialogs
