/*
 * Builds, links and ends the records of running macro code. Each push makes a new frame that
 * points back at its caller, and Pop walks that link down again, so a caller must outlive the
 * frames above it. Constructor and destructor pair the section's use count and the instance's
 * reference, and CSectionHold adds a count of its own that can outlast the frame.
 */
#include "library/interpreter/frame.h"

#include "shell/items/shell_instance.h"
#include "shell/language/macro_code.h"

CFrame::CFrame(CMacroCode* pSection, CFrame* pCaller, VariableTable* pSharedLocals)
    : m_pSection(pSection), m_pCaller(pCaller), m_bSharedLocals(pCaller && pSharedLocals) {
  // Sharing needs both a caller and a table; if either is missing the frame gets its own, so
  // m_pLocals is set in both cases.
  if (!m_bSharedLocals) m_pOwnLocals = std::make_unique<VariableTable>(VariableTable::kPrivate);
  m_pLocals = m_bSharedLocals ? pSharedLocals : m_pOwnLocals.get();
  if (m_pSection) m_pSection->ChangeUseCount(1);
}

CFrame::CFrame(CMacroCode* pSection, CShellInstance* pInstance, CFrame* pCaller)
    : CFrame(pSection, pCaller, static_cast<VariableTable*>(nullptr)) {
  // The frame holds a reference, so that deleting the item while one of
  // its methods runs leaves the object alive until the frame ends.
  m_pInstance = pInstance;
  if (m_pInstance) m_pInstance->AddRef();
}

CFrame::~CFrame() {
  if (m_pInstance) m_pInstance->Release();
  if (m_pSection) m_pSection->ChangeUseCount(-1);
}

void CFrame::ForgetInstance() {
  if (m_pInstance) m_pInstance->Release();
  m_pInstance = nullptr;
}

std::unique_ptr<CFrame> CFrame::CreateRoot(CMacroCode* pSection) {
  return std::make_unique<CFrame>(pSection, static_cast<CFrame*>(nullptr), static_cast<VariableTable*>(nullptr));
}

std::unique_ptr<CFrame> CFrame::PushMacro(CMacroCode* pSection, bool bShareLocals) {
  return std::make_unique<CFrame>(pSection, this, bShareLocals ? m_pLocals : static_cast<VariableTable*>(nullptr));
}

std::unique_ptr<CFrame> CFrame::PushAtLabel(std::wstring_view label, bool bShareLocals) {
  auto pFrame = PushMacro(m_pSection, bShareLocals);
  // On a missing label the unique_ptr destroys the new frame, which also takes its use count back.
  if (!pFrame->JumpToLabel(label)) return nullptr;
  return pFrame;
}

CFrame* CFrame::Pop() {
  // Read before the delete, which ends this object. The frame must be on the heap and no longer
  // owned by a unique_ptr.
  CFrame* pCaller = m_pCaller;
  delete this;
  return pCaller;
}

bool CFrame::SetIndex(int32_t nIndex) {
  // A refused index leaves m_nIndex alone, so after a failed jump the frame goes on with the
  // statement it would have run anyway.
  if (nIndex < 0) return false;
  m_nIndex = nIndex;
  return true;
}

bool CFrame::JumpToLabel(std::wstring_view label) {
  int32_t nIndex = m_pSection ? m_pSection->FindLabel(label) : -1;
  return SetIndex(nIndex);
}

void CFrame::SetInlineCommand(const std::wstring& text, uint32_t nFlags) {
  m_inline = MacroStatement();
  m_bInline = false;
  if (text.empty()) return;
  m_inline.m_nType = nFlags;
  m_inline.m_words.emplace_back(MacroWord::kText, text);
  m_strInline = text;
  m_bInline = true;
}

bool CFrame::ParseInline(std::wstring&& text, std::wstring& error) {
  m_inline = MacroStatement();
  m_bInline = false;
  if (text.empty()) return false;
  m_bInline = ParseCommandLine(m_inline, text, error);
  m_strInline.swap(text);  // the caller frees the last one's, as it would its own
  return m_bInline;
}

CSectionHold::CSectionHold(const CFrame* pFrame) : m_pSection(pFrame ? pFrame->GetSection() : nullptr) {
  if (m_pSection) m_pSection->ChangeUseCount(1);
}

CSectionHold::~CSectionHold() {
  if (m_pSection) m_pSection->ChangeUseCount(-1);
}
