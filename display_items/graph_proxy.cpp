/*
 * Turns the calls of one shell command into request records for the graph window and reads the
 * answers from the same records. Settings take a second path: GetSettings fetches the shared edit
 * copy, callers change it in place, and the destructor sends the commit. Input positions count
 * from 1 with X first, so input "Y<i>" stands at i + 2.
 */
#include "display_items/graph_proxy.h"

#include <cwchar>
#include <new>

#include "display_items/picture_print.h"
#include "graph/graph_settings.h"
#include "graph/plot_kind.h"
#include "shell/language/command_words.h"

namespace {

// The one place that forms the name shared by an input, its plot and its function parameters: i =
// 2 gives "Y2" for all three. The buffer has room for the "Y", the 11 characters of the lowest
// int32_t and the null.
std::wstring InputName(int32_t i) {
  wchar_t name[16];
  swprintf(name, 16, L"Y%d", i);
  return name;
}

}  // namespace

CGraphProxy::~CGraphProxy() {
  // A proxy that never fetched the settings holds no edit copy, so it sends no commit.
  if (!IsValid() || !m_pSettings) return;
  // An end must not throw: a commit memory refuses leaves the edits in the
  // graph's edit copy, where the next commit applies them.
  try {
    // The commit goes out even when nothing was marked modified; it then only carries false for
    // applying the edits.
    graph_req::SCommitSettings commit{IsModified()};
    Send(commit);
  } catch (const std::bad_alloc&) {
  }
}

SSPGraphSettings* CGraphProxy::GetSettings() {
  // A null answer is not remembered as fetched, so the next call asks the window again.
  if (!m_pSettings) {
    graph_req::SGetSettings request;
    Send(request);
    m_pSettings = request.m_pResult;
  }
  return m_pSettings.get();
}

bool CGraphProxy::AddAxisInputs(int32_t count) {
  if (!IsValid() || count < 1) return false;
  graph_req::SAddInputs request;
  // One more than count, for the "X" that goes in ahead of the Y names.
  request.m_names.reserve(static_cast<size_t>(count) + 1);
  request.m_names.emplace_back(L"X");
  for (int32_t i = 0; i < count; ++i) request.m_names.push_back(InputName(i));
  Send(request);
  return request.m_nResult != 0;
}

int32_t CGraphProxy::GetYInputCount() {
  graph_req::SGetInputCount request;
  Send(request);
  // The graph's count includes X: 3 inputs mean 2 Y inputs. A count of 0, also the result of an
  // unanswered request, stays 0 instead of becoming -1.
  return request.m_nResult > 0 ? request.m_nResult - 1 : 0;
}

CSPIn* CGraphProxy::GetXInput() {
  graph_req::SGetInputPort request{1};
  Send(request);
  return request.m_pResult;
}

CSPIn* CGraphProxy::GetYInput(int32_t i) {
  if (i < 0) return nullptr;
  // Position 1 is X, so Y0 is at 2 and Y1 at 3.
  graph_req::SGetInputPort request{i + 2};
  Send(request);
  return request.m_pResult;
}

CSPOut* CGraphProxy::GetOutputByName(const std::wstring& name) {
  if (!IsValid() || name.empty()) return nullptr;
  graph_req::SIndexOfOutput index{name};
  Send(index);
  // Positions start at 1, so 0 means that no output was found or nobody answered.
  if (index.m_nResult < 1) return nullptr;
  graph_req::SGetOutputPort port{index.m_nResult};
  Send(port);
  return port.m_pResult;
}

bool CGraphProxy::CreatePlot(int32_t i, int32_t type) {
  if (!IsValid()) return false;
  graph_req::SCreatePlot request{InputName(i), type};
  const CPlotKind* pKind = FindPlotKind(type);
  const bool bReadsX = pKind && pKind->ReadsXInput();
  // For i = 0 a kind that reads X gets inputs 1 and 2, any other gets 2 and 0, where 0 means no
  // second input. A type without a known kind is sent the second way, and the graph's answer
  // decides.
  request.m_nFirstInput = bReadsX ? 1 : i + 2;
  request.m_nSecondInput = bReadsX ? i + 2 : 0;
  // The result starts at 1, so only a graph that answered with 0 counts as success.
  return Send(request) && request.m_nResult == 0;
}

SSPFunctionParams* CGraphProxy::GetYFunctionParams(int32_t i) {
  SSPGraphSettings* pSettings = GetSettings();
  return pSettings ? pSettings->FindFunctionParams(InputName(i)) : nullptr;
}

