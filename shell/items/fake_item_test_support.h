#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/core/shell.h"
#include "shell/items/item.h"
#include "shell/items/item_kind_registry.h"
#include "shell/items/shell_item.h"

// The names and prefixes of the standard kinds, for tests below the layer
// that registers the real ones.
inline void RegisterTestItemKinds() {
  struct SName {
    int nType;
    const wchar_t* pszName;
    const wchar_t* pszPrefix;
  };
  static constexpr SName kNames[] = {
      {CShell::kTable, L"TABLE", L"T"},   {CShell::kFile, L"FILE", L"F"},         {CShell::kMenu, L"MENU", L"M"},
      {CShell::kValue, L"VALUE", L"V"},   {CShell::kSpu, L"SPU", L"S"},           {CShell::kDisplay, L"DISPLAY", L"D"},
      {CShell::kGraph, L"GRAPH", L"G"},   {CShell::kWave, L"WAVE", L"W"},         {CShell::kInstance, L"INSTANCE", L"I"},
      {CShell::kDdeConv, L"DDECONV", L"DDE"}, {CShell::kIp, L"IP", L"IP"},         {CShell::kDcom, L"DCOM", L"DCOM"},
  };
  for (const SName& name : kNames) CItemKindRegistry::Get().Register({name.nType, name.pszName, name.pszPrefix});
}

// An item of any kind that answers what the test set: a count, an echo of
// attribute arguments, an output port, a refusal to go. Its Destroy is
// recorded in the log (when one is given) and frees it only when the test
// made it with new.
class CFakeItem : public CItem {
 public:
  explicit CFakeItem(int nType, bool bOnHeap = false) : m_nType(nType), m_bOnHeap(bOnHeap) {}

  int GetTypeCode() const override { return m_nType; }
  std::wstring GetCountText() override { return m_strCount; }
  // name(arg,arg,...)
  void AppendAttribute(CShell&, const std::vector<std::wstring>& args, std::wstring& text) override {
    text += m_strName + L"(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? L"," : L"") + args[i];
    text += L")";
  }
  CSPOut* GetOutPort(const std::wstring_view* pPort, bool* pSpu) override {
    if (m_strPort.empty()) return m_pPort;
    if (!pPort || *pPort != m_strPort) return nullptr;
    if (pSpu) *pSpu = true;
    return m_pPort;
  }
  int CheckDeletion(CShell&) override { return m_nRefusal; }
  void Destroy(CShell&) override {
    if (m_pLog) m_pLog->push_back(this);
    if (m_bOnHeap) delete this;
  }
  const CItem* GetMessageSender() override { return m_pReportsFor ? m_pReportsFor : this; }
  bool OnPortMessage(CSPIn*, uint32_t&, uintptr_t) override { return m_bOwnsInputs; }

  std::wstring m_strName;           // the attribute echo's name
  std::wstring m_strCount = L"0";
  CSPOut* m_pPort = nullptr;        // any port name, or only m_strPort (a circuit's port)
  std::wstring m_strPort;
  int m_nRefusal = 0;
  CItem* m_pReportsFor = nullptr;
  bool m_bOwnsInputs = false;       // claims every port message
  std::vector<CItem*>* m_pLog = nullptr;

 private:
  int m_nType;
  bool m_bOnHeap;
};

// A shared item of any kind: its shell's reference goes back on Destroy.
class CFakeSharedItem : public CItem, public CShellItem {
 public:
  CFakeSharedItem(CShell* pShell, int nType) : CShellItem(pShell), m_nType(nType) {}
  int GetTypeCode() const override { return m_nType; }
  void Destroy(CShell& shell) override { ReleaseFrom(shell); }

 private:
  int m_nType;
};
