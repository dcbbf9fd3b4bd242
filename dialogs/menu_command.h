#pragma once

#include <cstdint>
#include <span>
#include <string>

class CDialogProxy;
class CShellTable;
class CSPOut;
struct CommandWord;
struct OptionEntry;

// What a MENU statement needs beyond its dialog: the display that hosts the
// dialog and the shell's items.
class IMenuHost {
 public:
  virtual ~IMenuHost() = default;
  // A display of type 1 or 2, or one without graph cells.
  virtual bool IsDialogDisplay() = 0;
  // Shows the dialog pane first (show) and sets its mode: 0 a new empty
  // dialog, 1 hidden, 2 shown disabled, 3 shown enabled.
  virtual void SetDialogPane(bool show, int32_t mode) = 0;
  virtual void SetCaption(const std::wstring& text) = 0;
  // The whole statement as a DISPLAY statement on the display; its code.
  virtual int32_t RunDisplayCommand(std::span<const CommandWord> words, std::span<const OptionEntry> options) = 0;
  virtual const CShellTable* FindTable(const std::wstring& name) = 0;
  // An output port by "item[.port]"; none when there is no such port.
  virtual CSPOut* FindOutPort(const std::wstring& name, bool& spu) = 0;
};

// SET menu ...: builds, shows and drives the dialog. Word 0 is the item; a
// return code.
int32_t SetMenuCommand(std::span<const CommandWord> words, std::span<const OptionEntry> options,
                       CDialogProxy& dialog, IMenuHost& host);

// Popup items that can be reported: their numbers run 0 to 99 under each
// popup's hundred.
inline constexpr int32_t kMaxPopupItems = 100;
