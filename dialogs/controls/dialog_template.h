#pragma once

#include <QFont>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "platform/draw/drawing_context.h"

namespace dialogs {

// Window-class codes of dialog items. 128 to 133 are the predefined classes;
// the others are named by class name.
enum ClassCode : int {
  kClassButton = 128,
  kClassEdit = 129,
  kClassStatic = 130,
  kClassListBox = 131,
  kClassScrollBar = 132,
  kClassComboBox = 133,
  kClassListView = 134,
  kClassTreeView = 135,
  kClassTrackbar = 140,
  kClassUpDown = 141,
  kClassProgress = 142,
  kClassOther = 147,  // any class without a code of its own
};

// The class name of a code 128 to 146; empty for other codes.
const wchar_t* GetDialogClassName(int classCode);

// Window style words of dialog items.
inline constexpr uint32_t kWsChildVisible = 0x50000000;
inline constexpr uint32_t kWsVisible = 0x10000000;
inline constexpr uint32_t kWsDisabled = 0x08000000;
inline constexpr uint32_t kWsGroup = 0x00020000;
inline constexpr uint32_t kWsTabStop = 0x00010000;

// One control or control label of a script-built dialog. Rectangles are in
// dialog units x 100; resize flags, colours and font are the dialog's
// per-control data.
struct SDialogItem {
  uint32_t m_nStyle = 0;
  uint32_t m_nExStyle = 0;
  int16_t m_nX = 0, m_nY = 0, m_nCx = 0, m_nCy = 0;
  uint16_t m_nId = 0;
  int m_nClassCode = 0;
  std::wstring m_strTitle;
  // Bits 0-1 vertical move, 2-3 horizontal move, 4-5 height growth, 6-7
  // width growth; each 0 none, 1 half, 2 full, 3 proportional.
  uint8_t m_nResizeFlags = 0;
  bool m_bTextColour = false;
  bool m_bBackColour = false;
  platform::Color m_textColour = 0;
  platform::Color m_backColour = 0;
  std::optional<QFont> m_font;

  int32_t Right() const { return m_nX + m_nCx; }
  int32_t Bottom() const { return m_nY + m_nCy; }
  // The state the control is made with.
  bool IsShown() const { return (m_nStyle & kWsVisible) != 0; }
  bool IsEnabled() const { return (m_nStyle & kWsDisabled) == 0; }
  void SetState(bool show, bool enable) {
    m_nStyle = (m_nStyle & ~(kWsVisible | kWsDisabled)) | (show ? kWsVisible : 0) | (enable ? 0 : kWsDisabled);
  }
};

// The in-memory template of a dialog: its caption, font and the items in the
// order they were added. Items keep their addresses while the template lives.
class CDialogTemplate {
 public:
  void SetTitle(std::wstring title) { m_strTitle = std::move(title); }
  const std::wstring& GetTitle() const { return m_strTitle; }
  // The dialog font; an empty face name leaves the dialog without one.
  void SetFont(int pointSize, std::wstring faceName);
  bool HasFont() const { return !m_strFace.empty(); }
  const std::wstring& GetFaceName() const { return m_strFace; }
  int GetPointSize() const { return m_nPointSize; }

  SDialogItem& AddItem(SDialogItem item);
  // The first item with that id (none for -1), or null.
  SDialogItem* GetItem(int id);
  const SDialogItem* GetItem(int id) const;
  int GetCount() const { return static_cast<int>(m_items.size()); }
  const std::list<SDialogItem>& Items() const { return m_items; }

 private:
  std::wstring m_strTitle;
  std::wstring m_strFace;
  int m_nPointSize = 0;
  std::list<SDialogItem> m_items;
};

}  // namespace dialogs
