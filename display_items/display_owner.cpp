/*
 * Adapts a CShell to IDisplayOwner by forwarding messages, dropped files and log lines to it. The
 * adapter holds only a reference, so the shell must outlive it.
 */
#include "display_items/display_owner.h"

#include "platform/memory/out_of_memory.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"

namespace {

class CShellOwner final : public IDisplayOwner {
 public:
  explicit CShellOwner(CShell& shell) : m_shell(shell) {}
  void Post(const void* pSender, uint32_t code, uintptr_t param) override { m_shell.PostMessage(pSender, code, param); }
  void Post(const void* pSender, uint32_t code, shell_msg::Payload payload) override {
    m_shell.PostMessage(pSender, code, std::move(payload));
  }
  void PostDroppedFiles(const std::vector<std::wstring>& paths, const CItem* pSender) override {
    m_shell.PostDroppedFiles(paths, pSender);
  }
  void PostLogLine(std::wstring line) override {
    CShellEnv* pEnv = m_shell.GetEnvironment();
    // Without an environment there is no log to write to, so the line is dropped.
    if (!pEnv) return;
    try {
      (void)pEnv->GetLog().PostLine(std::move(line));
    } catch (...) {
      // An out-of-memory failure ends here, at the cost of the log line; other exceptions go on to
      // the caller.
      if (!platform::IsOutOfMemory()) throw;  // noted for the run's status
    }
  }

 private:
  CShell& m_shell;
};

}  // namespace

std::unique_ptr<IDisplayOwner> MakeShellOwner(CShell& shell) { return std::make_unique<CShellOwner>(shell); }
