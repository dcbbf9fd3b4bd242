#include "spu/wave_access.h"

#include "audio/formats/sample_format.h"
#include "spu/atom_base.h"

bool CWaveAccess::Open(const AtomBase& atom, const CShellData* pName) {
  Release();
  const std::wstring* pText = pName ? pName->GetString() : nullptr;
  if (!pText || !atom.GetOwner()) return false;
  auto* pWave = static_cast<CShellWave*>(atom.GetOwner()->GetShellItem(*pText, CShellWave::kTypeCode));
  CWaveStream* pStream = pWave ? pWave->GetStream(0) : nullptr;
  if (!pStream || !pStream->IsValid() || pStream->GetChannels() < 1) return false;
  m_pItem = pWave;
  m_pItem->AddReader();
  m_pStream = pStream;
  return true;
}

std::unique_ptr<CWaveStreamCursor> CWaveAccess::OpenCursor(int flags) const {
  if (!m_pStream) return nullptr;
  int rc = 0;
  return m_pStream->OpenCursor(flags | kFloat, &rc, 0, 0, 0);
}

void CWaveAccess::Release() {
  if (m_pItem) m_pItem->RemoveReader();
  m_pItem = nullptr;
  m_pStream = nullptr;
}
