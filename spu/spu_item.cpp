// The SPU item in the shell: the attributes, outputs reached as
// "name.output", and deletion.

#include <cwchar>

#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/items/item_attribute.h"
#include "shell/values/number_parser.h"
#include "spu/shell_spu.h"

namespace {

// These are positions in kAttributes, so both lists must change together: THREAD stands at index 6
// and kThread is 6. A word inserted in one list alone would shift the cases of AppendAttribute.
enum { kMode, kRunCount, kMaxRun, kCode, kOutputCount, kOutputs, kThread, kDone, kMaster, kFailed, kMessage,
       kInputCount, kInputs };
constexpr const wchar_t* kAttributes[] = {L"MODE",   L"NRUN",   L"MAXRUN", L"CODE",   L"NOUTPUT",
                                          L"OUTPUTS", L"THREAD", L"DONE",   L"MASTER", L"FAILED",
                                          L"EMSG",   L"NINPUT", L"INPUTS", nullptr};

const wchar_t* YesNo(bool bOn) { return bOn ? L"yes" : L"no"; }

// All names, each followed by a blank; with an index argument n only the
// name at position n + 1.
std::wstring NameList(int32_t nCount, const std::vector<std::wstring>& args,
                      const std::wstring* (CShellSPU::*getName)(int32_t) const, const CShellSPU& spu) {
  std::wstring text;
  // The attribute word itself is args[0], so an index is present from two arguments on. If it is
  // not a number or names no entry, the text stays empty.
  if (args.size() > 1) {
    int32_t nIndex = 0;
    // Macros count from 0 and getName from 1: OUTPUTS,0 asks for name 1, given here without the
    // trailing blank.
    if (ParseInteger(args[1], nIndex))
      if (const std::wstring* pName = (spu.*getName)(nIndex + 1)) text = *pName;
    return text;
  }
  for (int32_t i = 1; i <= nCount; ++i)
    if (const std::wstring* pName = (spu.*getName)(i)) text += *pName + L" ";
  return text;
}

}  // namespace

void CShellSPU::AppendAttribute(CShell&, const std::vector<std::wstring>& args, std::wstring& text) {
  static const KeywordTable attributes(kAttributes);
  if (args.empty()) {
    text += Describe();
    return;
  }
  std::wstring error;
  // An attribute's number works like its word: spu_item_test.cpp reads s[3] and gets the code
  // name, kCode being 3.
  switch (SelectAttributeKeyword(attributes, args[0], true)) {
    case kMode: text += GetStateName(); break;
    case kRunCount: text += std::to_wstring(GetRunCount(false)); break;
    case kMaxRun: text += std::to_wstring(GetRunCount(true)); break;
    case kCode: text += GetCodeName(); break;
    case kOutputCount: text += std::to_wstring(GetOutputCount()); break;
    case kOutputs: text += NameList(GetOutputCount(), args, &CShellSPU::GetOutputName, *this); break;
    case kThread: text += FlagText(HasThread()); break;
    case kDone: text += FlagText(IsDone()); break;
    case kMaster: text += FlagText(IsMaster()); break;
    case kFailed: text += FlagText(HasFailed()); break;
    case kMessage:
      GetErrorText(&error);
      text += error;
      break;
    case kInputCount: text += std::to_wstring(GetInputCount()); break;
    case kInputs: text += NameList(GetInputCount(), args, &CShellSPU::GetInputName, *this); break;
    default: break;
  }
}

// Flags read yes or no here, where the single attributes give 1 or 0, and the error message is
// added only when there is one.
std::wstring CShellSPU::Describe() const {
  std::wstring text = L"code=" + GetCodeName() + L", mode=" + GetStateName() + L", step=" +
                      std::to_wstring(GetRunCount(false)) + L", max-step=" + std::to_wstring(GetRunCount(true)) +
                      L", thread=" + YesNo(HasThread()) + L", done=" + YesNo(IsDone()) + L", master=" +
                      YesNo(IsMaster());
  std::wstring error;
  if (GetErrorText(&error)) text += L", emsg=" + error;
  return text;
}

CSPOut* CShellSPU::GetOutPort(const std::wstring_view* pPort, bool* pSpu) {
  // Without a port name the item gives no output, even if its circuit declares just one.
  CSPOut* pOutput = pPort ? GetOutputPort(FindOutput(*pPort)) : nullptr;
  // Written in both cases, so the caller need not clear the flag first.
  if (pSpu) *pSpu = pOutput != nullptr;
  return pOutput;
}

// Being stopped is not enough for a circuit with a thread: it needs EXIT first. The item tests
// expect a threadless one to be deleted with no EXIT sent.
int CShellSPU::CheckDeletion(CShell&) { return QueryState(true) == kExit ? 0 : rc::kSpuStillActive; }
