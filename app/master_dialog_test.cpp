#include "app/master_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/messages/message_box.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"

namespace {

struct Posted {
  uint32_t message;
  uintptr_t wParam;
};

// A master shell that records what the window posts to it.
class RecordingShell : public CShell {
 public:
  explicit RecordingShell(std::vector<Posted>* posted) : m_pPosted(posted) {}
  bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t, CShell*) override {
    m_pPosted->push_back({message, wParam});
    return true;
  }
  void End() { m_bEnded = true; }

 private:
  std::vector<Posted>* m_pPosted;
};

class MasterDialogTest : public ::testing::Test {
 protected:
  MasterDialogTest() : dialog(L"") {
    auto env = std::make_unique<CShellEnv>(dialog.GetHandle());
    auto shell = std::make_unique<RecordingShell>(&posted);
    master = shell.get();
    env->SetGlobalVariable(L"MASTER", env->RegisterShell(std::move(shell)));
    dialog.SetEnvironment(std::move(env));
    dialog.SetStarted(true);
  }

  void Log(const std::wstring& line) {
    dialog.OnMessage(MasterDialog::kLogLine, 0, reinterpret_cast<intptr_t>(new std::wstring(line)));
  }
  void Control(uintptr_t command, intptr_t lParam = 0) {
    dialog.OnMessage(MasterDialog::kControl, command, lParam);
  }
  void AddPopup(std::vector<std::wstring> texts) {
    Control(MasterDialog::kAddPopup, reinterpret_cast<intptr_t>(new std::vector<std::wstring>(std::move(texts))));
  }

  MasterDialog dialog;
  RecordingShell* master = nullptr;
  std::vector<Posted> posted;
};

TEST_F(MasterDialogTest, LogKeepsLast500LinesWhileTheLogFileKeepsAll) {
  std::string path = testing::TempDir() + "zeq_master_log.txt";
  Control(MasterDialog::kLogFile, reinterpret_cast<intptr_t>(new std::wstring(path.begin(), path.end())));
  for (int i = 0; i < 501; ++i) Log(L"line " + std::to_wstring(i));
  Control(MasterDialog::kLogFile, 0);  // closes the file

  auto lines = dialog.GetLogLines();
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines.front(), L"line 1");
  EXPECT_EQ(lines.back(), L"line 500");
  std::ifstream file(path);
  int count = 0;
  for (std::string line; std::getline(file, line);) ++count;
  EXPECT_EQ(count, 501);
  std::remove(path.c_str());
}

TEST_F(MasterDialogTest, ClearRequestWithoutTextEmptiesTheLog) {
  Log(L"a");
  Log(L"b");
  dialog.OnMessage(MasterDialog::kLogLine, 1, 0);
  EXPECT_TRUE(dialog.GetLogLines().empty());
}

TEST_F(MasterDialogTest, MenuIdsSkipSeparatorsAndPostPopupAndItem) {
  AddPopup({L"File", L"Open", L"Save", L"Quit"});
  AddPopup({L"Edit", L"*", L"Copy", L"Paste"});
  Control(MasterDialog::kBuildMenuBar);
  ASSERT_TRUE(dialog.HasMenuBar());

  dialog.OnMessage(platform::WM_COMMAND, 1104, 0);  // Edit > Paste
  dialog.OnMessage(platform::WM_COMMAND, 1101, 0);  // File > Save
  dialog.OnMessage(platform::WM_COMMAND, 1105, 0);  // no such item
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].message, CShell::kPopup);
  EXPECT_EQ(posted[0].wParam, 101u);
  EXPECT_EQ(posted[1].wParam, 1u);
}

TEST_F(MasterDialogTest, PopupDefinitionsAreDroppedWhenTitleOnlyOrMenuAttached) {
  AddPopup({L"Lonely"});
  Control(MasterDialog::kBuildMenuBar);
  EXPECT_FALSE(dialog.HasMenuBar());  // nothing was defined

  AddPopup({L"File", L"Open"});
  Control(MasterDialog::kBuildMenuBar);
  AddPopup({L"Late", L"Item"});  // dropped: a menu bar is attached
  dialog.OnMessage(platform::WM_COMMAND, 1101, 0);
  EXPECT_TRUE(posted.empty());

  Control(MasterDialog::kRemoveMenuBar);
  EXPECT_FALSE(dialog.HasMenuBar());
  dialog.OnMessage(platform::WM_COMMAND, 1100, 0);
  EXPECT_TRUE(posted.empty());  // no menu bar, no command
}

TEST_F(MasterDialogTest, SystemCommandsAreRelayedNotCarriedOut) {
  dialog.OnMessage(platform::WM_SYSCOMMAND, platform::SC_MINIMIZE, 0);
  dialog.OnMessage(platform::WM_SYSCOMMAND, platform::SC_CLOSE | 2, 0);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].message, CShell::kMinimize);
  EXPECT_EQ(posted[1].message, CShell::kClose);
  EXPECT_FALSE(dialog.IsEnded());
}

TEST_F(MasterDialogTest, CloseBoxBeforeTheMasterShellStartedEndsTheProgram) {
  dialog.SetStarted(false);
  dialog.OnMessage(platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
  EXPECT_TRUE(dialog.IsEnded());
  EXPECT_EQ(dialog.GetResult(), 1);
}

TEST_F(MasterDialogTest, ClosesOnlyWhenNoShellIsLeft) {
  dialog.OnMessage(platform::WM_CLOSE, 0, 0);
  EXPECT_FALSE(dialog.IsEnded());
  master->End();
  dialog.OnMessage(platform::WM_CLOSE, 0, 0);
  EXPECT_TRUE(dialog.IsEnded());
  EXPECT_EQ(dialog.GetResult(), 1);
  EXPECT_EQ(dialog.GetEnvironment(), nullptr);
}

TEST_F(MasterDialogTest, DroppedFilesGoToTheMasterShell) {
  dialog.OnMessage(platform::WM_DROPFILES, 0,
                   reinterpret_cast<intptr_t>(new std::vector<std::wstring>{L"/tmp/a.wav"}));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, CShell::kDroppedFiles);
}

TEST(MasterCommand, DoubleQuotesBecomeApostrophes) {
  EXPECT_EQ(MasterDialog::BuildMasterCommand(L"\"my file.mac\" run \"a b\""),
            L"MASTERSHELL 'my file.mac' run 'a b'");
  EXPECT_EQ(MasterDialog::BuildMasterCommand(L""), L"MASTERSHELL ");
}

TEST(MasterStartUp, MissingLibraryEndsWithStartupFailed) {
  std::vector<std::wstring> logged;
  platform::SetMessageBoxLogSink([&](const std::wstring& line) { logged.push_back(line); });
  MasterDialog dialog(L"");
  EXPECT_FALSE(dialog.OnInitDialog());
  platform::SetMessageBoxLogSink(nullptr);
  EXPECT_EQ(dialog.GetResult(), 2);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(L"Startup failed! Program terminated."), std::wstring::npos);
  std::wstring value;
  ASSERT_TRUE(dialog.GetEnvironment()->GetGlobalVariable(L"BUILD", &value));
  EXPECT_EQ(value, L"Unicode");
  ASSERT_TRUE(dialog.GetEnvironment()->GetGlobalVariable(L"OSVER", &value));
  EXPECT_EQ(value, L"0600");
}

}  // namespace
