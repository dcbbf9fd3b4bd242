#include "app/gui_desktop_access.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/window.h"

namespace {

// A shell thread reads the master window's state through a typed request;
// with the GUI thread taking no work it gets "no window" answers in time.
TEST(GuiDesktopAccess, ShellThreadReadsTheMasterWindowOrGivesUp) {
  platform::InitWindowMessages();
  MasterDialog dialog(L"");
  dialog.ChangeWindow([](QWidget& window) {
    window.setGeometry(10, 20, 300, 200);
    window.setWindowTitle(QStringLiteral("Analysis"));
    window.show();
  });
  CGuiDesktopAccess desktop(dialog);
  CWindowStateAccess* pWindow = desktop.GetMasterWindowState();

  std::atomic<bool> bDone{false};
  std::wstring title;
  SWindowPlacement placement;
  bool bVisible = false;
  std::thread shell([&] {
    title = pWindow->GetText();
    placement = pWindow->GetPlacement();
    bVisible = pWindow->IsVisible();
    bDone = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!bDone && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  shell.join();
  EXPECT_EQ(title, L"Analysis");
  EXPECT_TRUE(bVisible);
  EXPECT_EQ(placement.m_nLeft, 10);
  EXPECT_EQ(placement.m_nBottom, 220);

  std::thread blocked([&] { title = pWindow->GetText(); });  // this thread handles no events meanwhile
  blocked.join();
  EXPECT_EQ(title, L"");
  QCoreApplication::processEvents();
}

}  // namespace
