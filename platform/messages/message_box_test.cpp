/*
 * Checks the answers computed from the type bits, then the two routes of a box, with and without a
 * presenter. The callbacks are process-wide, so the tests that install one remove it before they
 * end.
 */
#include "platform/messages/message_box.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(MessageBox, DefaultAnswerFollowsButtonSetAndDefaultButton) {
  // Icon bits are mixed into some cases, as they must not change the answer.
  const std::pair<uint32_t, int> cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONERROR, IDIGNORE},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_RETRYCANCEL, IDRETRY},
  };
  for (auto& [type, answer] : cases) EXPECT_EQ(DefaultAnswer(type), answer) << type;
}

// Closed without a choice, a box answers Cancel or Abort where it has one,
// else its default button.
TEST(MessageBox, EscapeAnswerIsCancelOrAbortElseTheDefault) {
  // In the third case Ignore is the default button, yet Escape gives Abort; Yes/No has neither
  // Cancel nor Abort, so its default decides.
  const std::pair<uint32_t, int> cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONERROR, IDABORT},
      {MB_YESNOCANCEL, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNO, IDYES},
      {MB_RETRYCANCEL, IDCANCEL},
  };
  for (auto& [type, answer] : cases) EXPECT_EQ(EscapeAnswer(type), answer) << type;
}

TEST(MessageBox, WithoutPresenterLogsAndAnswersDefault) {
  std::vector<std::wstring> logged;
  // The sink refers to the local vector, so it must be removed before the vector goes.
  SetMessageBoxLogSink([&](const std::wstring& line) { logged.push_back(line); });
  EXPECT_EQ(ShowMessageBox(L"Startup failed!", L"Zeq", MB_YESNO | MB_DEFBUTTON2), IDNO);
  SetMessageBoxLogSink(nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], L"Zeq: Startup failed!");
}

TEST(MessageBox, PresenterDecidesWhenInstalled) {
  SetMessageBoxPresenter([](const std::wstring&, const std::wstring&, uint32_t) { return IDIGNORE; });
  EXPECT_EQ(ShowMessageBox(L"x", L"", MB_ABORTRETRYIGNORE), IDIGNORE);
  // A thread that must not wait logs the box as without a display.
  std::vector<std::wstring> logged;
  SetMessageBoxLogSink([&](const std::wstring& line) { logged.push_back(line); });
  // The presenter would answer IDIGNORE; IDABORT, the default button, shows that it was bypassed.
  EXPECT_EQ(ShowMessageUnattended(L"y", L"", MB_ABORTRETRYIGNORE), IDABORT);
  SetMessageBoxLogSink(nullptr);
  SetMessageBoxPresenter(nullptr);
  // Without a caption the line is the text alone, with no colon before it.
  EXPECT_EQ(logged, std::vector<std::wstring>{L"y"});
}

}  // namespace
}  // namespace platform
