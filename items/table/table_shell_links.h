#pragma once

#include <functional>
#include <memory>
#include <string>

class CShell;
class CShellData;
class CShellTable;

// An output port as the table sees it: its value is taken for writing and
// handed on afterwards (the shell's ports implement it).
class CTablePort {
 public:
  virtual ~CTablePort() = default;
  // The value to read or write, waiting until every reader released the
  // previous one; null when the port has none.
  virtual CShellData* BeginWrite() = 0;
  // Hands the value on to the readers.
  virtual void EndWrite() = 0;
};

// What the table needs of the shell that owns it: its TABLE items and its
// output ports by name. The shell installs these at start-up; without them
// no item and no port is found.
struct STableShellLinks {
  std::function<CShellTable*(CShell* shell, const std::wstring& name)> m_findTable;
  // The port's access for one transfer: none when the shell has no such port.
  std::function<std::unique_ptr<CTablePort>(CShell* shell, const std::wstring& name)> m_findOutPort;
};

void SetTableShellLinks(STableShellLinks links);
CShellTable* FindShellTable(CShell* shell, const std::wstring& name);
std::unique_ptr<CTablePort> FindShellOutPort(CShell* shell, const std::wstring& name);
