/*
 * Turns calls made on a shell thread into display_req requests, sends each to the display window
 * and hands back what the window filled in. Layout and appearance work differently: they are
 * fetched on first use, kept in the proxy, edited in place by the caller and sent back as a
 * commit, at the latest by the destructor. Whether that last commit applies the edits depends on
 * the modified mark, which ModifyLayout sets and GetLayout does not.
 */
#include "display_items/display_proxy.h"

#include <new>
#include <utility>

#include "display_items/graph_proxy.h"
#include "display_items/picture_print.h"
#include "shell/language/command_words.h"
#include "shell/values/number_parser.h"

CDisplayProxy::~CDisplayProxy() {
  // An end must not throw: a commit memory refuses leaves the edits in the
  // display's edit copies, where the next commit applies them.
  try {
    CommitEdits(IsModified());
  } catch (const std::bad_alloc&) {
  }
}

SDisplayLayout* CDisplayProxy::GetLayout() {
  if (!m_pLayout) {
    display_req::SGetLayout request;
    Send(request);
    // A null answer is not remembered as an answer: the next call asks the display again.
    m_pLayout = std::move(request.m_pResult);
  }
  return m_pLayout.get();
}

SDisplayLayout* CDisplayProxy::ModifyLayout() {
  SDisplayLayout* pLayout = GetLayout();
  // The mark is set only when there is a layout to edit. Edits made through plain GetLayout, with
  // nothing else marking the proxy, are committed at the end with apply false and so do not take
  // effect then.
  if (pLayout) SetModified();
  return pLayout;
}

SGraphAppearance* CDisplayProxy::GetAppearance() {
  if (!m_pAppearance) {
    display_req::SGetAppearance request;
    Send(request);
    m_pAppearance = std::move(request.m_pResult);
  }
  return m_pAppearance.get();
}

// Only the copies fetched so far are committed. With apply false the pointers stay, so the caller
// can go on editing and the destructor commits the same copies once more; with apply true they are
// dropped, and pointers from GetLayout or GetAppearance must not be used afterwards.
bool CDisplayProxy::CommitEdits(bool apply) {
  if (!IsValid()) return false;
  if (m_pLayout) {
    display_req::SCommitLayout commit{apply};
    Send(commit);
  }
  if (m_pAppearance) {
    display_req::SCommitAppearance commit{apply};
    Send(commit);
  }
  // A committed copy may be gone in the display: fetch afresh next time.
  if (apply) m_pLayout.reset(), m_pAppearance.reset();
  return true;
}

platform::WindowHandle CDisplayProxy::NewGraph(int32_t yInputs, uint32_t kindWord, int32_t cell, int32_t pane,
                                               uint32_t creationFlags, const void* pSender) {
  display_req::SCreateGraph request{cell, pane, creationFlags, pSender};
  Send(request);
  // A refused place or a missing display leaves the handle 0, and then there is no graph to give
  // inputs or a kind word to.
  if (request.m_hGraph == 0) return 0;
  CGraphProxy graph(request.m_hGraph);
  graph.AddAxisInputs(yInputs);
  graph_req::SSetKindWord kind{kindWord};
  // This request goes to the new graph's own window, so it is wrapped in the graph's request
  // variant; Send would wrap it in the display's.
  platform::TypedRequest<graph_req::Request> typed{graph_req::Request{kind}};
  platform::SendRequest(request.m_hGraph, typed);
  return request.m_hGraph;
}

int32_t CDisplayProxy::RemoveGraph(platform::WindowHandle hGraph) {
  display_req::SRemoveGraph request{hGraph};
  Send(request);
  return 0;
}

display_req::SMeasureCells CDisplayProxy::MeasureCells() {
  display_req::SMeasureCells request;
  Send(request);
  return request;
}

platform::WindowHandle CDisplayProxy::ActivateGraph(platform::WindowHandle hGraph) {
  display_req::SActivateGraph request{hGraph};
  Send(request);
  return request.m_hResult;
}

void CDisplayProxy::ShowAndEnable(int32_t mode, bool foreground) {
  if (mode < 0 || mode > 3) return;
  // The mode is read as two bits: the higher shows, the lower enables. Mode 1 gives hidden and
  // enabled, mode 2 shown and disabled.
  display_req::SShowAndEnable request{mode >= 2, mode == 1 || mode == 3, foreground};
  Send(request);
}

void CDisplayProxy::SetShowState(int32_t mode) {
  if (mode < 0 || mode > 3) return;
  // The cast relies on ShowState listing its values in mode order, so 2 becomes kMaximized; the
  // range check above keeps other numbers out.
  display_req::SSetShowState request{static_cast<display_req::ShowState>(mode)};
  Send(request);
}

