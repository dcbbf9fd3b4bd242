#pragma once

#include <cstdint>
#include <string>

class CZeqDDEConv;

// The process's DDE server, named after the executable. Its transport and
// conversations come with the DDE layer; until then it knows no conversation.
class CZeqDDEServer {
 public:
  bool Create(const std::wstring& serviceName);
  const std::wstring& GetServiceName() const { return m_strService; }
  CZeqDDEConv* FindConversation(uintptr_t handle) const;
  const std::wstring& GetLastStatus() const { return m_strLastStatus; }

 private:
  std::wstring m_strService;
  std::wstring m_strLastStatus;
};
