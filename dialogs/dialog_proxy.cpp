/*
 * Turns calls into request structs, parsing words and options before anything is sent to the
 * display's window. Send moves the struct into a variant, Deliver passes it through the platform,
 * and the struct comes back with its result fields. Without an answer those fields keep their
 * initial values, which then decide what a call returns: 0 for control states, kNoSuchControl for
 * a cell edit.
 */
#include "dialogs/dialog_proxy.h"

#include <algorithm>

#include "display_items/font_description.h"
#include "shell/core/return_codes.h"
#include "shell/core/tool_buttons.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/values/number_parser.h"

namespace {

// Tells a usable word from one that is missing or "*", the mark for leaving a setting as it is.
bool IsGiven(std::span<const CommandWord> words, size_t n) {
  return words.size() > n && words[n].m_strText != L"*";
}

// A colour word: flag -1 when missing or "*", 0 when it does not parse
// (the colour goes off), 1 with the colour.
void ReadColor(std::span<const CommandWord> words, size_t n, int32_t& flag, ColorRef& color) {
  if (!IsGiven(words, n)) return;
  flag = ParseColor(words[n].m_strText, color) ? 1 : 0;
}

}  // namespace

bool CDialogProxy::Deliver(dialog_req::Request& request) {
  if (!IsValid()) return false;
  dialog_req::TypedRequest typed{std::move(request)};
  const bool bAnswered = platform::SendRequest(GetWindow(), typed);
  // Taken back even without an answer: Send then calls std::get on it, and callers read its
  // fields.
  request = std::move(typed.m_payload);
  return bAnswered;
}

dialog_req::SGetInfo CDialogProxy::GetInfo() {
  dialog_req::SGetInfo request;
  if (!Send(request)) return {};
  return request;
}

int32_t CDialogProxy::CountOption(std::span<const OptionEntry> options) {
  const OptionEntry* pCount = FindOption(options, L"Nn");
  int32_t nCount = 1;
  if (!pCount || pCount->m_strValue.empty() || !ParseInteger(pCount->m_strValue, nCount)) return 1;
  // The clamp turns 0 into 1 and 5000 into 4095.
  return nCount < 1 ? 1 : std::min(nCount, 4095);
}

void CDialogProxy::SetControlFont(const std::wstring& description, int32_t index) {
  dialog_req::SSetFont request;
  if (!ParseFontDescription(description, request.m_font)) return;
  request.m_nIndex = index < 0 ? -1 : index;
  Send(request);
}

void CDialogProxy::SetMargins(std::span<const CommandWord> words) {
  if (words.empty()) return;
  if (IsGiven(words, 0)) SetControlFont(words[0].m_strText, -1);
  if (words.size() < 2) return;
  double margins[4] = {-1.0, -1.0, -1.0, -1.0};
  for (size_t i = 0; i < 4; ++i) {
    // Margin i is word i + 1, after the font. A failed parse puts -1 back, so that no half-read
    // value is taken for a margin.
    if (!IsGiven(words, i + 1) || !ParseNumber(words[i + 1].m_strText, margins[i])) margins[i] = -1.0;
  }
  dialog_req::SSetMargins request{margins[0], margins[1], margins[2], margins[3]};
  Send(request);
}

void CDialogProxy::DefinePopup(const std::wstring& name, std::vector<std::wstring> items) {
  dialog_req::SDefinePopup request{name, std::move(items)};
  Send(request);
}

void CDialogProxy::SetPopupItemStates(std::span<const CommandWord> words, std::span<const OptionEntry> options) {
  // Each code goes out as a request of its own, so the items do not change in one step.
  ForEachItemState(words, options, [this](int32_t code, int32_t enable, int32_t check) {
    dialog_req::SSetPopupItemState request{code, enable, check};
    Send(request);
  });
}

void CDialogProxy::DeleteAllPopups() {
  dialog_req::SDeleteAllPopups request;
  Send(request);
}

void CDialogProxy::TrackPopup(const CommandWord* pWord) {
  dialog_req::STrackPopup request;
  // Text that is no integer becomes a name; a popup whose name is a number such as 12 is therefore
  // reached by index only.
  if (pWord && !ParseInteger(pWord->m_strText, request.m_nNumber)) {
    request.m_bByName = true;
    request.m_strName = pWord->m_strText;
  }
  Send(request);
}

bool CDialogProxy::AddControl(const dialogs::SControlInfo& info) {
  dialog_req::SAddControl request{info, 0};
  // An unanswered request keeps result 0, which also means added, so both conditions are needed.
  return Send(request) && request.m_nResult == 0;
}

