/*
 * Exercises the wave streams and their cursors on small PCM16 and PCM24 files written to a
 * temporary folder. Sample values encode their own frame and channel, so an expected list shows at
 * once which frames moved and in what order. A source stream attaches to the open file, a copy
 * stream attaches to a source stream, and cursors opened on either move blocks. The tests also
 * check that a stream counts as used for as long as a cursor or copy on it lives.
 */
#include "audio/streams/wave_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "audio/files/sound_file.h"
#include "audio/files/sound_file_test_support.h"
#include "audio/formats/sample_format.h"
#include "audio/streams/wave_copy_stream.h"
#include "audio/streams/wave_source_stream.h"
#include "audio/streams/wave_stream_cursor.h"

namespace {

// The flags join a direction bit with the sample format the caller wants in its buffer.
constexpr int kReadFloat = CWaveStream::kRead | kFloat;
constexpr int kWriteFloat = CWaveStream::kWrite | kFloat;

CChannelSet All() {
  CChannelSet set;
  set.SelectAll();
  return set;
}

// A file of `frames` frames whose sample of frame i, channel c is
// i * 10 + c (PCM16).
class WaveStreamTest : public testing::Test {
 protected:
  // Frame 3 of channel index 1 holds 31, for example. A failed ASSERT leaves only this helper, so
  // the calling test would go on with a file that is not open.
  void MakeFile(int channels, int frames, uint32_t access = CSoundFile::kReadWrite) {
    Bytes samples;
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) Append16(samples, static_cast<uint32_t>(i * 10 + c));
    WriteBytes(m_folder.Path("s.wav"), Riff({Fmt(1, channels, 8000, 16), Chunk("data", samples)}));
    ASSERT_EQ(m_file.Open(m_folder.WidePath("s.wav"), access, 0, 0.0, 0, nullptr), 0);
  }
  // Every frame of the cursor's range, channel 0, in the order delivered.
  static std::vector<int> ReadAll(CWaveStreamCursor& cursor) {
    // Reading starts at the cursor's present position, not at the start of its range, and ends at
    // the first block of 0 frames or a negative code.
    std::vector<int> values;
    // Sized to the cursor's whole buffer, because no block is longer than that.
    std::vector<int16_t> channel(static_cast<size_t>(cursor.GetBufferFrames()));
    for (int n; (n = cursor.TransferBlock()) > 0;) {
      EXPECT_EQ(cursor.CopyChannel(channel.data(), 0, n), n);
      values.insert(values.end(), channel.begin(), channel.begin() + n);
    }
    return values;
  }
  // Members are destroyed in reverse order, so m_file goes before the folder that holds its s.wav.
  CTempFolder m_folder;
  CSoundFile m_file;
};

TEST_F(WaveStreamTest, CursorsWalkBlocksForwardsAndBackwards) {
  // Ten frames in blocks of 4 come as 4, 4 and 2, then 0 at the end. A seek past the end stops at
  // 10. The seek to 8 then leaves just 80 and 90 for the forward read below, which also shows that
  // the reverse cursor in between does not move this one.
  MakeFile(1, 10);
  CWaveSourceStream stream(&m_file, 0, 10, All());
  int rc = -1;
  auto forward = stream.OpenCursor(CWaveStream::kRead | kPcm16, &rc, 4, 0, 0);
  ASSERT_TRUE(forward);
  EXPECT_EQ(forward->TransferBlock(), 4);
  EXPECT_EQ(forward->TransferBlock(), 4);
  EXPECT_EQ(forward->TransferBlock(), 2);
  EXPECT_EQ(forward->TransferBlock(), 0);
  EXPECT_EQ(forward->Seek(11), 10);
  EXPECT_EQ(forward->Seek(8), 8);
  auto reverse = stream.OpenCursor(CWaveStream::kRead | CWaveStream::kReverse | kPcm16, &rc, 4, 0, 10);
  EXPECT_EQ(ReadAll(*reverse), (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10, 0}));
  EXPECT_EQ(ReadAll(*forward), (std::vector<int>{80, 90}));
  EXPECT_FALSE(stream.IsUnused());
  forward.reset();
  reverse.reset();
  EXPECT_TRUE(stream.IsUnused());
}

