/*
 * Checks that simultaneous changes to the shared record add up: 4 threads with 1000 changes each
 * must give 4000.
 */
#include "shell/core/print_settings.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(PrintSettings, ChangesFromManyThreadsAreNeverLost) {
  // The whole process shares the record, so the test compares differences instead of assuming the
  // defaults.
  const SPrintSettings before = GetPrintSettings();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i)
        ModifyPrintSettings([](SPrintSettings& settings) {
          ++settings.m_nCommand;
          settings.m_strPrinter += L'x';
        });
    });
  for (std::thread& thread : threads) thread.join();
  const SPrintSettings after = GetPrintSettings();
  EXPECT_EQ(after.m_nCommand, before.m_nCommand + 4000);
  EXPECT_EQ(after.m_strPrinter.size(), before.m_strPrinter.size() + 4000);
}

}  // namespace
