#include "atoms/elementary/elementary_atoms.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <vector>

#include "atoms/elementary/device_atoms_test_support.h"
#include "audio/files/sound_file.h"
#include "audio/files/sound_file_test_support.h"
#include "audio/signals/signal_kinds.h"
#include "audio/signals/wave_sequence.h"
#include "audio/streams/wave_source_stream.h"
#include "shell/core/shell_env.h"
#include "spu/atom_registry.h"
#include "platform/memory/allocation_count.h"
#include "platform/memory/resident_memory_test_support.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace {

constexpr int kHop = 128;

// A WAVE item of silent stereo at 48 kHz, `frames` long, that needs no
// memory of its length.
std::unique_ptr<CShellWave> SilentStereoWave(const wchar_t* frames) {
  auto wave = std::make_unique<CShellWave>(nullptr, std::make_unique<CWaveSequence>(2, 48000.0));
  auto& sequence = static_cast<CWaveSequence&>(*wave->GetStream());
  if (!sequence.AddSegment(MakeSignalSegment(kValue, sequence, {frames, L"0"}, 0, {})) || !sequence.Prepare())
    return nullptr;
  return wave;
}

class DeviceAtoms : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterDeviceAtoms(); }
  LoopbackEnvironment loopback;
};

TEST_F(DeviceAtoms, PreparationChecksItsParameters) {
  struct Case {
    const wchar_t* keyword;
    const wchar_t* input;
    double value;
  } refused[] = {{L"WAVEIN", L"S", 2}, {L"WAVEIN", L"L", 8}, {L"WAVEIN", L"NUM", 1}, {L"WAVEIN", L"SR", 0},
                 {L"WAVEOUT", L"NUM", 1}, {L"WAVEOUT", L"FPB", 0}};
  for (const Case& c : refused) {
    DeviceHarness h(c.keyword, loopback.env);
    ASSERT_TRUE(h.IsValid());
    h.SetConstant(c.input, c.value);
    if (std::wstring(c.keyword) == L"WAVEOUT") h.Feed(L"X1").SetVector(kHop, 0.0);
    EXPECT_FALSE(h.Prepare()) << c.keyword << " " << c.input;
  }
  DeviceHarness unequal(L"WAVEOUT", loopback.env);
  unequal.Feed(L"X1").SetVector(512, 0.0);
  unequal.Feed(L"X2").SetVector(256, 0.0);
  EXPECT_FALSE(unequal.Prepare());
  DeviceHarness none(L"WAVEOUT", loopback.env);
  EXPECT_FALSE(none.Prepare());
}

// A WI that names no WAVE item, one without a stream, or a number where a
// name belongs records nothing: the atom prepares and says so in the log.
TEST_F(DeviceAtoms, RecordsNothingForWhatNamesNoUsableItem) {
  CShellWave streamless(nullptr, nullptr);
  const struct {
    const wchar_t* name;  // none: the number 0
    std::wstring log;
  } cases[] = {
      {L"nonesuch", L"atom WAVEIN, WI names no WAVE item with a stream: nonesuch read as no recording"},
      {L"streamless", L"atom WAVEIN, WI names no WAVE item with a stream: streamless read as no recording"},
      {nullptr, L"atom WAVEIN, WI is no name: 0 read as nothing"},
  };
  for (const auto& c : cases) {
    DeviceHarness h(L"WAVEIN", loopback.env);
    h.AddItem(L"streamless", CShellWave::kTypeCode, &streamless);
    if (c.name)
      h.SetConstant(L"WI", std::wstring(c.name));
    else
      h.SetConstant(L"WI", 0.0);
    ASSERT_TRUE(h.Prepare()) << h.Error();
    EXPECT_EQ(h.LogLines(), std::vector<std::wstring>{c.log});
    EXPECT_EQ(h.Output(L"L").GetScalar(), 0.0);
  }
}

