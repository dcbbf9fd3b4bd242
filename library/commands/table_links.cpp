#include "library/commands/table_links.h"

#include <memory>
#include <optional>

#include "items/table/shell_table.h"
#include "items/table/table_shell_links.h"
#include "shell/core/shell.h"
#include "shell/values/port_access.h"

namespace {

// An output port of the shell as a COPY takes it: held for writing in
// whichever mode the port runs, and handed on to its readers after.
class CShellTablePort final : public CTablePort {
 public:
  explicit CShellTablePort(CSPOut& port) : m_port(port) {}
  CShellData* BeginWrite() override { return m_access.emplace(m_port).Value(); }
  void EndWrite() override {
    if (m_access) m_access->Changed();
    m_access.reset();
  }

 private:
  CSPOut& m_port;
  std::optional<PortAccess> m_access;
};

}  // namespace

void LinkTablesToShells() {
  STableShellLinks links;
  links.m_findTable = [](CShell* pShell, const std::wstring& name) {
    return pShell ? pShell->FindItemOf<CShellTable>(name) : nullptr;
  };
  links.m_findOutPort = [](CShell* pShell, const std::wstring& name) -> std::unique_ptr<CTablePort> {
    CSPOut* pPort = pShell ? pShell->FindOutPortByName(name, nullptr) : nullptr;
    if (!pPort) return nullptr;
    return std::make_unique<CShellTablePort>(*pPort);
  };
  SetTableShellLinks(std::move(links));
}