int32_t CDialogProxy::SetControlStatesFromArgs(int32_t index, int32_t state, std::span<const CommandWord> words,
                                               std::span<const OptionEntry> options) {
  const int32_t nCount = CountOption(options);
  if (IsGiven(words, 1)) {
    // SSetFont names a single control, so a count of 3 from index 5 sends fonts to 5, 6 and 7. A
    // negative index stands for the dialog and gets one request whatever the count.
    if (index >= 0 && nCount >= 2) {
      for (int32_t i = index; i < index + nCount; ++i) SetControlFont(words[1].m_strText, i);
    } else {
      SetControlFont(words[1].m_strText, index);
    }
  }
  dialog_req::SSetControlStates request;
  request.m_nIndex = index < 0 ? -1 : index;
  request.m_nCount = nCount;
  request.m_nState = state;
  if (IsGiven(words, 0)) request.m_text = words[0].m_strText;
  int nTransfer = 0;
  // R and r are positions 0 and 1, W and w 2 and 3, so halving yields kGet or kPut.
  if (FindOptionIndex(options, L"RrWw", nTransfer)) request.m_nTransfer = nTransfer / 2;
  // The case of the letter decides, and L wins when both are given.
  request.m_nLayout = HasOption(options, L"L") ? dialog_req::SSetControlStates::kLayoutAll
                      : HasOption(options, L"l") ? dialog_req::SSetControlStates::kLayoutVisible
                                                 : dialog_req::SSetControlStates::kNoLayout;
  // Handed over as a pointer: the shell has to outlive the request, during which the controls use
  // its variables.
  request.m_pShell = m_pShell;
  ReadColor(words, 2, request.m_nTextColorFlag, request.m_textColor);
  ReadColor(words, 3, request.m_nBackColorFlag, request.m_backColor);
  Send(request);
  return request.m_nResult;
}

int32_t CDialogProxy::SetControlStates(int32_t index, int32_t count, int32_t state, int32_t transfer,
                                       const std::optional<std::wstring>& text, int32_t layout) {
  dialog_req::SSetControlStates request;
  request.m_nIndex = index < 0 ? -1 : index;
  request.m_nCount = count;
  request.m_nState = state;
  request.m_nTransfer = transfer;
  request.m_text = text;
  request.m_nLayout = layout;
  request.m_pShell = m_pShell;
  Send(request);
  return request.m_nResult;
}

int32_t CDialogProxy::StoreControlValues(int32_t index) {
  // State -1 and no text leave the control as it is; just the transfer runs.
  return SetControlStates(index, 1, -1, dialog_req::SSetControlStates::kGet, std::nullopt,
                          dialog_req::SSetControlStates::kNoLayout);
}

void CDialogProxy::SetControlBitmap(int32_t index, std::span<const CommandWord> words,
                                    std::span<const OptionEntry> options) {
  if (!IsGiven(words, 0)) return;
  dialog_req::SSetBitmap request;
  request.m_nIndex = index;
  // A word that names no toolbar button is taken as a path; whether the file exists is not checked
  // here.
  if (!FindToolButton(words[0].m_strText, HasOption(options, L"Bb"), &request.m_nButton, nullptr, nullptr)) {
    request.m_bFromFile = true;
    request.m_strPath = words[0].m_strText;
  }
  if (words.size() > 1) request.m_tooltip = words[1].m_strText;
  Send(request);
}

void CDialogProxy::SetFocusControl(int32_t index) {
  dialog_req::SSetFocus request{index < 0 ? -1 : index};
  Send(request);
}

int32_t CDialogProxy::GetFocusControl() {
  dialog_req::SGetFocus request;
  return Send(request) ? request.m_nIndex : -1;
}

bool CDialogProxy::ConnectControl(int32_t index, CSPOut* pOutput, bool spu) {
  control_req::SConnectControl request{index, pOutput, spu, 0};
  return Send(request) && request.m_nResult == 0;
}

int32_t CDialogProxy::EditListCell(int32_t index, int32_t column, int32_t row, bool force) {
  if (index < 0 || !IsValid()) return rc::kNoSuchControl;
  // Starting from kNoSuchControl makes an unanswered request return that code instead of 0.
  control_req::SStartCellEdit request{index, column, row, force, rc::kNoSuchControl};
  Send(request);
  return request.m_nResult;
}

int32_t CDialogProxy::IsEditingCell(int32_t index) {
  dialog_req::SGetCellEditing request{index, -1};
  return Send(request) ? request.m_nResult : -1;
}

int32_t CDialogProxy::SetOutputLineLimit(int32_t index, int32_t function, int32_t limit) {
  if (index < 0 || !IsValid()) return rc::kNoSuchControl;
  control_req::SEditorFunction request{index, function, limit, rc::kNoSuchControl};
  Send(request);
  return request.m_nResult;
}
