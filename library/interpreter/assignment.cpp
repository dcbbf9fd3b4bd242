#include <vector>

#include "library/eval/fed_port_note.h"
#include "library/eval/port_value_reader.h"
#include "items/table/shell_table.h"
#include "items/value/shell_value.h"
#include "library/interpreter/interpreter.h"
#include "shell/core/item_name.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_kind_registry.h"
#include "shell/items/numeric_temp.h"
#include "shell/language/macro_markers.h"

namespace {

// An item named by the value that can be a source (a TABLE, VALUE or WAVE
// item, a numeric temporary).
SItemNode* FindSourceItem(CShell& shell, const std::wstring& value) {
  SItemNode* pNode = value.empty() ? nullptr : shell.FindItemNode(value);
  if (!pNode) return nullptr;
  const SItemKind* pKind = CItemKindRegistry::Get().Find(static_cast<int>(pNode->m_nFlags & CShell::kTypeMask));
  return pKind && pKind->Has(SItemKind::kSource) ? pNode : nullptr;
}

// A source that is read as numbers first (a WAVE item's samples) reaches its
// target as a numeric temporary, which every kind takes; none when the
// numbers cannot be read.
SItemNode* ReadSource(CShell& shell, SItemNode* pSource, const SItemNode* pTarget) {
  CNumMatrix matrix;
  if (!pSource || pSource == pTarget || !pSource->m_pValue->ReadSourceMatrix(matrix)) return pSource;
  std::wstring name;
  return matrix.IsValid() && shell.AddNumericTemp(name, std::move(matrix)) ? shell.FindItemNode(name) : nullptr;
}

int32_t AssignToItem(CShell& shell, SItemNode* pTarget, SItemNode* pSource, const std::wstring& value) {
  if (pSource == pTarget) return rc::kAssignedToItself;
  return pTarget->m_pValue->AssignWhole(shell, *pTarget, ReadSource(shell, pSource, pTarget), value);
}

// Neither an item nor an item's elements.
bool IsVariableTarget(CShell& shell, const std::wstring& target) {
  size_t nEnd = FindNameEnd(target);
  if (nEnd < target.size()) return target[nEnd] != kMarkerOpenBracket;
  return !shell.FindItemNode(target);
}

// A source port, found (ReadSourcePort): apart, so that a value that names
// no port (most assignments' text) makes no room for a matrix and a name;
// `pFeeds` is set where the port feeds an input.
[[gnu::noinline]] SItemNode* ReadFoundPort(CShell& shell, CSPOut& port, const std::wstring& value, bool* pFeeds) {
  if (port.GetInputCount(false) != 0) {
    TellPortFeedsAnInput(shell, value, L"an assignment");
    if (pFeeds) *pFeeds = true;
    return nullptr;
  }
  CNumMatrix matrix;
  if (!ReadPortValue(port, [&matrix](const CShellData& data) { return matrix.AssignFromValue(&data, -1, -1); }))
    return nullptr;
  std::wstring name;
  return shell.AddNumericTemp(name, std::move(matrix)) ? shell.FindItemNode(name) : nullptr;
}

// An output port named by the value that no input reads is a source as well:
// its numbers arrive as a numeric temporary. A variable takes only an SPU's
// port; none when there is no such port or it holds no numbers. One that
// feeds an input is taken as text, which the log tells once.
SItemNode* ReadSourcePort(CShell& shell, const std::wstring& value, const std::wstring& target) {
  bool bSpu = false;
  CSPOut* pPort = value.empty() ? nullptr : shell.FindOutPort(value, &bSpu, nullptr);
  if (!pPort || (!bSpu && IsVariableTarget(shell, target))) return nullptr;
  return ReadFoundPort(shell, *pPort, value, nullptr);
}

// A TABLE takes a VALUE item, an output port, as a table made from the
// port's data, as it takes a port named alone; one that feeds an input
// gives its name as text, and one without numbers changes nothing.
[[gnu::noinline]] SItemNode* TableSourceOfItem(CShell& shell, SItemNode* pSource, const SItemNode* pTarget,
                                                const std::wstring& value) {
  if (!ItemAs<CShellValue>(pSource) || !ItemAs<CShellTable>(pTarget)) return pSource;
  bool bSpu = false;
  CSPOut* pPort = shell.FindOutPort(value, &bSpu, nullptr);
  if (!pPort) return pSource;
  bool bFeeds = false;
  SItemNode* pRead = ReadFoundPort(shell, *pPort, value, &bFeeds);
  return pRead || bFeeds ? pRead : pSource;
}

// What an item target takes from the source: only an item can differ
// (above); a text, most assignments' value, is told inline.
SItemNode* TableSource(CShell& shell, SItemNode* pSource, const SItemNode* pTarget, const std::wstring& value) {
  return pSource ? TableSourceOfItem(shell, pSource, pTarget, value) : nullptr;
}

}  // namespace

void Assign(CShell& shell, const std::wstring& target, std::wstring& value) {
  if (double dScalar = 0.0; shell.TakeScalarResult(dScalar)) {
    if (IsVariableTarget(shell, target)) {
      shell.SetVariableNumber(target, dScalar);
      return;
    }
    // An item takes the number as the numeric temporary EVAL would have made.
    (void)shell.AddNumericTemp(value, CNumMatrix(dScalar));  // a 1 x 1 matrix is never refused as empty
  }
  SItemNode* pSource = FindSourceItem(shell, value);
  if (!pSource) pSource = ReadSourcePort(shell, value, target);
  size_t nEnd = FindNameEnd(target);
  int32_t nCode = 0;
  if (nEnd < target.size() && target[nEnd] == kMarkerOpenBracket) {
    std::vector<std::wstring> args;
    SItemNode* pTarget = shell.FindItemNode(std::wstring_view(target).substr(0, nEnd));
    if (!pTarget || shell.ParseBracketArgs(target, nEnd, args) == std::wstring::npos) return;
    pSource = TableSource(shell, pSource, pTarget, value);
    bool bWhole = (args.empty() || args[0] == L"*") && (args.size() <= 1 || args[1] == L"*");
    // An item's own value cannot be read while it is being written.
    nCode = bWhole ? AssignToItem(shell, pTarget, pSource, value)
                   : pTarget->m_pValue->AssignElements(
                         shell, *pTarget, args, pSource == pTarget ? nullptr : ReadSource(shell, pSource, pTarget), value);
  } else if (SItemNode* pTarget = nEnd == target.size() ? shell.FindItemNode(target) : nullptr) {
    nCode = AssignToItem(shell, pTarget, TableSource(shell, pSource, pTarget, value), value);
  } else {
    // A variable, a member ("item.member") or a name holding "_" or ":".
    if (ItemAs<CNumericTemp>(pSource)) {
      nCode = shell.NumericTempToText(pSource, value);
    } else if (pSource) {
      shell.SetItemFlags(pSource, pSource->m_nFlags & ~CShell::kResultFlag);
    }
    // A matrix refused as a table leaves the variable as it was.
    if (nCode == 0) shell.TakeVariable(target, value);
  }
  if (nCode != 0) SetReturnCode(shell, nCode);
}
