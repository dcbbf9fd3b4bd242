/*
 * Finds a wave item by name, counts itself as a reader and shares the stream, from which it opens
 * float cursors until Release.
 */
#include "spu/wave_access.h"

#include "audio/formats/sample_format.h"
#include "spu/atom_base.h"

bool CWaveAccess::Open(const AtomBase& atom, const CShellData* pName) {
  // Reopening first gives back the earlier count.
  Release();
  const std::wstring* pText = pName ? pName->GetString() : nullptr;
  if (!pText || !atom.GetOwner()) return false;
  auto* pWave = static_cast<CShellWave*>(atom.GetOwner()->GetShellItem(*pText, CShellWave::kTypeCode));
  CWaveStream* pStream = pWave ? pWave->GetStream(0) : nullptr;
  if (!pStream || !pStream->IsValid() || pStream->GetChannels() < 1) return false;
  // Counted only after all checks, so a failed Open leaves nothing to undo.
  m_pReaders = pWave->ShareReaders();
  ++*m_pReaders;
  m_pStream = pWave->ShareStream();
  return true;
}

std::unique_ptr<CWaveStreamCursor> CWaveAccess::OpenCursor(int flags) const {
  if (!m_pStream) return nullptr;
  int rc = 0;
  return m_pStream->OpenCursor(flags | kFloat, &rc, 0, 0, 0);
}

void CWaveAccess::Release() {
  // The pointer is reset after the decrement, so a second Release does not count twice.
  if (m_pReaders) --*m_pReaders;
  m_pReaders.reset();
  m_pStream.reset();
}
