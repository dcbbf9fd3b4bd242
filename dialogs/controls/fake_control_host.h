#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/controls/control_host.h"
#include "shell/items/item.h"

namespace dialogs {

// A dialog for tests of controls: variables and TABLE items in maps, the
// reports and log lines in lists. Without a shell it reads every variable
// as absent. Its shell locks the items in m_items as m_owner.
class CFakeControlHost : public IControlHost {
 public:
  struct SReport {
    uint32_t m_nCode;
    int m_nId;
    double m_dValue;
    bool operator==(const SReport&) const = default;
    friend void PrintTo(const SReport& r, std::ostream* os) {
      *os << std::hex << "0x" << r.m_nCode << std::dec << " " << r.m_nId << " " << r.m_dValue;
    }
  };

  std::map<std::wstring, std::wstring> m_variables;
  std::map<std::wstring, STableRows> m_tables;
  bool m_bHasShell = true;
  bool m_bTablesLocked = false;
  std::vector<SReport> m_reports;
  // Items a transfer finds by name (not owned), who locks them, and the
  // values handed to the shell.
  std::map<std::wstring, CItem*> m_items;
  LockOwner m_owner = static_cast<LockOwner>(0x5000);
  std::vector<shell_msg::SControlValue> m_posted;
  std::vector<std::wstring> m_log;
  std::vector<std::pair<uint32_t, std::wstring>> m_cellEdits;

  std::optional<std::wstring> GetOwnerVariable(const std::wstring& name) override {
    if (!m_bHasShell) return std::nullopt;
    const auto it = m_variables.find(name);
    return it == m_variables.end() ? std::wstring() : it->second;
  }
  void SetOwnerVariable(const std::wstring& name, const std::wstring& text) override { m_variables[name] = text; }
  int ReadTable(const std::wstring& name, STableRows& rows) override {
    if (m_bTablesLocked) return kItemLocked;
    const auto it = m_tables.find(name);
    if (it == m_tables.end()) return -1;
    rows = it->second;
    return 0;
  }
  int WriteTableTags(const std::wstring& name, const std::vector<bool>& tagged) override {
    if (m_bTablesLocked) return kItemLocked;
    const auto it = m_tables.find(name);
    if (it == m_tables.end()) return -1;
    it->second.m_tagged = tagged;
    it->second.m_tagged.resize(it->second.m_texts.size());
    return 0;
  }
  bool LogLine(const std::wstring& line) override {
    if (m_bHasShell) m_log.push_back(line);
    return m_bHasShell;
  }
  CItem* FindOwnerItem(const std::wstring& name, int type) override {
    const auto it = m_items.find(name);
    return m_bHasShell && it != m_items.end() && it->second->GetTypeCode() == type ? it->second : nullptr;
  }
  LockOwner OwnerLock() override { return m_bHasShell ? m_owner : LockOwner::kNone; }
  void PostOwnerValue(shell_msg::SControlValue value) override { m_posted.push_back(std::move(value)); }
  void OnControlNotify(uint32_t code, int windowId, double value) override {
    m_reports.push_back({code, windowId, value});
  }
  void OnCellEditNotify(uint32_t code, const std::wstring& text) override { m_cellEdits.emplace_back(code, text); }
  // No dialog's key filter notes where Return went down: each release is
  // taken for the press of the control it comes to.
  bool TakeReturnPress(int) override { return true; }
};

}  // namespace dialogs
