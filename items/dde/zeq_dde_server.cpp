#include "items/dde/zeq_dde_server.h"

bool CZeqDDEServer::Create(const std::wstring& serviceName) {
  m_strService = serviceName;
  return true;
}

CZeqDDEConv* CZeqDDEServer::FindConversation(uintptr_t) const { return nullptr; }
