#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CShell;
class VariableTable;

// What the attribute readers need of INSTANCE, DDECONV and IP items. Each
// item kind supplies a view of itself; the readers see nothing else.

class CInstanceView {
 public:
  virtual ~CInstanceView() = default;
  // Class names from the instance's own class up to the root of its chain.
  virtual std::vector<std::wstring> GetClassChain() const = 0;
  // The label prefix ("public_", "protected_", "private_") under which a
  // class has the method, or false when it has none.
  virtual bool FindMethod(const std::wstring& className, const std::wstring& method, std::wstring& prefix) const = 0;
  virtual VariableTable* GetMembers() const = 0;
  virtual CShell* GetOwnerShell() const = 0;
  virtual int32_t GetShareCount() const = 0;
};

class CDdeConvView {
 public:
  struct SAdvise {
    std::wstring m_strItem;
    int32_t m_nFormat = 0;  // 0 TEXT, 1 XLTABLE, 2 CSV, 3 UNICODETEXT
    bool m_bHasData = false;
    std::wstring m_strData;
  };
  virtual ~CDdeConvView() = default;
  virtual std::wstring GetService() const = 0;
  virtual std::wstring GetTopic() const = 0;
  virtual std::wstring GetFormats() const = 0;
  virtual int32_t GetAdviseCount() const = 0;
  // False when n is out of range.
  virtual bool GetAdvise(int32_t n, SAdvise& advise) const = 0;
  // The entry of the advise loop with that identity (which its updates
  // carry), or -1 once it has ended.
  virtual int32_t FindLoop(uint64_t loop) const = 0;
};

class CIpView {
 public:
  virtual ~CIpView() = default;
  virtual std::wstring GetLocalAddress() const = 0;
  virtual int32_t GetLocalPort() const = 0;
  virtual std::wstring GetRemoteAddress() const = 0;
  virtual int32_t GetRemotePort() const = 0;
  virtual int32_t GetBufferCount() const = 0;
  // Length in bytes of received buffer n (from 1); 0 when absent.
  virtual int32_t GetReceivedBuffer(int32_t n) const = 0;
  virtual bool IsConnected() const = 0;
  virtual int32_t GetLastCode() const = 0;
  virtual std::wstring GetLastError() const = 0;
};
