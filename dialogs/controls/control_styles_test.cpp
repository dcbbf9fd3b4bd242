/*
 * Compares the style words built by StyleOf with literal values, one table row per kind of control
 * and option mix. Literals are used on purpose in place of the named constants: a changed constant
 * or option bit then shows up as a failure. Radio buttons have a test of their own because their
 * style depends on the variable, which the table has no column for. The remaining tests cover the
 * construction flags and the class names by code.
 */
#include "dialogs/controls/control_styles.h"

#include <gtest/gtest.h>

#include "dialogs/controls/dialog_template.h"

namespace dialogs {
namespace {

struct SStyleCase {
  const char* m_pszName;
  int m_nType;
  uint32_t m_nOptions;
  int m_nLabelSide;
  SControlStyle m_expected;
};

// GoogleTest finds this function by the argument's namespace and prints the row's name; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const SStyleCase& c, std::ostream* os) { *os << c.m_pszName; }

class ControlStyleTest : public testing::TestWithParam<SStyleCase> {};

TEST_P(ControlStyleTest, ClassAndStyleWords) {
  const SStyleCase& c = GetParam();
  // Fields that are not set here keep their defaults, so a row can only cover types whose style
  // depends on these three.
  SControlInfo info;
  info.m_nType = c.m_nType;
  info.m_nOptions = c.m_nOptions;
  info.m_nLabelSide = c.m_nLabelSide;
  const SControlStyle s = StyleOf(info);
  EXPECT_EQ(s.m_nClassCode, c.m_expected.m_nClassCode);
  // Hex output makes the failing bits readable, as the table is written in hex as well.
  EXPECT_EQ(s.m_nStyle, c.m_expected.m_nStyle) << std::hex << s.m_nStyle;
  EXPECT_EQ(s.m_nExStyle, c.m_expected.m_nExStyle);
}

// The high part is shared: 0x50000000 for a visible child and 0x10000 for a tab stop. The rest
// follows from the options: in the multi-line password row, 0x3000 sets both bits, which adds
// 0x1000 + 0x4 for several lines and 0x20 for the password, giving 0x50011024. The names at the
// start of the rows become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Types, ControlStyleTest,
    testing::Values(SStyleCase{"Static", kStaticControl, 0, kLabelLeft, {130, 0x50000180, 0}},
                    SStyleCase{"StaticCentred", kStaticControl, 0, kLabelRight | kLabelCentre, {130, 0x50000181, 0}},
                    SStyleCase{"StaticRight", kStaticControl, 0, kLabelRight, {130, 0x50000182, 0}},
                    SStyleCase{"DefaultButton", kButtonControl, 0x400, 1, {128, 0x50010001, 0}},
                    SStyleCase{"CheckBox", kCheckBoxControl, 0, 1, {128, 0x50010223, 0}},
                    SStyleCase{"ThreeStateTextRight", kCheckBoxControl, 0x100, 2, {128, 0x50010106, 0}},
                    SStyleCase{"MultiLinePassword", kEditControl, 0x3000, 1, {129, 0x50011024, 0x200}},
                    SStyleCase{"EditableCombo", kComboBoxControl, 0x800, 1, {133, 0x50210042, 0}},
                    SStyleCase{"MultipleList", kListBoxControl, 0x10000, 1, {131, 0x50310D01, 0x200}},
                    SStyleCase{"SliderTicksAbove", kSliderControl, 0x41, 1, {140, 0x50010005, 0}},
                    SStyleCase{"SliderTicksBelow", kSliderControl, 0x42, 1, {140, 0x50010001, 0}},
                    // Both sides get ticks: TBS_BOTH, horizontal and vertical.
                    SStyleCase{"SliderTicksBoth", kSliderControl, 0x43, 1, {140, 0x50010009, 0}},
                    SStyleCase{"VerticalSliderBoth", kSliderControl, 0x83, 1, {140, 0x5001000B, 0}},
                    SStyleCase{"VerticalSliderLeft", kSliderControl, 0x81, 1, {140, 0x50010007, 0}},
                    SStyleCase{"SliderRangeNoTicks", kSliderControl, 0x240, 1, {140, 0x50010030, 0}},
                    SStyleCase{"SmoothVerticalProgress", kProgressControl, 0x4080, 1, {142, 0x50000005, 0}},
                    SStyleCase{"HorizontalSpin", kSpinControl, 0x40, 1, {141, 0x50000040, 0}},
                    SStyleCase{"GroupBox", kGroupBoxControl, 0, 1, {128, 0x50000007, 0}},
                    SStyleCase{"ListView", kListViewControl, 0x8000, 1, {134, 0x5031C00D, 0x200}},
                    SStyleCase{"ListViewSortableEditable", kListViewControl, 0x108C0, 1, {134, 0x50310209, 0x200}},
                    SStyleCase{"Tree", kTreeViewControl, 0, 1, {135, 0x50010027, 0x200}}),
    [](const testing::TestParamInfo<SStyleCase>& c) { return std::string(c.param.m_pszName); });

TEST(ControlStyles, RadioButtonWithVariableStartsAGroup) {
  SControlInfo info;
  info.m_nType = kRadioButtonControl;
  EXPECT_EQ(StyleOf(info).m_nStyle, 0x50000009u);
  info.m_strVariable = L"choice";
  // The difference from the word above is 0x30000: the group style 0x20000 and the tab stop
  // 0x10000.
  EXPECT_EQ(StyleOf(info).m_nStyle, 0x50030009u);
}

TEST(ControlStyles, ConstructionFlags) {
  EXPECT_EQ(EditFlagsOf(0x10 | 0x20), 1u);  // integers win over numbers
  // 0x3E0000 holds the five neighbouring bits from 0x20000 to 0x200000, which give the flags 8 to
  // 128.
  EXPECT_EQ(EditFlagsOf(0x20 | 0x3E0000), 2u + 8 + 16 + 32 + 64 + 128);
  EXPECT_EQ(EditFlagsOf(0x10000 | 0x800000 | 0x400000), 4u + 0x200 + 0x100);
  EXPECT_EQ(ListFlagsOf(0x800 | 0x100 | 0x200 | 0x400 | 0x200000), 8u + 1 + 2 + 4 + 0x100);
  EXPECT_EQ(TreeFlagsOf(0x10000 | 0x8000 | 0x4000), 7u);
}

// Besides codes with a class name, this tries 127 and 147, the ones just outside 128 and 146.
TEST(ControlStyles, ClassNames) {
  EXPECT_STREQ(GetDialogClassName(128), L"BUTTON");
  EXPECT_STREQ(GetDialogClassName(140), L"msctls_trackbar32");
  EXPECT_STREQ(GetDialogClassName(146), L"msctls_statusbar32");
  EXPECT_STREQ(GetDialogClassName(147), L"");
  EXPECT_STREQ(GetDialogClassName(127), L"");
}

}  // namespace
}  // namespace dialogs
