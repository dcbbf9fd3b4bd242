#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/controls/control_host.h"
#include "dialogs/controls/table_rows.h"
#include "items/table/shell_table.h"

namespace dialogs {

// A dialog for tests of controls: variables and TABLE items in maps, the
// reports and log lines in lists. Without a shell it reads every variable
// as absent. Its shell locks the TABLE items in m_shellTables as m_owner.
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
  std::map<std::wstring, std::unique_ptr<CShellTable>> m_shellTables;
  LockOwner m_owner = static_cast<LockOwner>(1);
  std::vector<std::wstring> m_log;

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
  int UseTables(const std::wstring& name, const std::wstring& secondName, const TableUse& use) override {
    if (!m_bHasShell) return kNoOwningShell;
    auto find = [this](const std::wstring& n) -> CShellTable* {
      const auto it = m_shellTables.find(n);
      return it == m_shellTables.end() ? nullptr : it->second.get();
    };
    return UseLockedTables(find(name), find(secondName), m_owner, use);
  }
  bool LogLine(const std::wstring& line) override {
    if (m_bHasShell) m_log.push_back(line);
    return m_bHasShell;
  }
  void OnControlNotify(uint32_t code, int windowId, double value) override {
    m_reports.push_back({code, windowId, value});
  }
};

}  // namespace dialogs
