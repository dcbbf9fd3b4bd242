#include "platform/ui/gui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

namespace {

TEST(RunInGuiThread, RunsTheWorkThereWhileTheCallerWaits) {
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id ranIn;
  bool ranBeforeReturn = false;
  std::atomic<bool> returned{false};
  bool accepted = false;
  std::thread worker([&] {
    accepted = platform::RunInGuiThread([&] { ranIn = std::this_thread::get_id(); });
    ranBeforeReturn = ranIn == gui;
    returned = true;
  });
  while (!returned) QCoreApplication::processEvents();
  worker.join();
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(ranBeforeReturn);

  bool ranAtOnce = false;  // called in the GUI thread itself
  EXPECT_TRUE(platform::RunInGuiThread([&] { ranAtOnce = true; }));
  EXPECT_TRUE(ranAtOnce);
}

}  // namespace
