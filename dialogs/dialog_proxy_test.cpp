/*
 * Stress test of the request path from a shell thread to a real dialog in the GUI thread. The main
 * thread adds two controls, then serves the event loop and clicks the check box, while a second
 * thread puts, reads and stores values through its own CDialogProxy. Counters from both sides are
 * compared after the join, so a lost answer, a lost click or a transfer that did nothing shows up
 * as a number that is off.
 */
#include "dialogs/dialog_proxy.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "dialogs/controls/dialog_test_driver.h"
#include "dialogs/sp_dialog.h"
#include "platform/ui/event_loop_test_support.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"

namespace dialogs {
namespace {

// Counts notifications without queueing or handling them. The plain int relies on the posts and
// the final read sharing a thread.
class CQuietHost : public IDialogHost {
 public:
  void PostDialogNotification(uint32_t, uintptr_t) override { ++m_nPosted; }
  void PostDialogNotification(uint32_t, shell_msg::Payload) override { ++m_nPosted; }
  void OnDialogResized(QSize) override {}
  void ToggleDialogFocus() override {}
  int m_nPosted = 0;
};

// Stands for the display: hands every request to the dialog it hosts.
class CHostWindow : public platform::Window {
 public:
  explicit CHostWindow(CSPDialog& dialog) : m_dialog(dialog) {}
  void OnRequest(platform::WindowRequest& request) override { m_dialog.OnDialogRequest(request); }

 private:
  CSPDialog& m_dialog;
};

constexpr int32_t kPut = dialog_req::SSetControlStates::kPut;
constexpr int32_t kNoLayout = dialog_req::SSetControlStates::kNoLayout;

// Binds control n to variable vn, so control 0 uses v0.
SControlInfo Control(int type, int index, double y, std::wstring text) {
  SControlInfo info;
  info.m_nType = type;
  info.m_nIndex = index;
  info.m_dX = 1;
  info.m_dY = y;
  info.m_dWidth = 10;
  info.m_dHeight = 1;
  info.m_strText = std::move(text);
  info.m_strVariable = L"v" + std::to_wstring(index);
  return info;
}

// A shell thread's statements and the user's clicks meet only in the GUI
// thread: every request is answered, transfers see the shell's variables
// while it waits, and nothing races (run under ThreadSanitizer in CI).
TEST(DialogProxyThreads, AThousandRequestsWhileTheUserClicks) {
  platform::InitWindowMessages();
  CQuietHost host;
  CSPDialog dialog(host);
  CHostWindow window(dialog);
  CShellServices services;
  CShell shell(nullptr, &services);
  CDialogProxy setup(window.GetHandle(), &shell);
  ASSERT_TRUE(setup.AddControl(Control(kCheckBoxControl, 0, 1, L"Check")));
  ASSERT_TRUE(setup.AddControl(Control(kStaticControl, 1, 3, L"Text")));
  dialog.Widget()->show();
  QApplication::processEvents();

  constexpr int kRequests = 1000;
  int nAnswered = 0, nReadBack = 0;
  platform::ServedThread shellThread([&] {
    CDialogProxy proxy(window.GetHandle(), &shell);
    for (int i = 0; i < kRequests / 4; ++i) {
      const std::wstring value = i % 2 ? L"1" : L"0";
      shell.SetVariable(L"v0", value);
      if (proxy.SetControlStates(0, 1, 3, kPut, std::nullopt, kNoLayout) == 0) ++nAnswered;
      if (proxy.SetControlStates(1, 1, -1, -1, L"Text " + std::to_wstring(i), kNoLayout) == 0) ++nAnswered;
      if (proxy.GetInfo().m_bAnswered) ++nAnswered;
      // A marker that the test does not accept as a result: if the store below did nothing, x
      // would remain and not be counted.
      shell.SetVariable(L"v0", L"x");
      if (proxy.StoreControlValues(0) == 0) ++nAnswered;
      const auto stored = shell.GetVariable(L"v0");
      // Both values pass because a click may flip the box between the put and the store.
      if (stored == L"0" || stored == L"1") ++nReadBack;
    }
  });

  CDialogTestDriver driver(dialog.Controls());
  int nClicks = 0;
  platform::ServeEventLoopUntil([&] {
    if (driver.Click(0)) ++nClicks;
    return shellThread.HasEnded();
  });
  shellThread.Join();
  // Four answers in each of 250 passes.
  EXPECT_EQ(nAnswered, kRequests);
  EXPECT_EQ(nReadBack, kRequests / 4);
  EXPECT_GT(nClicks, 0);
  // Holds only while the shell's own puts post no notification.
  EXPECT_EQ(host.m_nPosted, nClicks);
  // The last pass has i = 249, so the text is Text 249.
  EXPECT_EQ(dialog.Controls().Template().GetItem(1001)->m_strTitle, L"Text " + std::to_wstring(kRequests / 4 - 1));
}

}  // namespace
}  // namespace dialogs
