#include "library/interpreter/source_loader_hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "library/interpreter/interpreter_services.h"
#include "platform/process/end_cut.h"
#include "shell/core/master_window_requests.h"
#include "shell/core/shell_env.h"

namespace fs = std::filesystem;

namespace {

// A master window whose thread wants the environment's lock before it takes
// a request a shell waits for, as the master dialog does when a shell's end
// or a window event it serves first looks a shell up. It gives up on the
// lock as the sender gives up on it (the sender's time-out), and answers
// that the line was written.
class LockTakingWindow : public platform::WindowMessageRouter {
 public:
  explicit LockTakingWindow(platform::CriticalSection& lock) : m_lock(lock) { platform::SetWindowMessageRouter(this); }
  ~LockTakingWindow() override { platform::SetWindowMessageRouter(nullptr); }
  bool PostRequest(platform::WindowHandle, std::unique_ptr<platform::WindowRequest>) override { return true; }
  bool SendRequest(platform::WindowHandle, platform::WindowRequest& request,
                   std::chrono::milliseconds timeout) override {
    // Another thread, as the lock is one the sender's thread may hold.
    return std::async(std::launch::async, [&] {
             if (!platform::TryLockWithin(m_lock, timeout)) return false;
             if (auto* payload = platform::TypedRequest<master_window::Request>::From(request))
               if (auto* line = std::get_if<master_window::SLogLine>(payload)) line->m_bWritten = true;
             m_lock.Unlock();
             return true;
           })
        .get();
  }

 private:
  platform::CriticalSection& m_lock;
};

class SourceLoaderHooksTest : public testing::Test {
 protected:
  void SetUp() override { fs::create_directories(m_folder); }
  void TearDown() override { fs::remove_all(m_folder); }
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(m_folder / name, std::ios::binary) << text;
    return m_folder / name;
  }

  fs::path m_folder = fs::temp_directory_path() / ("zeq_loader_hooks_" + std::to_string(::getpid()));
  CInterpreterServices m_services;
  CSourceLoaderHooks m_hooks;
  CShellEnv m_env{7, &m_services, &m_hooks};
};

// A file that a killed switch to UTF-8 left kept beside a source, a file it
// includes or a library: the load or add that reads it names it in the log,
// a line it waits for, and gives it its own name. The window's thread may
// want the environment's lock meanwhile, so the files are read without it.
TEST_F(SourceLoaderHooksTest, AFileKeptBesideWhatALoadReadsIsNamedWhileTheWindowWantsTheEnvironmentsLock) {
  const std::wstring source = (m_folder / "m.zeq").wstring();
  const auto load = [&] { return m_env.LoadSourceFile(source, true); };
  struct SCase {
    const char* keptBeside;
    const char* text;
    std::function<bool()> run;
  } const cases[] = {
      {"m.zeq", "[MACRO m]\nWRITELOG m\n", load},
      {"inc.zeq", "!include 'inc.zeq'\n[MACRO m]\nWRITELOG m\n", load},
      {"lib.zeq", "[MACRO m]\nWRITELOG m\n",
       [&] { return m_env.AddSourceToLibrary(source, (m_folder / "lib.zeq").wstring(), true) != 0; }},
  };
  LockTakingWindow window(m_env.GetLock());
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.keptBeside);
    Write("inc.zeq", "[MACRO n]\nWRITELOG n\n");
    Write("m.zeq", c.text);
    const fs::path kept = Write(std::string(".") + c.keptBeside + ".utf8-kept", "as found\n");
    EXPECT_TRUE(c.run());
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(m_folder / (std::string(c.keptBeside) + ".as-found")));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
}

}  // namespace