void CDisplayProxy::SetCaption(const std::wstring& text) {
  display_req::SSetCaption request{text};
  Send(request);
}

int32_t CDisplayProxy::Center() {
  display_req::SCenter request;
  Send(request);
  return 0;
}

void CDisplayProxy::SetPositionFromArgs(std::span<const CommandWord> words) {
  if (!IsValid() || words.empty()) return;
  display_req::SGetPlacement current;
  if (!Send(current)) return;
  // Starting from the current placement is what lets a skipped word keep its value. For a window
  // at 10, 20 of size 400 x 300, the words "50 x 10" move it to 50, 20 and leave the size: "x" is
  // no number, 10 is below 20 and the height has no word.
  display_req::SSetPlacement request{current.m_nX, current.m_nY, current.m_nWidth, current.m_nHeight};
  int32_t nValue = 0;
  if (ParseInteger(words[0].m_strText, nValue)) request.m_nX = nValue;
  if (words.size() > 1 && ParseInteger(words[1].m_strText, nValue)) request.m_nY = nValue;
  if (words.size() > 2 && ParseInteger(words[2].m_strText, nValue) && nValue >= 20) request.m_nWidth = nValue;
  if (words.size() > 3 && ParseInteger(words[3].m_strText, nValue) && nValue >= 20) request.m_nHeight = nValue;
  Send(request);
}

bool CDisplayProxy::Placement(std::array<int32_t, 4>& rect, bool set) {
  if (set) {
    display_req::SSetPlacement request{rect[0], rect[1], rect[2], rect[3]};
    return Send(request);
  }
  display_req::SGetPlacement request;
  // On failure rect keeps what the caller put there.
  if (!Send(request)) return false;
  rect = {request.m_nX, request.m_nY, request.m_nWidth, request.m_nHeight};
  return true;
}

int32_t CDisplayProxy::CreateToolBar(int32_t id, const std::wstring& name, std::span<const int32_t> buttons) {
  display_req::SCreateToolBar request{id, name, {buttons.begin(), buttons.end()}};
  Send(request);
  return request.m_nResult;
}

void CDisplayProxy::ShowToolBar(int32_t id, bool show) {
  display_req::SShowToolBar request{id, show};
  Send(request);
}

int32_t CDisplayProxy::SetToolBarButton(int32_t command, int32_t enable, int32_t check, int32_t checkStyle) {
  display_req::SSetToolBarButton request{command, enable, check, checkStyle};
  Send(request);
  return request.m_nResult;
}

void CDisplayProxy::DestroyToolBar(int32_t id) {
  display_req::SDestroyToolBar request{id};
  Send(request);
}

void CDisplayProxy::BuildMenu(const CommandWord& name, std::span<const CommandWord> words) {
  // Checked before the request is built, so that no texts are gathered for a proxy without a
  // window.
  if (!IsValid()) return;
  display_req::SBuildMenu request{name.m_strText, TextsOf(words)};
  Send(request);
}

void CDisplayProxy::BuildMenu(const CommandWord& name, const CShellTable& table) {
  if (!IsValid()) return;
  display_req::SBuildMenu request{name.m_strText, FirstColumnOf(table)};
  Send(request);
}

void CDisplayProxy::SetMenuItemStates(std::span<const CommandWord> words, std::span<const OptionEntry> options) {
  if (!IsValid()) return;
  // Each item state travels as a request of its own. A code such as 203 means popup 2, item 3.
  ForEachItemState(words, options, [this](int32_t code, int32_t enable, int32_t check) {
    display_req::SSetMenuItemState request{code, enable, check};
    Send(request);
  });
}

void CDisplayProxy::RemoveMenu() {
  display_req::SRemoveMenu request;
  Send(request);
}

int32_t CDisplayProxy::SetDialogPane(bool show, int32_t mode, CShell* pShell) {
  display_req::SSetDialogPane request{show, mode, pShell};
  Send(request);
  return request.m_nResult;
}

bool CDisplayProxy::PrintOrCopy(std::span<const CommandWord> arguments, std::span<const OptionEntry> options,
                                SPictureFileError* pError) {
  // The lambda lends out this proxy's private Send, so the printing code can send its different
  // request types to this display without knowing the proxy.
  return picture_print::PrintOrCopy([this](auto& request) { return Send(request); },
                                    ParsePrintRequest(arguments, options), pError);
}

void CDisplayProxy::SetDialogSender(const CItem* pSender) {
  display_req::SSetDialogSender request{pSender};
  Send(request);
}

display_req::SGetDialogState CDisplayProxy::GetDialogState() {
  display_req::SGetDialogState request;
  // A failed request is replaced by a fresh one, so the caller reads the defaults: no sender and
  // no window.
  if (!Send(request)) return {};
  return request;
}
