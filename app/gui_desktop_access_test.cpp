#include "app/gui_desktop_access.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <thread>

#include "platform/ui/event_loop_test_support.h"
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

  std::wstring title;
  SWindowPlacement placement;
  bool bVisible = false;
  platform::RunInServedThread([&] {
    title = pWindow->GetText();
    placement = pWindow->GetPlacement();
    bVisible = pWindow->IsVisible();
  });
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
