#include "library/interpreter/program_check.h"

#include <cwchar>
#include <utility>
#include <vector>

#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "shell/language/macro_code.h"
#include "shell/language/macro_markers.h"
#include "platform/messages/message_box.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"

namespace {

std::wstring Format(const wchar_t* pszFormat, auto... args) {
  std::vector<wchar_t> buffer(1024);
  int n = std::swprintf(buffer.data(), buffer.size(), pszFormat, args...);
  if (n >= static_cast<int>(buffer.size())) {
    buffer.resize(static_cast<size_t>(n) + 1);
    n = std::swprintf(buffer.data(), buffer.size(), pszFormat, args...);
  }
  return n < 0 ? std::wstring() : std::wstring(buffer.data(), static_cast<size_t>(n));
}

// Where the frame's statement stands in its source: "file 'F', line N: TEXT".
std::wstring DescribeStatement(const CFrame& frame) {
  const CMacroCode* pSection = frame.GetSection();
  const SourceFile* pFile = pSection ? pSection->GetSourceFile() : nullptr;
  if (!pFile) return {};
  const int32_t nIndex = frame.GetLine();  // from 0
  std::wstring text;
  if (pFile->m_pLines && nIndex >= 0) {
    const SNamedNode* pNode = pFile->m_pLines->GetHead();
    for (int32_t i = 0; pNode && i < nIndex; ++i) pNode = pNode->m_pNext;
    if (pNode) text = pNode->GetKey();
  }
  size_t nFirst = text.find_first_not_of(L" \t");
  text = nFirst == std::wstring::npos ? std::wstring() : text.substr(nFirst);
  return Format(L"file '%ls', line %d: %ls", pFile->m_strName.c_str(), nIndex + 1, text.c_str());
}

}  // namespace

std::wstring DescribeRunningStatement(CShell& shell, size_t nMaxShown) {
  const auto cut = [nMaxShown](std::wstring text) {
    return text.size() > nMaxShown ? text.substr(0, nMaxShown) + L"..." : text;
  };
  const CFrame* pFrame = GetTopFrame(shell);
  if (!pFrame) return {};
  std::wstring where = cut(DescribeStatement(*pFrame));
  // The statement is the one INTERPRET stands on: what it runs tells which
  // text (an execute, say) did not stop.
  if (const std::wstring* pInline = pFrame->GetRunningInline(); pInline && !where.empty()) {
    std::wstring text = *pInline;
    DecodeSpecialChars(text);
    where += L" (running: " + cut(std::move(text)) + L")";
  }
  return where;
}

void ReportProgramCheck(CShell& shell, int32_t nCode) {
  CShellEnv* pEnv = shell.GetEnvironment();
  if (!pEnv || !pEnv->GetReportErrors() || shell.GetDebugger()) return;
  CFrame* pFrame = GetTopFrame(shell);
  std::wstring macro, place;
  int32_t nLine = 0;
  if (pFrame) {
    platform::CriticalSectionLock lock(pEnv->GetLock());
    macro = pEnv->GetMacroName(pFrame->GetSection());
    // The statement's line in its file: its index also counts what the
    // compiler adds (the arguments' statements, jumps).
    nLine = pFrame->GetLine() + 1;
    place = DescribeStatement(*pFrame);
  }
  // EMSG: the command's own words for what is wrong when it gave them.
  const std::wstring message = shell.GetVariable(L"EMSG");
  const wchar_t* pszText = message.c_str();
  std::wstring text = Format(L"Program check interruption #%d in macro %ls, line %d:\n\n %ls.", nCode, macro.c_str(),
                             nLine, pszText);
  // Nobody can press buttons in a batch run: it learns where instead.
  if (platform::HasMessageBoxPresenter())
    text += L"\n\nChoose \"Retry\" to debug your application, choose \"Ignore\" to ignore this error once, or "
            L"choose \"Abort\" to ignore any further errors.";
  else if (!place.empty())
    text += L"\n" + place;
  int nAnswer = platform::ShowMessageBox(text, L"Zeq", platform::MB_ABORTRETRYIGNORE | platform::MB_ICONERROR);
  // Headless, the box's default answer is nobody's choice: every error is reported.
  if (!platform::HasMessageBoxPresenter()) return;
  if (nAnswer == platform::IDABORT) {
    pEnv->SetReportErrors(false);
  } else if (nAnswer == platform::IDRETRY) {
    std::wstring trace = Format(L"Program check interruption in line %d - RC=%d, EMSG=%ls", nLine, nCode, pszText);
    const bool bAllowed = shell.IsDebugAllowed();
    shell.SetDebugAllowed(true);
    shell.EnterDebugMode(true, &trace);
    shell.SetDebugAllowed(bAllowed);
  }
}

void QueueInterpretMessage(CShell& shell, int32_t nCode, bool bHandled, const std::wstring& target,
                           const std::wstring& value) {
  std::wstring message = shell.GetVariable(L"EMSG");
  if (!bHandled) {
    if (!message.empty()) message += L" -- ";
    message += GetRCMessage(rc::kIneffectiveStatement);
  }
  shell.QueueMessageText(Format(L"SHELL %ls INTERPRET %d %d %d %d %ls%ls%ls", shell.GetName().c_str(), nCode,
                                static_cast<int>(target.size()), static_cast<int>(value.size()),
                                static_cast<int>(message.size()), target.c_str(), value.c_str(), message.c_str()));
}