TEST_F(WaveStreamTest, ReverseWritesStoreTheFirstFrameLast) {
  MakeFile(1, 10);
  // The stream covers file frames 2 to 7. The first block fills frames 7 down to 4 with 1, 2, 3,
  // 4; the second has room for two frames only and puts 1 and 2 into frames 3 and 2. Frames
  // outside the range keep their values.
  CWaveSourceStream stream(&m_file, 2, 8, All());
  auto cursor = stream.OpenCursor(CWaveStream::kWrite | CWaveStream::kReverse | kPcm16, nullptr, 4, 0, 0);
  ASSERT_TRUE(cursor);
  int16_t values[4] = {1, 2, 3, 4};
  for (int block = 0; block < 2; ++block) {
    // A count of 0 stands for the whole buffer, hence the result of 4.
    ASSERT_EQ(cursor->CopyChannel(values, 0, 0), 4);
    ASSERT_GT(cursor->TransferBlock(), 0);
  }
  int16_t file[10];
  ASSERT_TRUE(m_file.ReadFrames(0, 10, file));
  EXPECT_EQ(std::vector<int16_t>(file, file + 10), (std::vector<int16_t>{0, 10, 2, 1, 4, 3, 2, 1, 80, 90}));
}

TEST_F(WaveStreamTest, ReversalWorksForThreeByteFrames) {
  Bytes samples;
  for (int i = 0; i < 5; ++i) {
    Append16(samples, 0);
    // PCM samples are little-endian, so this third byte is the highest one and the only one that
    // differs between frames.
    samples.push_back(static_cast<uint8_t>(i));
  }
  WriteBytes(m_folder.Path("s.wav"), Riff({Fmt(1, 1, 8000, 24), Chunk("data", samples)}));
  ASSERT_EQ(m_file.Open(m_folder.WidePath("s.wav"), CSoundFile::kReadOnly, 0, 0.0, 0, nullptr), 0);
  CWaveSourceStream stream(&m_file, 0, 5, All());
  auto cursor = stream.OpenCursor(CWaveStream::kRead | CWaveStream::kReverse | kPcm24, nullptr, 3, 0, 0);
  ASSERT_EQ(cursor->TransferBlock(), 3);
  // Frames 4, 3 and 2 arrive in that order with their bytes unswapped: the marker byte still ends
  // each group of three, at offsets 2, 5 and 8.
  auto* bytes = static_cast<uint8_t*>(cursor->GetBuffer());
  EXPECT_EQ(bytes[2], 4);
  EXPECT_EQ(bytes[5], 3);
  EXPECT_EQ(bytes[8], 2);
}

TEST_F(WaveStreamTest, OpenCursorAndCopyChannelRefuseBadRequests) {
  MakeFile(2, 10, CSoundFile::kReadOnly);
  CWaveSourceStream stream(&m_file, 0, 10, All());
  struct SCase {
    int flags;
    int code;
  };
  // The last case is refused with 171 because the file was opened read-only. The two before it ask
  // for formats the stream does not deliver from this 16-bit file.
  for (const SCase& c : {SCase{0x2000 | kFloat, 169}, SCase{CWaveStream::kRead | kPcm8, 170},
                         SCase{CWaveStream::kRead | 5, 170}, SCase{kWriteFloat, 171}}) {
    int rc = 0;
    EXPECT_FALSE(stream.OpenCursor(c.flags, &rc, 4, 0, 0));
    EXPECT_EQ(rc, c.code);
  }
  // A refused open must leave no cursor counted on the stream.
  EXPECT_TRUE(stream.IsUnused());
  // A range of 5 to 5 holds no frames, which makes the stream itself invalid.
  CWaveSourceStream invalid(&m_file, 5, 5, All());
  int rc = 0;
  EXPECT_FALSE(invalid.OpenCursor(kReadFloat, &rc, 4, 0, 0));
  EXPECT_EQ(rc, 168);

  auto cursor = stream.OpenCursor(kReadFloat, &rc, 4, 0, 20);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->GetLength(), 10);  // a range beyond the stream covers all of it
  float channel[8];
  // Channels count from 0 here, so 2 is beyond a stereo stream; the next call asks for 5 frames
  // from a buffer of 4.
  EXPECT_EQ(cursor->CopyChannel(channel, 2, 4), CWaveStream::kRefused);
  EXPECT_EQ(cursor->CopyChannel(channel, 1, 5), CWaveStream::kRefused);
  cursor->SetBuffer(0);
  EXPECT_EQ(cursor->TransferBlock(), CWaveStream::kNoMemory);
}

