#pragma once

#include "items/table/shell_table.h"
#include "shell/values/signal_address.h"

// A directory TABLE item as the segment names of signal addresses.
class CTableSegmentDirectory : public CSegmentDirectory {
 public:
  explicit CTableSegmentDirectory(const CShellTable* table) : m_pTable(table) {}
  bool GetDirectoryRange(std::wstring_view name, int32_t& begin, int32_t& end) const override {
    return m_pTable && m_pTable->GetDirectoryRange(std::wstring(name), begin, end);
  }

 private:
  const CShellTable* m_pTable;
};
