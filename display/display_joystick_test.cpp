/*
 * Checks the joystick poller against a named pipe that stands in for the device. The fixture
 * writes js_event records into the pipe and records both the posted messages and the texts of
 * message boxes. The tests call Poll themselves and run no event loop, so the timer adds no polls
 * of its own.
 */
#include "display/display_joystick.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/joystick/joystick.h"
#include "platform/messages/message_box.h"
#include "shell/core/shell_messages.h"

namespace display_joystick_test {

// A joystick whose events the test writes into a pipe.
class DisplayJoystickPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = std::filesystem::temp_directory_path() / ("zeq_js_" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
    auto pDevice = platform::Joystick::Open(m_path);
    ASSERT_NE(pDevice, nullptr);
    // The reader must be open by now: a non-blocking open for writing fails on a pipe that nobody
    // reads.
    m_writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(m_writer, 0);
    platform::SetMessageBoxPresenter([this](const std::wstring& text, const std::wstring&, uint32_t) {
      m_shown.push_back(text);
      return 1;
    });
    m_pJoystick = std::make_unique<CDisplayJoystick>(
        std::move(pDevice), [this](uint32_t code, uintptr_t param) { m_posted.emplace_back(code, param); });
  }
  void TearDown() override {
    // The joystick goes first, as its post function writes into this fixture; the presenter
    // captures the fixture too and is taken out before it ends.
    m_pJoystick.reset();
    platform::SetMessageBoxPresenter(nullptr);
    if (m_writer >= 0) ::close(m_writer);
    std::filesystem::remove(m_path);
  }
  void Button(uint8_t number, int16_t value) {
    const js_event event{0, value, JS_EVENT_BUTTON, number};
    ASSERT_EQ(::write(m_writer, &event, sizeof event), static_cast<ssize_t>(sizeof event));
  }

  std::filesystem::path m_path;
  int m_writer = -1;
  std::vector<std::wstring> m_shown;
  std::vector<std::pair<uint32_t, uintptr_t>> m_posted;
  std::unique_ptr<CDisplayJoystick> m_pJoystick;
};

using Posts = std::vector<std::pair<uint32_t, uintptr_t>>;

TEST_F(DisplayJoystickPipe, OnlyAChangedButtonMaskIsPosted) {
  m_pJoystick->Poll();
  EXPECT_TRUE(m_posted.empty());
  Button(0, 1);
  Button(3, 1);
  m_pJoystick->Poll();
  // Nothing was written since the last poll, so this one must post nothing.
  m_pJoystick->Poll();
  // A press and its release between two polls leave the mask as it was.
  Button(3, 0);
  Button(3, 1);
  m_pJoystick->Poll();
  Button(0, 0);
  m_pJoystick->Poll();
  // Buttons 0 and 3 give 1 + 8 = 9 in one post, though two events arrived; releasing button 0
  // leaves 8.
  EXPECT_EQ(m_posted, (Posts{{shell_msg::kJoystickButton, 9u}, {shell_msg::kJoystickButton, 8u}}));
  EXPECT_TRUE(m_shown.empty());
}

TEST_F(DisplayJoystickPipe, ALostDeviceIsReportedOnceAndNoLongerPolled) {
  ::close(std::exchange(m_writer, -1));
  // With its one writer closed the pipe reads as ended, which the first poll reports; the second
  // finds no device and stays silent.
  m_pJoystick->Poll();
  m_pJoystick->Poll();
  EXPECT_EQ(m_shown, std::vector<std::wstring>{L"Failed to get joystick device state"});
  EXPECT_TRUE(m_posted.empty());
}

}  // namespace display_joystick_test
