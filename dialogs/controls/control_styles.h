#pragma once

#include <cstdint>

#include "dialogs/controls/control_info.h"

namespace dialogs {

// Style words of dialog items that the controls read back.
namespace style {
inline constexpr uint32_t kButtonTypeMask = 0xF;
inline constexpr uint32_t kPushButton = 0x0;
inline constexpr uint32_t kDefPushButton = 0x1;
inline constexpr uint32_t kAutoCheckBox = 0x3;
inline constexpr uint32_t kAuto3State = 0x6;
inline constexpr uint32_t kGroupBox = 0x7;
inline constexpr uint32_t kAutoRadioButton = 0x9;
inline constexpr uint32_t kButtonLeftText = 0x20;  // check box text on the left
inline constexpr uint32_t kStaticCentre = 0x1;
inline constexpr uint32_t kStaticRight = 0x2;
inline constexpr uint32_t kStaticNotify = 0x100;
inline constexpr uint32_t kStaticNoPrefix = 0x80;
inline constexpr uint32_t kComboDropDown = 0x2;  // editable; 0x3 a drop-down list
inline constexpr uint32_t kListExtendedSel = 0x800;
inline constexpr uint32_t kEditPassword = 0x20;
inline constexpr uint32_t kEditMultiLine = 0x4;
inline constexpr uint32_t kTrackAutoTicks = 0x1;
inline constexpr uint32_t kTrackVertical = 0x2;
inline constexpr uint32_t kTrackTop = 0x4;  // ticks above, or left when vertical
inline constexpr uint32_t kTrackBoth = 0x8;
inline constexpr uint32_t kTrackNoTicks = 0x10;
inline constexpr uint32_t kTrackSelRange = 0x20;
inline constexpr uint32_t kProgressSmooth = 0x1;
inline constexpr uint32_t kProgressVertical = 0x4;
inline constexpr uint32_t kUpDownHorizontal = 0x40;
}  // namespace style

// The window class code, style and extended style of a control's item.
struct SControlStyle {
  int m_nClassCode = 0;
  uint32_t m_nStyle = 0;
  uint32_t m_nExStyle = 0;
};
SControlStyle StyleOf(const SControlInfo& info);

// Whether a type gets a separate label static (when its text is not empty).
bool HasSeparateLabel(int type);
// Whether the add needs a bound variable, and a second name as well.
bool NeedsVariable(const SControlInfo& info);
bool NeedsSecondName(int type);

// Construction flags of the editor, list view and tree controls.
uint32_t EditFlagsOf(uint32_t options);
uint32_t ListFlagsOf(uint32_t options);
uint32_t TreeFlagsOf(uint32_t options);

}  // namespace dialogs
