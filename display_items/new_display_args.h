#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graph/graph_cell.h"

struct CommandWord;
struct OptionEntry;

// The arguments of NEW DISPLAY and NEW GRAPH as the display hands them on,
// checked before any window or thread is made. argv[0] is the type word,
// argv[1] the item name, as NEW passes them.

// Style word of a display: the display type in bits 0-2, then flags.
enum EDisplayType : uint32_t {
  kGraphDisplay = 0,              // graph cells, perhaps with a dialog pane
  kDialogDisplay = 1,             // S=D: the dialog alone
  kCaptionlessDialogDisplay = 2,  // S=M: the dialog alone, without caption text
  kCellDisplay = 4,               // graph cells as type 0; no option makes it
};
inline constexpr uint32_t kDisplayTypeMask = 7;
inline constexpr uint32_t kDisplayStyleJoystick = 8;    // J
inline constexpr uint32_t kDisplayStyleRestore = 0x40;  // R
// Dialog displays show their dialog alone; the others hold graph cells.
constexpr bool IsDialogDisplay(uint32_t type) { return type == kDialogDisplay || type == kCaptionlessDialogDisplay; }
constexpr bool HoldsGraphCells(uint32_t type) { return type == kGraphDisplay || type == kCellDisplay; }
// Dialog pane positions (D): the show bit with the side; F puts the dialog
// in a dock widget. The side is SDisplayLayout::m_nDialogSide.
inline constexpr uint32_t kPaneShown = 1;
inline constexpr uint32_t kPaneDocked = 2;
inline constexpr uint32_t kPaneSideMask = 0x70;
inline constexpr uint32_t kPaneBottom = 0x11;
inline constexpr uint32_t kPaneLeft = 0x21;
inline constexpr uint32_t kPaneRight = 0x41;
// Graph creation flags.
inline constexpr uint32_t kGraphOwnedFlag = 1;   // O
inline constexpr uint32_t kGraphNoCursor = 2;    // C=off

struct SNewDisplayArgs {
  std::wstring m_strTitle;
  std::vector<SGraphCell::Kind> m_cellKinds;  // one a cell
  uint32_t m_nStyle = 0;
  uint32_t m_nPanePosition = 0;  // 0: no dialog pane
  int32_t m_nIcon = 0;
  std::wstring m_strOwner;  // O: a MENU or DISPLAY item, empty for none
  bool m_bModal = false;    // M, only with an owner
};

struct SNewGraphArgs {
  int32_t m_nInputs = 0;
  std::wstring m_strDisplay;
  int32_t m_nCell = 0;
  int32_t m_nPane = 0;
  uint32_t m_nFlags = 0;
  bool m_bKindFlag = false;  // S
};

// ZEQDefault ZEQ Wave SegmentDir Dataset Viewer: the icons of a display.
std::span<const wchar_t* const> DisplayIconWords();

// 0 with the arguments, or the code of the first bad one.
int32_t ParseNewDisplayArgs(std::span<const CommandWord> argv, std::span<const OptionEntry> options,
                            SNewDisplayArgs& args);
int32_t ParseNewGraphArgs(std::span<const CommandWord> argv, std::span<const OptionEntry> options,
                          SNewGraphArgs& args);

// Lays the cells out as NEW makes them: equal rows, two-pane cells split in
// the middle.
std::vector<SGraphCell> MakeEqualCells(std::span<const SGraphCell::Kind> kinds);
