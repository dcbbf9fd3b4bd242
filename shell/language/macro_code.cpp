/*
 * Holds the statements and labels of a compiled section and answers lookups in them. The compiler
 * fills it through AddStatement and AddLabel, then calls ResolveJumps once, when the closing
 * statement is in place. A label is tied to the statement count at the moment it is added, so the
 * order of these calls decides where it points.
 */
#include "shell/language/macro_code.h"

#include <algorithm>

#include "shell/core/key_compare.h"

namespace {

// The position plus 1 is the access number: 1 public, 2 protected, 3 private.
constexpr const wchar_t* kMacroAccessPrefixes[] = {L"public_", L"protected_", L"private_"};

std::wstring UpperCase(std::wstring_view text) {
  std::wstring result(text);
  for (wchar_t& c : result)
    if (c >= L'a' && c <= L'z') c = wchar_t(c - 32);
  return result;
}

}  // namespace

CMacroCode::CMacroCode(int nKind, CMacroCode* pParent) : m_nKind(nKind), m_pParent(pParent) {
  if (m_pParent) m_pParent->ChangeUseCount(1);
}

CMacroCode::~CMacroCode() {
  if (m_pParent) m_pParent->ChangeUseCount(-1);
}

int32_t CMacroCode::FindLabel(std::wstring_view name) const {
  const SNamedNode* pNode = name.empty() ? nullptr : m_labels.FindKey(name);
  return pNode ? static_cast<int32_t>(pNode->m_nFlags & 0xFFFF) : -1;
}

int32_t CMacroCode::FindMember(std::wstring_view name, int& nAccess) const {
  const SNamedNode* pNode = name.empty() ? nullptr : m_members.FindKey(name);
  if (!pNode) return -1;
  nAccess = static_cast<int>((pNode->m_nFlags >> 16) & 0xF);
  return static_cast<int32_t>(pNode->m_nFlags & 0xFFFF);
}

std::vector<CMacroCode::SLabel> CMacroCode::GetLabels() const {
  // The value pointer is no address: AddLabel stores the line number itself in it, so it must not
  // be followed.
  const auto lineOf = [](const SNamedNode* pNode) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(pNode->m_pValue));
  };
  // A label that made a member is listed once, as the member.
  const auto isMemberLabel = [this](const SNamedNode* pLabel) {
    for (int nAccess = 1; nAccess <= 3; ++nAccess) {
      const std::wstring_view prefix = kMacroAccessPrefixes[nAccess - 1];
      const std::wstring_view key = pLabel->GetKey();
      if (key.size() <= prefix.size() || CompareNoCase(key.data(), prefix.data(), prefix.size()) != 0) continue;
      const SNamedNode* pMember = m_members.FindKey(key.substr(prefix.size()));
      // Index and access must both agree. If public_x and private_x both exist, only the first one
      // made the member x, and the other is still listed under its whole name.
      return pMember && pMember->m_nFlags == (pLabel->m_nFlags | static_cast<uint32_t>(nAccess) << 16);
    }
    return false;
  };
  std::vector<SLabel> labels;
  for (int32_t i = 0; const SNamedNode* pNode = m_labels.GetSortedAt(i); ++i)
    if (!isMemberLabel(pNode)) labels.push_back({std::wstring(pNode->GetKey()), 0, lineOf(pNode)});
  for (int32_t i = 0; const SNamedNode* pNode = m_members.GetSortedAt(i); ++i)
    labels.push_back({std::wstring(pNode->GetKey()), static_cast<int>(pNode->m_nFlags >> 16 & 0xF), lineOf(pNode)});
  return labels;
}

bool CMacroCode::AddStatement(const std::wstring* pText, uint32_t nType, int32_t nArgument, int32_t nLine,
                              std::wstring& message) {
  message = L"line " + std::to_wstring(nLine + 1) + L": ";
  MacroStatement statement;
  statement.m_nType = nType;
  statement.m_nArgument = nArgument;
  statement.m_nLine = nLine;
  if (pText && !ParseCommandLine(statement, *pText, message)) return false;
  // The mask takes off extra bits such as the loop-head mark before the kinds are compared.
  if ((nType & kStatementTypeMask) != kStatementPlain && statement.m_bHasTarget) {
    message += L"control commands can not be used in an assignment";
    return false;
  }
  m_statements.push_back(std::move(statement));
  return true;
}

bool CMacroCode::AddLabel(std::wstring_view name, int32_t nLine) {
  std::wstring key = UpperCase(name);
  if (key.empty() || m_labels.FindKey(key)) return false;
  // The index is that of the next statement to be added. PUBLIC_RUN ahead of statement 5 also
  // makes the member RUN with the flags 5 | 1 << 16 = 65541.
  uint32_t nIndex = static_cast<uint32_t>(m_statements.size());
  m_labels.Add(key.c_str(), reinterpret_cast<void*>(static_cast<intptr_t>(nLine)), nIndex);
  for (uint32_t nAccess = 1; nAccess <= 3; ++nAccess) {
    std::wstring_view prefix = kMacroAccessPrefixes[nAccess - 1];
    if (key.size() > prefix.size() && CompareNoCase(key.data(), prefix.data(), prefix.size()) == 0) {
      std::wstring member = key.substr(prefix.size());
      // The first label to claim a member name keeps it; a later one is still added as a plain
      // label.
      if (!m_members.FindKey(member))
        m_members.Add(member.c_str(), reinterpret_cast<void*>(static_cast<intptr_t>(nLine)), nIndex | (nAccess << 16));
    }
  }
  return true;
}

void CMacroCode::ResolveJumps(const std::vector<int32_t>& labelIndexes) {
  const int32_t nCount = GetStatementCount();
  auto placed = [&](int32_t nLabel) {
    bool bKnown = nLabel >= 0 && static_cast<size_t>(nLabel) < labelIndexes.size() && labelIndexes[nLabel] >= 0;
    // A label that was never placed leads to the last statement, which the compiler makes an exit.
    return bKnown ? labelIndexes[nLabel] : nCount - 1;
  };
  auto isJump = [&](int32_t nIndex) { return nIndex < nCount && m_statements[nIndex].GetType() == kStatementJump; };
  std::vector<int32_t> targets(m_statements.size(), -1);
  for (int32_t i = 0; i < nCount; ++i) {
    uint32_t nType = m_statements[i].GetType();
    // The range test relies on the jump kinds having neighbouring values.
    if (nType >= kStatementJump && nType <= kStatementJumpIfFalse) targets[i] = placed(m_statements[i].m_nArgument);
  }
  // Follow chains of plain jumps; a jump reached a second time ends the
  // chain (an empty endless loop keeps its target).
  std::vector<int32_t> seen;
  for (int32_t i = 0; i < nCount; ++i) {
    if (targets[i] < 0) continue;
    int32_t nTarget = targets[i];
    seen.assign(1, i);
    // If statement 2 jumps to 7 and 7 is a plain jump to 10, statement 2 gets 10. The walk reads
    // targets, not the statements, so arguments already rewritten do not disturb it.
    while (isJump(nTarget) && std::find(seen.begin(), seen.end(), nTarget) == seen.end()) {
      seen.push_back(nTarget);
      nTarget = targets[nTarget];
    }
    m_statements[i].m_nArgument = nTarget;
  }
}