TEST_F(WaveStreamTest, SourceStreamsConvertAndKeepTheChannelsTheyDoNotUse) {
  MakeFile(2, 10);
  CChannelSet second;
  // Channel sets count from 1: this picks the file's second channel, which becomes channel 0 of
  // the stream.
  second.Add(2);
  CWaveSourceStream stream(&m_file, 0, 10, second);
  ASSERT_TRUE(stream.IsValid());
  EXPECT_EQ(stream.GetChannels(), 1);
  // The file refuses to close while a stream is attached to it.
  EXPECT_EQ(m_file.Close(), CSoundFile::kInUse);
  float frames[10];
  ASSERT_EQ(stream.Transfer(kReadFloat, 0, 10, frames), 10);
  EXPECT_FLOAT_EQ(frames[3], 31 / 32768.0f);
  std::fill(frames, frames + 10, 0.5f);
  // The value 0.5 is stored as 0.5 * 32768 = 16384. In frame 3 the unselected first channel,
  // file[6], must keep its 30.
  ASSERT_EQ(stream.Transfer(kWriteFloat, 0, 10, frames), 10);
  int16_t file[20];
  ASSERT_TRUE(m_file.ReadFrames(0, 10, file));
  EXPECT_EQ(file[6], 30);
  EXPECT_EQ(file[7], 16384);
  EXPECT_EQ(stream.Transfer(kReadFloat, 0, 10, frames), 10);
  EXPECT_EQ(stream.Transfer(kReadFloat, 0, 11, frames), CWaveStream::kRefused);
  EXPECT_EQ(stream.Transfer(kReadFloat, -1, 2, frames), CWaveStream::kRefused);
  EXPECT_EQ(stream.Transfer(kReadFloat, 0, 0, frames), 0);

  CChannelSet none;
  // The file has two channels, so a set of channel 3 alone selects nothing in it.
  none.Add(3);
  EXPECT_FALSE(CWaveSourceStream(&m_file, 0, 10, none).IsValid());
}

TEST_F(WaveStreamTest, CopyStreamsAreWindowsOnTheirMaster) {
  MakeFile(1, 10);
  CWaveSourceStream master(&m_file, 2, 10, All());
  struct SCase {
    int begin, end, code;
  };
  // Bounds count in the master's own frame numbers, here 2 to 10, not from 0. So 1 lies before the
  // master, 11 lies past it, and 4 to 4 is empty; -1 takes the master's bound.
  for (const SCase& c : {SCase{-1, -1, 0}, SCase{1, 5, 208}, SCase{4, 4, 210}, SCase{4, 11, 209}}) {
    int rc = -1;
    CWaveCopyStream copy(&master, &rc, c.begin, c.end);
    EXPECT_EQ(rc, c.code);
    EXPECT_EQ(copy.IsValid(), c.code == 0);
  }
  int rc = -1;
  CWaveCopyStream none(nullptr, &rc, -1, -1);
  EXPECT_EQ(rc, 207);

  CWaveCopyStream copy(&master, &rc, 4, 8);
  EXPECT_FALSE(master.IsUnused());
  EXPECT_EQ(copy.GetLength(), 4);
  // Cursor bounds count from the copy's own start: its length is 4, so an end of 5 is refused.
  EXPECT_FALSE(copy.OpenCursor(CWaveStream::kRead | kPcm16, &rc, 4, 2, 5));
  EXPECT_EQ(rc, 172);
  // Bounds of -1 open the whole copy, file frames 4 to 7, in one block shorter than the buffer of
  // 8.
  auto cursor = copy.OpenCursor(CWaveStream::kRead | kPcm16, &rc, 8, -1, -1);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(ReadAll(*cursor), (std::vector<int>{40, 50, 60, 70}));
}

// Each thread reads the whole stream through its own cursor.
TEST_F(WaveStreamTest, CursorsOfSeveralThreadsReadOnTheirOwn) {
  MakeFile(2, 3000);
  CWaveSourceStream stream(&m_file, 0, 3000, All());
  std::vector<long long> sums(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Block sizes of 64, 101, 138 and 175 frames keep the threads from walking the file in step.
      // Each thread adds to its own element of sums, so the vector needs no lock.
      auto cursor = stream.OpenCursor(kReadFloat, nullptr, 64 + t * 37, 0, 0);
      std::vector<float> channel(static_cast<size_t>(cursor->GetBufferFrames()));
      for (int n; (n = cursor->TransferBlock()) > 0;) {
        cursor->CopyChannel(channel.data(), 1, n);
        for (int i = 0; i < n; ++i)
          sums[static_cast<size_t>(t)] += std::lround(channel[static_cast<size_t>(i)] * 32768);
      }
    });
  for (std::thread& thread : threads) thread.join();
  long long expected = 0;
  // Channel index 1 of frame i holds i * 10 + 1, at most 29991, which fits PCM16.
  for (int i = 0; i < 3000; ++i) expected += i * 10 + 1;
  EXPECT_EQ(sums, std::vector<long long>(4, expected));
  EXPECT_TRUE(stream.IsUnused());
}

}  // namespace
