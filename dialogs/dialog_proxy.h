#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "dialogs/dialog_requests.h"
#include "display_items/window_proxy.h"

class CShellTable;
class CSPOut;

// A shell thread's hand on the dialog a display hosts, for one item command.
// Requests go to the display, which hands them to its current dialog, so a
// dialog replaced by a new one is reached as well. A proxy for no display,
// or a display that is gone, sends nothing and reads every answer as 0.
class CDialogProxy : public CWindowProxy {
 public:
  // Transfers read and write the variables of `pShell` (the caller's).
  explicit CDialogProxy(platform::WindowHandle hDisplay, CShell* pShell = nullptr)
      : CWindowProxy(hDisplay), m_pShell(pShell) {}

  // What the dialog tells about itself; m_bAnswered false when nothing answers.
  dialog_req::SGetInfo GetInfo();

  // A font description for control index (-1: the dialog font); nothing is
  // sent when it does not parse.
  void SetControlFont(const std::wstring& description, int32_t index);
  // Words: a dialog font, then the margins left, top, right, bottom in units
  // (missing, "*" or unparsable: keep).
  void SetMargins(std::span<const CommandWord> words);
  void DefinePopup(const std::wstring& name, std::vector<std::wstring> items);
  // D/E disable or enable, U/C uncheck or check every item code among the words.
  void SetPopupItemStates(std::span<const CommandWord> words, std::span<const OptionEntry> options);
  void DeleteAllPopups();
  // No word: popup 0; an integer: that popup; anything else: by name.
  void TrackPopup(const CommandWord* pWord);
  bool AddControl(const dialogs::SControlInfo& info);
  // Words: text, font, text colour, background colour ("*" each: unchanged);
  // options N<count>, R/W transfer, L/l layout. The transfer's code.
  int32_t SetControlStatesFromArgs(int32_t index, int32_t state, std::span<const CommandWord> words,
                                   std::span<const OptionEntry> options);
  int32_t SetControlStates(int32_t index, int32_t count, int32_t state, int32_t transfer,
                           const std::optional<std::wstring>& text, int32_t layout);
  // The control (index -1: every control) stores its value into its variable.
  int32_t StoreControlValues(int32_t index);
  // Words: source (a toolbar button, else a bitmap file) and tooltip; option B
  // picks the first button set.
  void SetControlBitmap(int32_t index, std::span<const CommandWord> words, std::span<const OptionEntry> options);
  void SetFocusControl(int32_t index);
  int32_t GetFocusControl();
  // Feeds the control from the port (none: cuts it off); true when connected.
  bool ConnectControl(int32_t index, CSPOut* pOutput, bool spu);
  int32_t EditListCell(int32_t index, int32_t column, int32_t row, bool force);
  // 1 while list view index edits a cell, 0 when it does not, -1 when the
  // control is no list view (or there is none).
  int32_t IsEditingCell(int32_t index);
  int32_t SetOutputLineLimit(int32_t index, int32_t function, int32_t limit);

  // Column 0 of a table's rows, as popup items.
  static std::vector<std::wstring> FirstColumnTexts(const CShellTable& table) { return FirstColumnOf(table); }

  // The count of option N: 1 to 4095, 1 without it or for a bad value.
  static int32_t CountOption(std::span<const OptionEntry> options);

 protected:
  // Sends the request and copies the answer back; false when nothing
  // answered. Tests replace it to record what a statement sends.
  virtual bool Deliver(dialog_req::Request& request);

 private:
  template <class Request>
  bool Send(Request& request) {
    dialog_req::Request payload{std::move(request)};
    const bool bAnswered = Deliver(payload);
    request = std::move(std::get<Request>(payload));
    return bAnswered;
  }

  CShell* const m_pShell;
};
