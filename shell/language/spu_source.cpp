/*
 * Records an SPU section's line position from its header's flags, compiling nothing.
 */
#include "shell/language/spu_source.h"

bool CSpuSource::Compile(std::span<const CommandWord>, const SNamedNode* pHeader, NamedList&, CShellLog&) {
  m_nLinePosition = static_cast<int32_t>(pHeader->m_nFlags);
  return true;
}