bool CGraphProxy::SetTitle(std::span<const CommandWord> words, bool send) {
  SSPGraphSettings* pSettings = GetSettings();
  if (!pSettings) return false;
  std::wstring title;
  // No words give an empty title; words after the second are ignored.
  if (!words.empty()) title = words[0].m_strText;
  if (words.size() >= 2) title += L"\n" + words[1].m_strText;
  pSettings->m_strTitle = title;
  if (send) {
    graph_req::SSetTitle request{title};
    Send(request);
  }
  return true;
}

void CGraphProxy::ClearPopup() {
  // The items stay unset, which the graph takes as emptying the list.
  graph_req::SSetPopupItems request;
  Send(request);
}

void CGraphProxy::SetPopupItems(std::span<const CommandWord> words) {
  if (!IsValid()) return;
  graph_req::SSetPopupItems request{TextsOf(words)};
  Send(request);
}

void CGraphProxy::SetPopupItemsFromTable(const CShellTable& table) {
  if (!IsValid()) return;
  graph_req::SSetPopupItems request{FirstColumnOf(table)};
  Send(request);
}

void CGraphProxy::SetPopupItemStates(std::span<const CommandWord> words, std::span<const OptionEntry> options) {
  if (!IsValid()) return;
  ForEachItemState(words, options, [this](int32_t item, int32_t enable, int32_t check) {
    graph_req::SSetPopupItemState request{item, enable, check};
    Send(request);
  });
}

bool CGraphProxy::PrintOnPrinter(int32_t pictureMode) {
  // The lambda is generic so that picture_print can send any request type the graph's variant
  // holds through the private Send.
  return picture_print::OnPrinter([this](auto& request) { return Send(request); }, pictureMode);
}

bool CGraphProxy::PrintWithDialog(int32_t pictureMode) {
  return picture_print::WithDialog([this](auto& request) { return Send(request); }, pictureMode);
}

bool CGraphProxy::PrintOrCopy(std::span<const CommandWord> arguments, std::span<const OptionEntry> options,
                              SPictureFileError* pError) {
  return picture_print::PrintOrCopy([this](auto& request) { return Send(request); },
                                    ParsePrintRequest(arguments, options), pError);
}

void CGraphProxy::SetCursorPosition(int32_t cursor, double x, double y, int32_t mode) {
  graph_req::SSetCursorPosition request{cursor, x, y, mode};
  if (!Send(request)) return;
  // The values go out on "Cursors" after the answer: waiting for them lets
  // the next statement of the macro read them.
  graph_req::SSync sync;
  Send(sync);
}

void CGraphProxy::ShowPlayCursor(double x, double y) {
  graph_req::SShowPlayCursor request{x, y};
  Send(request);
}

void CGraphProxy::HidePlayCursor() {
  graph_req::SHidePlayCursor request;
  Send(request);
}

void CGraphProxy::AddSegment(const std::wstring& text, double x1, double x2, double y, uint32_t style) {
  graph_req::SAddSegment request{SSegmentInfo{x1, x2, y, text, style}};
  Send(request);
}

void CGraphProxy::ClearSegments() {
  graph_req::SClearSegments request;
  Send(request);
}

void CGraphProxy::AddMarker(const std::wstring& text, double x, double y, uint32_t style) {
  graph_req::SAddMarker request{SMarkerInfo{x, y, text, style}};
  Send(request);
}

void CGraphProxy::AddMetaSegment(const SMetaSegmentInfo* pInfo, bool repaint) {
  graph_req::SAddMetaSegment request;
  if (pInfo) request.m_info = *pInfo;
  // Without a record a repaint is all the request can do, so the caller's false is overruled.
  request.m_bRepaint = pInfo ? repaint : true;
  Send(request);
}

void CGraphProxy::RemoveMetaSegment(const std::wstring& name) {
  graph_req::SRemoveMetaSegment request{name};
  Send(request);
}

bool CGraphProxy::GetMetaSegment(SMetaSegmentInfo* pInfo, int32_t& index) {
  graph_req::SGetMetaSegment request;
  // The record goes in as well as out, because a negative index looks the segment up by the
  // record's name.
  if (pInfo) request.m_info = *pInfo;
  request.m_nIndex = index;
  if (!Send(request) || request.m_nResult == 0) return false;
  // The caller's index and record are written only after success; a failed lookup leaves both as
  // they were.
  index = request.m_nIndex;
  if (pInfo && request.m_info) *pInfo = *request.m_info;
  return true;
}