// A start that fails says why: before preparation, with no sound device to
// be had (no environment) and with frames the device refuses (below 128).
TEST_F(DeviceAtoms, FailedStartsSayWhy) {
  for (const wchar_t* keyword : {L"WAVEIN", L"WAVEOUT"}) {
    DeviceHarness h(keyword, loopback.env);
    EXPECT_FALSE(h.Atom().Start());
    EXPECT_EQ(h.Error(), L"atom " + std::wstring(keyword) + L", cannot start unprepared");
  }
  CAtomHarness alone(L"WAVEIN");
  ASSERT_TRUE(alone.Prepare());
  EXPECT_FALSE(alone.Atom().Start());
  EXPECT_EQ(alone.Error(), L"atom WAVEIN, no sound input device can be had");
  CAtomHarness aloneOut(L"WAVEOUT");
  aloneOut.Feed(L"X1").SetVector(kHop, 0.0);
  ASSERT_TRUE(aloneOut.Prepare());
  EXPECT_FALSE(aloneOut.Atom().Start());
  EXPECT_EQ(aloneOut.Error(), L"atom WAVEOUT, no sound output device can be had");

  DeviceHarness in(L"WAVEIN", loopback.env);
  in.SetConstant(L"SR", 8000);
  in.SetConstant(L"L", 100);
  ASSERT_TRUE(in.Prepare());
  EXPECT_FALSE(in.Atom().Start());
  EXPECT_EQ(in.Error(), L"atom WAVEIN, the sound input device refuses SR 8000 with NUM 4 buffers of FPB x S = 100 frames");
  DeviceHarness out(L"WAVEOUT", loopback.env);
  out.SetConstant(L"SR", 8000);
  out.SetConstant(L"FPB", 2);
  out.Feed(L"X1").SetVector(50, 0.0);
  ASSERT_TRUE(out.Prepare());
  EXPECT_FALSE(out.Atom().Start());
  EXPECT_EQ(out.Error(),
            L"atom WAVEOUT, the sound output device refuses SR 8000 with NUM 4 buffers of FPB x the length of X1 = 100 frames");
  // A refused start holds no device: the next atom has it.
  DeviceHarness next(L"WAVEOUT", loopback.env);
  next.Feed(L"X1").SetVector(kHop, 0.0);
  ASSERT_TRUE(next.Prepare());
  EXPECT_TRUE(next.Atom().Start()) << next.Error();
  EXPECT_TRUE(next.Stop());
}

// WAVEOUT plays X1 into the loop-back and WAVEIN hears it: the signal comes
// back within 16-bit precision, the channel WAVEOUT was given nothing for
// stays silent, and WAVEIN's steps keep the device's pace.
TEST_F(DeviceAtoms, LoopAudioThroughTheVirtualDevice) {
  DeviceHarness out(L"WAVEOUT", loopback.env);
  DeviceHarness in(L"WAVEIN", loopback.env);
  for (DeviceHarness* h : {&out, &in}) h->SetConstant(L"SR", 16000);
  in.SetConstant(L"L", kHop);
  in.SetConstant(L"S", kHop);
  CShellData& x1 = out.Feed(L"X1");
  x1.SetVector(kHop, 0.0);
  ASSERT_TRUE(out.Prepare());
  ASSERT_TRUE(in.Prepare());
  ASSERT_TRUE(in.Atom().Start());
  ASSERT_TRUE(out.Atom().Start());

  const auto begin = std::chrono::steady_clock::now();
  std::vector<double> heard;
  constexpr int kSteps = 16;
  int played = 0;
  for (int step = 0; step < kSteps; ++step) {
    // The output keeps four hops ahead of the input, so it never runs dry.
    for (; played < step + 4; ++played) {
      std::vector<double> signal(kHop);
      for (int i = 0; i < kHop; ++i) signal[i] = std::sin((played * kHop + i) * 0.05) * 0.5 + (played == 0 && i == 0);
      x1.SetVectorFrom(kHop, signal.data());
      ASSERT_EQ(out.Run(1), 1) << out.Error();
    }
    ASSERT_EQ(in.Run(1), 1) << in.Error();
    const double* left = in.Output(L"X1").GetColumnData(0);
    const double* right = in.Output(L"X2").GetColumnData(0);
    heard.insert(heard.end(), left, left + kHop);
    for (int i = 0; i < kHop; ++i) ASSERT_EQ(right[i], 0.0);
  }
  const auto elapsed = std::chrono::steady_clock::now() - begin;
  EXPECT_EQ(in.Output(L"N").GetScalar(), kSteps);
  EXPECT_TRUE(out.Stop());
  EXPECT_TRUE(in.Stop());
  // 16 hops of 8 ms, less the four device buffers recorded ahead.
  EXPECT_GE(elapsed, std::chrono::milliseconds(80));

  size_t start = 0;
  while (start < heard.size() && heard[start] == 0.0) ++start;
  ASSERT_LT(start + 4 * kHop, heard.size());
  EXPECT_NEAR(heard[start], 32767 / 32768.0, 1e-9);  // 1.0 saturates
  for (int i = 1; i < 4 * kHop; ++i) ASSERT_NEAR(heard[start + i], std::sin(i * 0.05) * 0.5, 1.0 / 16384) << i;
}

