#include "audio/wave/shell_wave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/devices/audio_device.h"
#include "audio/devices/audio_device_hooks.h"
#include "audio/files/sound_file.h"
#include "audio/files/sound_file_test_support.h"
#include "audio/formats/sample_format.h"
#include "audio/signals/signal_kinds.h"
#include "audio/signals/wave_sequence.h"
#include "audio/streams/wave_copy_stream.h"
#include "audio/streams/wave_source_stream.h"
#include "audio/streams/wave_stream_cursor.h"
#include "audio/wave/wave_samples.h"
#include "platform/wave/wave_device.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_messages.h"
#include "shell/core/shell_test_support.h"
#include "shell/values/num_matrix.h"

namespace {

class ShellWaveTest : public testing::Test {
 protected:
  void SetUp() override {
    Bytes samples;
    for (int i = 0; i < 8; ++i) {
      Append16(samples, static_cast<uint32_t>(i * 100));
      Append16(samples, static_cast<uint32_t>(-i * 100));
    }
    WriteBytes(m_folder.Path("s.wav"), Riff({Fmt(1, 2, 8000, 16), Chunk("data", samples)}));
    ASSERT_EQ(m_file.Open(m_folder.WidePath("s.wav"), CSoundFile::kReadWrite, 0, 0.0, 0, nullptr), 0);
    CChannelSet all;
    all.SelectAll();
    m_item = std::make_unique<CShellWave>(nullptr, std::make_unique<CWaveSourceStream>(&m_file, 0, 8, all));
  }
  CTempFolder m_folder;
  CSoundFile m_file;
  std::unique_ptr<CShellWave> m_item;
};

TEST_F(ShellWaveTest, StreamsAreFoundByType) {
  EXPECT_NE(m_item->GetStream(0), nullptr);
  EXPECT_NE(m_item->GetStream(CWaveStream::kStream), nullptr);
  EXPECT_EQ(m_item->GetStream(CWaveStream::kSequence), nullptr);
  EXPECT_EQ(CShellWave(nullptr, nullptr).GetStream(0), nullptr);
}

// What keeps a WAVE item from being deleted: a reader (an SPU atom), a
// cursor on its stream, a copy stream built on it.
TEST_F(ShellWaveTest, ReadersCursorsAndCopiesHoldTheItem) {
  EXPECT_TRUE(m_item->CanRelease());
  m_item->AddReader();
  EXPECT_EQ(m_item->GetReaders(), 1);
  EXPECT_FALSE(m_item->CanRelease());
  m_item->RemoveReader();
  {
    auto cursor = m_item->GetStream()->OpenCursor(CWaveStream::kRead | kFloat, nullptr, 4, 0, 0);
    EXPECT_FALSE(m_item->CanRelease());
  }
  EXPECT_TRUE(m_item->CanRelease());
  {
    int rc = 0;
    CWaveCopyStream copy(m_item->GetStream(), &rc, -1, -1);
    EXPECT_FALSE(m_item->CanRelease());
  }
  EXPECT_TRUE(m_item->CanRelease());
}

// A sequence's Wave segment holds the item it reads (DELETE is refused) and
// a share of its stream, so the item may still go first when the shell
// ends: the segment keeps reading the stream and lets go of it last.
TEST_F(ShellWaveTest, WaveSegmentsShareTheStreamTheyRead) {
  auto source = std::make_unique<CWaveSequence>(1, 1000.0);
  CWaveSequence* sourceStream = source.get();
  ASSERT_TRUE(sourceStream->AddSegment(MakeSignalSegment(kValue, *sourceStream, {L"10", L"0.5"}, 0, {})));
  ASSERT_TRUE(sourceStream->Prepare());
  auto item = std::make_unique<CShellWave>(nullptr, std::move(source));
  CShellWave reader(nullptr, std::make_unique<CWaveSequence>(1, 1000.0));
  auto& sequence = static_cast<CWaveSequence&>(*reader.GetStream());
  SSignalSource from;
  from.m_pWave = item->ShareStream();
  ASSERT_TRUE(sequence.AddSegment(MakeSignalSegment(kWave, sequence, {L"2"}, 0, from)));
  from = {};
  EXPECT_FALSE(item->CanRelease());
  item.reset();
  ASSERT_TRUE(sequence.Prepare());
  float frames[10];
  ASSERT_EQ(sequence.Transfer(CWaveStream::kRead | kFloat, 0, 10, frames), 10);
  EXPECT_EQ(frames[9], 1.0f);
}

// Each RECORD takes a device of its own from the environment; the device
// goes back when its end message comes, or when the item goes, so that
// recordings do not leave devices behind.
TEST_F(ShellWaveTest, RecordingsGiveTheirDevicesBack) {
  CAudioDeviceHooks<CShellEnvHooks> hooks;
  CShellEnv env(0, nullptr, &hooks);
  env.InitAudioDevices(0);
  static_cast<CAudioDeviceList*>(env.GetDeviceNameList(true))->SelectDevice(1);  // the virtual loop-back
  CShell shell(&env, nullptr);
  CChannelSet all;
  all.SelectAll();
  auto item = std::make_unique<CShellWave>(&shell, std::make_unique<CWaveSourceStream>(&m_file, 0, 8, all));
  std::wstring why;
  for (int take = 0; take < 3; ++take) {
    ASSERT_EQ(item->OpenDevice(CWaveStream::kWrite | kPcm16, 0, 8, 4, 128, nullptr, nullptr, 1.0f, why), 0) << take;
    EXPECT_EQ(env.GetDeviceCount(), 1);
    for (int wait = 0; wait < 200 && item->GetDevice()->IsBusy(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(item->GetDevice()->IsBusy());
    item->OnMessage(shell, {shell_msg::kDeviceStop, 8, reinterpret_cast<intptr_t>(item.get())});
    EXPECT_EQ(item->GetDevice(), nullptr);
    EXPECT_EQ(env.GetDeviceCount(), 0) << take;
  }
  ASSERT_EQ(item->OpenDevice(CWaveStream::kWrite | kPcm16, 0, 8, 4, 128, nullptr, nullptr, 1.0f, why), 0);
  item.reset();  // before its end message was taken
  EXPECT_EQ(env.GetDeviceCount(), 0);
}

// A recording that the device padded names the gap in the log at its end:
// the loop-back's output stays open after one buffer of 800 frames, so that
// after its 400 frames of silence and those 800 the input pads the rest.
TEST_F(ShellWaveTest, RecordingLogsTheFramesItsDeviceLostAtItsEnd) {
  RecordingWindowRouter router;
  CAudioDeviceHooks<CShellEnvHooks> hooks;
  CShellEnv env(5, nullptr, &hooks);
  env.InitAudioDevices(0);
  static_cast<CAudioDeviceList*>(env.GetDeviceNameList(true))->SelectDevice(1);  // the virtual loop-back
  CShell shell(&env, nullptr);
  WriteBytes(m_folder.Path("r.wav"), Riff({Fmt(1, 1, 8000, 16), Chunk("data", Bytes(6400))}));
  CSoundFile file;
  ASSERT_EQ(file.Open(m_folder.WidePath("r.wav"), CSoundFile::kReadWrite, 0, 0.0, 0, nullptr), 0);
  CChannelSet all;
  all.SelectAll();
  auto* item = new CShellWave(&shell, std::make_unique<CWaveSourceStream>(&file, 0, 3200, all));
  shell.AddItem(L"r", item, 0);
  std::wstring why;
  ASSERT_EQ(item->OpenDevice(CWaveStream::kWrite | kPcm16, 0, 3200, 2, 1600, nullptr, nullptr, 1.0f, why), 0) << why;
  const platform::WaveFormat format{2, 1, 8000};
  auto out = platform::WaveDevice::Open(platform::WaveDirection::kOut, 0, format, platform::CurrentThreadId(), nullptr);
  ASSERT_NE(out, nullptr);
  std::vector<uint8_t> played(1600, 0x10);
  platform::WaveHeader header{played.data(), 800};
  ASSERT_TRUE(out->Queue(&header));
  for (int wait = 0; wait < 500 && item->GetDevice()->IsBusy(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(item->GetDevice()->IsBusy());
  item->OnMessage(shell, {shell_msg::kDeviceStop, 3200, reinterpret_cast<intptr_t>(item)});
  ASSERT_TRUE(router.WaitForLines(1));
  EXPECT_EQ(router.LogLines(),
            std::vector<std::wstring>{L"WAVE r: the sound device lost or padded 2000 frames in 1 gap, the first after "
                                      L"1200 frames"});
  shell.DeleteItem(shell.FindItemNode(L"r"));
}

TEST_F(ShellWaveTest, MatricesReadAndWriteSamplesThroughCursors) {
  CWaveSamples samples(*m_item->GetStream());
  CNumMatrix matrix;
  ASSERT_TRUE(matrix.SetFromWave(&samples, 2, 2, 3));
  EXPECT_EQ(matrix.GetRows(), 3);
  EXPECT_DOUBLE_EQ(matrix.GetAt(0, 0), -200 / 32768.0);
  float frame[2];
  EXPECT_FALSE(samples.ReadFrames(7, 2, frame));
  EXPECT_FALSE(samples.ReadFrames(-1, 1, frame));

  CNumMatrix column;
  column.CreateFilled(0.5, 2, 1);
  int code = -1;
  ASSERT_TRUE(column.WriteToWave(&samples, &code, 1, 6));
  int16_t file[4];
  ASSERT_TRUE(m_file.ReadFrames(6, 2, file));
  EXPECT_EQ(file[0], 16384);
  EXPECT_EQ(file[1], -600);  // the other channel keeps its samples
  EXPECT_TRUE(m_item->CanRelease());
}

// A signal longer than the cursor's block goes into the matrix block by
// block, each channel into its column.
TEST_F(ShellWaveTest, LongSignalsGoStraightIntoTheColumns) {
  constexpr int kFrames = 40000;
  auto left = [](int i) { return static_cast<int16_t>((i * 7) % 30000 - 15000); };
  Bytes bytes;
  for (int i = 0; i < kFrames; ++i) {
    Append16(bytes, static_cast<uint32_t>(left(i)));
    Append16(bytes, static_cast<uint32_t>(-left(i)));
  }
  WriteBytes(m_folder.Path("long.wav"), Riff({Fmt(1, 2, 8000, 16), Chunk("data", bytes)}));
  CSoundFile file;
  ASSERT_EQ(file.Open(m_folder.WidePath("long.wav"), CSoundFile::kReadOnly, 0, 0.0, 0, nullptr), 0);
  CChannelSet all;
  all.SelectAll();
  CWaveSourceStream stream(&file, 0, kFrames, all);
  CWaveSamples samples(stream);
  CNumMatrix both, right;
  ASSERT_TRUE(both.SetFromWave(&samples, 0, 0, 0));
  ASSERT_TRUE(right.SetFromWave(&samples, 2, 5, kFrames));
  ASSERT_EQ(both.GetRows(), kFrames);
  for (const int i : {0, 16383, 16384, 32768, kFrames - 1}) {
    EXPECT_EQ(both.GetAt(i, 0), left(i) / 32768.0) << i;
    EXPECT_EQ(both.GetAt(i, 1), -left(i) / 32768.0) << i;
  }
  EXPECT_EQ(right.GetAt(16379, 0), -left(16384) / 32768.0);
  EXPECT_EQ(right.GetAt(kFrames - 6, 0), -left(kFrames - 1) / 32768.0);
  EXPECT_EQ(right.GetAt(kFrames - 5, 0), 0.0);  // beyond the end
  double* columns[1] = {nullptr};
  EXPECT_FALSE(samples.ReadColumns(kFrames - 1, 2, 1, columns));
}

}  // namespace
