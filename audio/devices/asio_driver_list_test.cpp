/*
 * Tests the driver list without a sound device: first its two static functions with tables of
 * values, then probing and the whole open, prepare, start and close sequence on a plugin named in
 * a temporary configuration.
 */
#include "audio/devices/asio_driver_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(AsioDriverList, ChoosesTheBufferSizeTheDriverAllows) {
  struct Case {
    // Asked sizes below the minimum, above the maximum and of 0 give 64, 2048 and the preferred
    // 512; granularity -1 selects doubling.
    int asked, granularity, expected;
  } cases[] = {{1000, 32, 992}, {10, 32, 64}, {4096, 32, 2048}, {0, 32, 512}, {1000, -1, 512}, {64, -1, 64}};
  for (const Case& c : cases)
    EXPECT_EQ(CAsioDriverList::ChooseBufferSize(c.asked, 64, 2048, 512, c.granularity), c.expected) << c.asked;
}

TEST(AsioDriverList, AnswersDriverMessages) {
  const long answers[][2] = {{1, 1}, {2, 2}, {3, 1}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 0}};
  for (const auto& a : answers) EXPECT_EQ(CAsioDriverList::Message(a[0], 0), a[1]) << a[0];
}

// The drivers listed in the user's configuration are loaded after the
// built-in one; a path that does not load is skipped.
TEST(AsioDriverList, ProbesThePluginsOfTheConfiguration) {
  const auto dir = std::filesystem::temp_directory_path() / ("zeq_asio_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "zeq");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // list reads it.
  std::ofstream(dir / "zeq" / "asio-drivers") << "# test drivers\n/nowhere/missing.so\n" ZEQ_ASIO_TEST_PLUGIN "\n";
  // Must come before the list is constructed, since the constructor does the probing.
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  CAsioDriverList list(true);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(list.GetDriverCount(), 2);
  EXPECT_EQ(list.FindDriver(0)->name, L"virtual ASIO loop-back");
  CAsioDriverList::SDriver* plugin = list.FindDriver(1);
  EXPECT_EQ(plugin->name, L"libzeq_asio_test_plugin.so");
  // The two added bits stand for 44100 and 48000, indexes 5 and 6 of the standard rates.
  EXPECT_EQ(plugin->caps, 0x3227 | 0x200000 | 0x400000);
  EXPECT_EQ(plugin->lowestRate, 44100);
  EXPECT_FALSE(plugin->outputReadySupported);
  EXPECT_EQ(list.FindDriver(-1), nullptr);
  EXPECT_EQ(list.FindDriver(2), nullptr);

  ASSERT_TRUE(list.OpenDriver(1));
  EXPECT_FALSE(list.OpenDriver(0));  // one driver at a time
  int frames = 8000;
  EXPECT_FALSE(list.PrepareDriver(8000, &frames, nullptr));  // a rate it refuses
  frames = 1000;
  ASSERT_TRUE(list.PrepareDriver(48000, &frames, nullptr));
  EXPECT_EQ(frames, 992);
  EXPECT_EQ(list.GetSampleBytes(0), 2);
  EXPECT_TRUE(list.StartDriver());
  EXPECT_EQ(list.FindDriver(-1)->state, CAsioDriverList::kRunning);
  list.CloseDriver();
  // The record outlives the closed driver, so the pointer is still valid.
  EXPECT_EQ(plugin->state, CAsioDriverList::kClosed);
  EXPECT_EQ(list.FindDriver(-1), nullptr);
}

}  // namespace