// WAVEIN records into a WAVE item through a ring of cap = length / S + 1
// hops, written oldest first when the atom stops: a mono item of 1000
// frames with S = 256 after 6 steps holds hops 2, 3, 4 and 5, cut at 1000.
TEST_F(DeviceAtoms, RecordsTheLatestHopsIntoAWaveItem) {
  // The item outlives the atom, which reads it until it goes.
  std::unique_ptr<CShellWave> wave = MakeWave(1, 16000, std::vector<float>(1000));
  DeviceHarness out(L"WAVEOUT", loopback.env);
  DeviceHarness in(L"WAVEIN", loopback.env);
  in.AddItem(L"rec", CShellWave::kTypeCode, wave.get());
  for (DeviceHarness* h : {&out, &in}) h->SetConstant(L"SR", 16000);
  in.SetConstant(L"L", 256);
  in.SetConstant(L"S", 256);
  in.SetConstant(L"WI", std::wstring(L"rec"));
  CShellData& x1 = out.Feed(L"X1");
  x1.SetVector(256, 0.0);
  ASSERT_TRUE(out.Prepare());
  ASSERT_TRUE(in.Prepare());
  // Held from preparation on, so that the item cannot go before the start.
  EXPECT_EQ(wave->GetReaders(), 1);
  EXPECT_FALSE(wave->CanRelease());
  ASSERT_TRUE(in.Atom().Start());
  ASSERT_TRUE(out.Atom().Start());
  std::vector<std::vector<double>> hops;
  int played = 0;
  for (int step = 0; step < 6; ++step) {
    for (; played < step + 8; ++played) {
      std::vector<double> signal(256);
      for (int i = 0; i < 256; ++i) signal[i] = std::sin((played * 256 + i) * 0.01) * 0.5;
      x1.SetVectorFrom(256, signal.data());
      ASSERT_EQ(out.Run(1), 1) << out.Error();
    }
    ASSERT_EQ(in.Run(1), 1) << in.Error();
    const double* frame = in.Output(L"X1").GetColumnData(0);
    hops.emplace_back(frame, frame + 256);
  }
  EXPECT_TRUE(out.Stop());
  EXPECT_TRUE(in.Stop());
  EXPECT_EQ(in.Output(L"L").GetScalar(), 1000);
  const std::vector<float>& recorded = SamplesOf(*wave);
  for (int i = 0; i < 1000; ++i)  // the right channel is silent: the sum is the left
    ASSERT_EQ(recorded[i], static_cast<float>(hops[2 + i / 256][i % 256])) << i;
}

// A recording written into a file that the system stops growing: "L"
// counts the frames that reached the file, not none.
TEST_F(DeviceAtoms, RecordedFramesAreThoseThatReachedTheFile) {
  CTempFolder folder;
  CSoundFile file;
  ASSERT_EQ(file.Create(folder.WidePath("rec.wav"), kPcm16 | CSoundFile::kRiffWave, 1, 16000.0, nullptr), 0);
  CChannelSet all;
  all.SelectAll();
  auto wave = std::make_unique<CShellWave>(nullptr, std::make_unique<CWaveSourceStream>(&file, 0, 1000, all));
  DeviceHarness in(L"WAVEIN", loopback.env);
  in.AddItem(L"rec", CShellWave::kTypeCode, wave.get());
  in.SetConstant(L"SR", 16000);
  in.SetConstant(L"L", 256);
  in.SetConstant(L"S", 256);
  in.SetConstant(L"WI", std::wstring(L"rec"));
  ASSERT_TRUE(in.Prepare());
  ASSERT_TRUE(in.Atom().Start());
  for (int step = 0; step < 6; ++step) ASSERT_EQ(in.Run(1), 1) << in.Error();
  {
    CFileSizeLimit limit(44 + 500 * 2);
    EXPECT_TRUE(in.Stop());
  }
  EXPECT_EQ(in.Output(L"L").GetScalar(), 500);
  EXPECT_EQ(file.GetFrameCount(), 500);
}

