/*
 * Translates a control's type and option bits into the words the rest of the dialog code works
 * with: a window class code with its styles, and the construction flags of editors, lists and
 * trees. It also answers which types need a label, a variable or a second name. Nothing here keeps
 * state, so the same description gives the same answer each time, and callers may ask for a style
 * more than once.
 */
#include "dialogs/controls/control_styles.h"

#include <utility>

#include "dialogs/controls/dialog_template.h"

namespace dialogs {

namespace {

// Adds `flag` for each option bit that is set.
uint32_t Flags(uint32_t options, std::initializer_list<std::pair<uint32_t, uint32_t>> bitsToFlags) {
  // Each pair is tested on its own, so flags add up in any order and option bits without a pair
  // are ignored.
  uint32_t flags = 0;
  for (const auto& [bit, flag] : bitsToFlags)
    if (options & bit) flags |= flag;
  return flags;
}

// Ticks above (left) for 1, below (right) for 2, on both sides for 3.
uint32_t TickStyle(uint32_t options) {
  // The direction is added in every case, with or without ticks. A vertical slider with ticks on
  // both sides gets 0x1 + 0x8 + 0x2 = 0xB in its low bits.
  const bool bVertical = options & option::kVertical;
  const uint32_t vert = bVertical ? style::kTrackVertical : 0;
  switch (options & option::kTicksMask) {
    case 1: return style::kTrackAutoTicks | style::kTrackTop | vert;
    case 2: return style::kTrackAutoTicks | vert;
    case 3: return style::kTrackAutoTicks | style::kTrackBoth | vert;
    default: return style::kTrackNoTicks | vert;
  }
}

}  // namespace

SControlStyle StyleOf(const SControlInfo& info) {
  const uint32_t o = info.m_nOptions;
  switch (info.m_nType) {
    case kStaticControl: {
      uint32_t s = kWsChildVisible | style::kStaticNotify | style::kStaticNoPrefix;
      // Centre is tested as a bit and comes first, so it wins when it is combined with the right
      // side; right on its own must match exactly.
      if (info.m_nLabelSide & kLabelCentre)
        s |= style::kStaticCentre;
      else if (info.m_nLabelSide == kLabelRight)
        s |= style::kStaticRight;
      return {kClassStatic, s, 0};
    }
    case kButtonControl:
      return {kClassButton, kWsChildVisible | kWsTabStop | ((o & option::kDefaultButton) ? style::kDefPushButton : 0), 0};
    case kCheckBoxControl: {
      const uint32_t kind = (o & option::kThreeState) ? style::kAuto3State : style::kAutoCheckBox;
      // The | binds tighter than the ?:, so the left text flag belongs to the second choice only.
      // A plain check box with its label on the left ends in 0x200 + 0x20 + 0x3 = 0x223.
      const uint32_t side = info.m_nLabelSide == kLabelRight ? 0x100 : 0x200 | style::kButtonLeftText;
      return {kClassButton, kWsChildVisible | kWsTabStop | side | kind, 0};
    }
    case kEditControl: {
      uint32_t s = (o & option::kMultiLine) ? kWsChildVisible | kWsTabStop | 0x1000 | style::kEditMultiLine
                                            : kWsChildVisible | kWsTabStop | 0x80;
      if (o & option::kPassword) s |= style::kEditPassword;
      return {kClassEdit, s, 0x200};
    }
    case kComboBoxControl:
      return {kClassComboBox, (o & option::kEditable) ? 0x50210042u : 0x50210003u, 0};
    case kListBoxControl:
      return {kClassListBox, 0x50310501u | ((o & option::kMultipleSelection) ? style::kListExtendedSel : 0), 0x200};
    case kSliderControl:
      return {kClassTrackbar,
              kWsChildVisible | kWsTabStop | TickStyle(o) | ((o & option::kSelectionRange) ? style::kTrackSelRange : 0), 0};
    case kProgressControl:
      return {kClassProgress,
              kWsChildVisible | ((o & option::kVertical) ? style::kProgressVertical : 0) |
                  ((o & option::kSmooth) ? style::kProgressSmooth : 0),
              0};
    case kSpinControl:
      return {kClassUpDown, kWsChildVisible | ((o & option::kHorizontal) ? style::kUpDownHorizontal : 0), 0};
    case kGroupBoxControl: return {kClassButton, kWsChildVisible | style::kGroupBox, 0};
    case kRadioButtonControl:
      // A variable marks the first button of a group. The buttons that follow without one get
      // neither the group nor the tab stop style; LinkRadioGroups in CDialogControls ties them to
      // the first.
      return {kClassButton,
              kWsChildVisible | style::kAutoRadioButton | (info.m_strVariable.empty() ? 0 : kWsGroup | kWsTabStop), 0};
    case kListViewControl: {
      uint32_t s = 0x50310009;
      // Three of these bits work in reverse: they are set when the option is absent. With none of
      // the four options the word becomes 0x5031C00D; with all of them it is 0x50310209, where
      // only the 0x200 of the editable option was added.
      if (!(o & option::kMultipleSelection)) s |= 0x4;
      if (!(o & option::kHorizontal)) s |= 0x4000;
      if (!(o & option::kVertical)) s |= 0x8000;
      if (o & option::kEditable) s |= 0x200;
      return {kClassListView, s, 0x200};
    }
    case kTreeViewControl: return {kClassTreeView, 0x50010027, 0x200};
    default: return {};
  }
}

bool HasSeparateLabel(int type) {
  // These four show their text themselves. A radio button is not among them: its text goes into a
  // separate label.
  return type != kStaticControl && type != kButtonControl && type != kCheckBoxControl && type != kGroupBoxControl;
}

bool NeedsVariable(const SControlInfo& info) {
  switch (info.m_nType) {
    case kCheckBoxControl:
    case kEditControl:
    case kSliderControl:
    case kProgressControl:
    case kSpinControl: return true;
    // A type that needs a second name needs a variable too, so the types in NeedsSecondName are
    // not repeated above.
    default: return NeedsSecondName(info.m_nType);
  }
}

bool NeedsSecondName(int type) {
  return type == kComboBoxControl || type == kListBoxControl || type == kListViewControl;
}

uint32_t EditFlagsOf(uint32_t o) {
  // Integers are tested first, so with both bits set the result is 1 and never 3.
  uint32_t flags = (o & option::kEditIntegers) ? 1 : (o & option::kEditNumbers) ? 2 : 0;
  // The last two pairs are not in rising order: 0x800000 gives 0x200 and 0x400000 gives 0x100.
  return flags | Flags(o, {{0x10000, 4},
                           {0x20000, 8},
                           {0x40000, 16},
                           {0x80000, 32},
                           {0x100000, 64},
                           {0x200000, 128},
                           {0x800000, 0x200},
                           {0x400000, 0x100}});
}

uint32_t ListFlagsOf(uint32_t o) {
  return Flags(o, {{0x800, 8}, {0x20000, 16}, {0x40000, 32}, {0x80000, 64}, {0x100000, 128}, {0x200000, 0x100},
                   {0x100, 1}, {0x200, 2}, {0x400, 4}});
}

uint32_t TreeFlagsOf(uint32_t o) { return Flags(o, {{0x10000, 1}, {0x8000, 2}, {0x4000, 4}}); }

}  // namespace dialogs
