#include "shell/language/spu_source.h"

bool CSpuSource::Compile(std::span<const CommandWord> header, const SNamedNode* pHeader, NamedList&, CShellLog&) {
  m_nLinePosition = static_cast<int32_t>(pHeader->m_nFlags);
  m_header.assign(header.begin(), header.end());
  for (const SNamedNode* pNode = pHeader->m_pNext; pNode && !pNode->GetKey().starts_with(L'['); pNode = pNode->m_pNext)
    m_lines.emplace_back(static_cast<int32_t>(pNode->m_nFlags), std::wstring(pNode->GetKey()));
  return true;
}