// A recording ring the memory cannot hold (here a stereo item of 300
// million frames, 2.4 GB of floats, while no block above 1 GiB can be
// had) fails the start with the reason and gives the device back.
TEST_F(DeviceAtoms, ARingTheMemoryCannotHoldFailsTheStart) {
  std::unique_ptr<CShellWave> wave = SilentStereoWave(L"300000000");
  ASSERT_NE(wave, nullptr);
  DeviceHarness in(L"WAVEIN", loopback.env);
  in.AddItem(L"rec", CShellWave::kTypeCode, wave.get());
  in.SetConstant(L"SR", 48000);
  in.SetConstant(L"WI", std::wstring(L"rec"));
  ASSERT_TRUE(in.Prepare()) << in.Error();
  g_nLargestAllocation = std::size_t{1} << 30;
  const bool started = in.Atom().Start();
  g_nLargestAllocation = SIZE_MAX;
  EXPECT_FALSE(started);
  EXPECT_EQ(in.Error(), L"atom WAVEIN, not enough memory to record into WI: 2 channel(s) x 292969 hops of S 1024 "
                        L"= 600000512 samples");
  EXPECT_TRUE(in.Stop());
  DeviceHarness next(L"WAVEIN", loopback.env);
  ASSERT_TRUE(next.Prepare());
  EXPECT_TRUE(next.Atom().Start()) << next.Error();
  EXPECT_TRUE(next.Stop());
}

// The ring for an hour of stereo at 48 kHz (1.38 GB of floats) is only
// reserved when the run starts: memory is taken as the hops fill it, so
// the first cycle does not wait for the whole ring to be written.
TEST_F(DeviceAtoms, TheRingOfALongRecordingTakesMemoryAsItFills) {
  std::unique_ptr<CShellWave> wave = SilentStereoWave(L"172800000");
  ASSERT_NE(wave, nullptr);
  DeviceHarness in(L"WAVEIN", loopback.env);
  in.AddItem(L"rec", CShellWave::kTypeCode, wave.get());
  in.SetConstant(L"SR", 48000);
  in.SetConstant(L"L", 4800);
  in.SetConstant(L"WI", std::wstring(L"rec"));
  ASSERT_TRUE(in.Prepare()) << in.Error();
  const long long before = ResidentBytes();
  ASSERT_TRUE(in.Atom().Start()) << in.Error();
  ASSERT_EQ(in.Run(2), 2) << in.Error();
  EXPECT_LT(ResidentBytes() - before, 64LL << 20);
  EXPECT_TRUE(in.Stop());
}

// A device that fails mid-run (ALSA's default PCM writing into a full
// disk) ends the run with a message instead of a hang.
TEST(DeviceAtomsFailure, FailingDeviceEndsTheRunWithAMessage) {
  RegisterDeviceAtoms();
  const auto dir = std::filesystem::temp_directory_path() / ("zeq_atom_full_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "asound.conf") << "pcm.quiet { type null }\n"
                                        "pcm.!default { type file slave.pcm \"quiet\" file \"/dev/full\" }\n";
  setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
  LoopbackEnvironment mapper(0);
  DeviceHarness out(L"WAVEOUT", mapper.env);
  out.SetConstant(L"SR", 48000);
  out.SetConstant(L"NUM", 2);
  out.Feed(L"X1").SetVector(1024, 0.25);
  ASSERT_TRUE(out.Prepare());
  EXPECT_LT(out.Run(100), 100);
  EXPECT_EQ(out.Error(), L"atom WAVEOUT, the sound device stopped");
  EXPECT_TRUE(out.Stop());
  std::filesystem::remove_all(dir);
}

}  // namespace
