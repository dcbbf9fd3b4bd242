#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "items/file/file_table_access.h"

class CShell;
class CShellTable;

// Whether the row's text, kept as a line that lineCarries accepts (none:
// any line), reads back to the same cells; when not, one line in the log
// names the statement, the row and the first field that would change.
bool CheckTableRowCarried(CShell& shell, std::wstring_view statement, const CShellTable& table, int row,
                          const std::function<bool(std::wstring_view)>& lineCarries);

// What FILE item commands reach through the executing shell: its TABLE
// items as line tables, its numeric items as matrices, and the
// environment's encoded copy.
class CShellFileCommandItems : public CFileCommandItems {
 public:
  explicit CShellFileCommandItems(CShell& shell);
  ~CShellFileCommandItems() override;

  CFileTableAccess* FindTable(const std::wstring& name) override;
  bool ItemExists(const std::wstring& name) override;
  int GetItemMatrix(const std::wstring& name, CNumMatrix& matrix) override;
  int PutItemMatrix(const std::wstring& name, CNumMatrix& matrix) override;
  std::wstring FirstCellWithoutNumber(const std::wstring& name) override;
  bool CopyFileEncoded(const std::wstring& source, const std::wstring& target, const std::wstring& password,
                       bool decode) override;

 private:
  CShell& m_shell;
  std::unique_ptr<CFileTableAccess> m_pTable;
};
