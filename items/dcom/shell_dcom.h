#pragma once

#include <string>
#include <vector>

#include "platform/automation/automation_object.h"
#include "shell/items/item.h"
#include "shell/items/shell_item.h"

// A DCOM item: an automation object on the session bus whose symbols the
// macro sets and gets and whose methods it calls by name.
class CShellDCOM : public CItem, public CShellItem {
 public:
  static constexpr int kTypeCode = 13;

  explicit CShellDCOM(CShell* shell);
  // False with a text when the object cannot be reached.
  bool Create(const std::wstring& identifier, std::wstring& error) { return m_object.Create(identifier, error); }

  bool SetSymbol(const std::wstring& name, const platform::AutomationValue& value) {
    return m_object.SetSymbol(name, value);
  }
  platform::AutomationValue GetSymbol(const std::wstring& name) { return m_object.GetSymbol(name); }
  bool InvokeWithStrings(const std::wstring& method, const std::vector<std::wstring>& arguments) {
    return m_object.InvokeWithStrings(method, arguments);
  }
  // Why the last call failed.
  const std::wstring& GetFailure() const { return m_object.GetFailure(); }

  // CItem
  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void Destroy(CShell& shell) override { ReleaseFrom(shell); }
  void Describe(std::wstring& text) override;

 private:
  platform::AutomationObject m_object;
};
