#include "audio/files/sound_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "audio/files/sound_file_test_support.h"
#include "audio/formats/sample_format.h"
#include "items/table/shell_table.h"

namespace {

constexpr uint32_t kRead = CSoundFile::kReadOnly;
constexpr uint32_t kWrite = CSoundFile::kReadWrite;

Bytes Data(std::initializer_list<uint8_t> bytes) { return Chunk("data", Bytes(bytes)); }
Bytes Pcm16Mono() { return Fmt(1, 1, 8000, 16); }

Bytes SfHeader(int count, int recordBytes, int channels, float rate, int format, int kind) {
  Bytes h(64, 0);
  h[0] = 'S';
  h[1] = 'F';
  std::memcpy(h.data() + 43, &rate, 4);
  h[47] = static_cast<uint8_t>(channels);
  h[48] = static_cast<uint8_t>(format);
  h[49] = static_cast<uint8_t>(kind);
  h[50] = static_cast<uint8_t>(count);
  h[51] = static_cast<uint8_t>(count >> 8);
  h[52] = static_cast<uint8_t>(recordBytes);
  h.resize(64 + static_cast<size_t>(count) * 16 + 8, 0);
  return h;
}

class SoundFileTest : public testing::Test {
 protected:
  std::wstring Put(const std::string& name, const Bytes& bytes) {
    WriteBytes(m_folder.Path(name), bytes);
    return m_folder.WidePath(name);
  }
  int Open(CSoundFile& file, const std::wstring& path, uint32_t mode = kWrite) {
    return file.Open(path, mode, 0, 0.0, 0, nullptr);
  }
  CTempFolder m_folder;
};

struct SReaderCase {
  const char* name;
  Bytes bytes;
  int result;
  int format = 0;
  int channels = 0;
  int64_t frames = 0;
};

TEST_F(SoundFileTest, ReaderCorpusGivesCodesAndLeavesFilesUntouched) {
  Bytes lyingDir5 = Riff({Pcm16Mono(), Chunk("dir5", Bytes(20), 2000000), Data({1, 0})});
  const SReaderCase cases[] = {
      {"plain", Riff({Pcm16Mono(), Data({1, 0, 2, 0})}), 0, kPcm16, 1, 2},
      {"lists around fmt", Riff({Chunk("LIST", Bytes(6)), Pcm16Mono(), Chunk("LIST", Bytes(2)), Data({1, 0})}), 0,
       kPcm16, 1, 1},
      {"data before fmt", Riff({Data({1, 0}), Pcm16Mono()}), CSoundFile::kNotSoundFile},
      {"odd chunk skipped by its size", Riff({Chunk("abcd", Bytes(3)), Pcm16Mono(), Data({1, 0})}), 0, kPcm16, 1, 1},
      {"odd chunk with a pad byte", Riff({Chunk("LIST", Bytes{1, 2, 3, 0}, 3), Pcm16Mono(), Data({1, 0})}), 0, kPcm16,
       1, 1},
      {"dir5 of 30 bytes", Riff({Pcm16Mono(), Chunk("dir5", Bytes(30)), Data({1, 0})}), CSoundFile::kNotSoundFile},
      {"dir5 after data", Riff({Pcm16Mono(), Data({1, 0}), Chunk("dir5", Bytes(30))}), 0, kPcm16, 1, 1},
      {"extensible 24 bit", Riff({Fmt(0xFFFE, 2, 48000, 24), Data({1, 2, 3, 4, 5, 6})}), 0, kPcm24, 2, 1},
      {"extensible 16 bit", Riff({Fmt(0xFFFE, 1, 8000, 16), Data({1, 0})}), CSoundFile::kNotSoundFile},
      {"20 bit", Riff({Fmt(1, 1, 8000, 20), Data({1, 2, 3})}), 0, kPcm24, 1, 1},
      {"float", Riff({Fmt(3, 1, 8000, 32), Data({0, 0, 0, 0})}), 0, kFloat, 1, 1},
      {"float 3890", Riff({Fmt(3890, 1, 8000, 32), Data({0, 0, 0, 0})}), 0, kFloat, 1, 1},
      {"float 64 bit", Riff({Fmt(3, 1, 8000, 64), Data({0})}), CSoundFile::kNotSoundFile},
      {"8 bit", Riff({Fmt(1, 1, 8000, 8), Data({1, 2, 3})}), 0, kPcm8, 1, 3},
      {"32 bit", Riff({Fmt(1, 1, 8000, 32), Data({1, 2, 3, 4})}), 0, kPcm32, 1, 1},
      {"a-law", Riff({Fmt(6, 1, 8000, 8), Data({0xD5, 0x55})}), 0, kPcm16, 1, 2},
      {"0 channels", Riff({Fmt(1, 0, 8000, 16), Data({1, 0})}), CSoundFile::kNotSoundFile},
      {"257 channels", Riff({Fmt(1, 257, 8000, 16), Data({1, 0})}), CSoundFile::kNotSoundFile},
      {"rate 0", Riff({Fmt(1, 1, 0, 16), Data({1, 0})}), CSoundFile::kNotSoundFile},
      {"short fmt", Riff({Chunk("fmt ", Bytes(14)), Data({1, 0})}), CSoundFile::kNotSoundFile},
      {"short header", Bytes{'R', 'I', 'F', 'F', 0, 0}, CSoundFile::kNotSoundFile},
      {"no data", Riff({Pcm16Mono()}), CSoundFile::kNotSoundFile},
      {"data size past the end", Riff({Pcm16Mono(), Chunk("data", Bytes{1, 0, 2, 0}, 0x7FFFFFF0)}), 0, kPcm16, 1, 2},
      {"directory past the end", lyingDir5, CSoundFile::kNotSoundFile},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, CSoundFile::kNotSoundFile},
      {"sf", SfHeader(64, 16, 2, 16000.0f, 2, 3), 0, kPcm16, 2, 2},
      {"sf 63 records", SfHeader(63, 16, 1, 16000.0f, 2, 3), CSoundFile::kNotSoundFile},
      {"sf 1025 records", SfHeader(1025, 16, 1, 16000.0f, 2, 3), CSoundFile::kNotSoundFile},
      {"sf records of 32", SfHeader(64, 32, 1, 16000.0f, 2, 3), CSoundFile::kNotSoundFile},
      {"sf rate 0.5", SfHeader(64, 16, 1, 0.5f, 2, 3), CSoundFile::kNotSoundFile},
  };
  for (const SReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring path = Put("corpus.wav", c.bytes);
    CSoundFile file;
    ASSERT_EQ(Open(file, path), c.result);
    EXPECT_EQ(file.GetSampleFormat(), c.format);
    EXPECT_EQ(file.GetChannels(), c.channels);
    EXPECT_EQ(file.GetFrameCount(), c.frames);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadBytes(m_folder.Path("corpus.wav")), c.bytes);
  }
}

TEST_F(SoundFileTest, ARefusedHeaderSaysWhatIsWrongWithIt) {
  Bytes notWave = Riff({Pcm16Mono(), Data({1, 0})});
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  const struct {
    const char* name;
    Bytes bytes;
    const wchar_t* problem;
  } cases[] = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, L"neither an SF nor a RIFF/WAVE header"},
      {"short RIFF", Bytes{'R', 'I', 'F', 'F', 0, 0}, L"RIFF header: shorter than 12 bytes"},
      {"other RIFF form", notWave, L"RIFF header: no WAVE form"},
      {"no fmt", Riff({Chunk("LIST", Bytes(4))}), L"no \"fmt \" chunk"},
      {"data before fmt", Riff({Data({1, 0}), Pcm16Mono()}), L"no \"data\" chunk"},
      {"short fmt", Riff({Chunk("fmt ", Bytes(14)), Data({1, 0})}),
       L"\"fmt \" chunk of 14 bytes (16 at least expected)"},
      {"bad dir5", Riff({Pcm16Mono(), Chunk("dir5", Bytes(30)), Data({1, 0})}),
       L"\"dir5\" chunk of 30 bytes (a multiple of 20 expected)"},
      {"dir5 past the end", Riff({Pcm16Mono(), Chunk("dir5", Bytes(20), 2000000), Data({1, 0})}),
       L"\"dir5\" chunk of 2000000 bytes runs past the end of the file"},
      {"0 channels", Riff({Fmt(1, 0, 8000, 16), Data({1, 0})}), L"\"fmt \" chunk: 0 channels (1 to 256 expected)"},
      {"rate 0", Riff({Fmt(1, 1, 0, 16), Data({1, 0})}), L"\"fmt \" chunk: sampling rate 0 (1 to 2000000 expected)"},
      {"float 64 bit", Riff({Fmt(3, 1, 8000, 64), Data({0})}),
       L"\"fmt \" chunk: format tag 3 with 64 bits per sample is not supported"},
      {"sf 63 records", SfHeader(63, 16, 1, 16000.0f, 2, 3), L"SF header: 63 directory records (64 to 1024 expected)"},
      {"sf records of 32", SfHeader(64, 32, 1, 16000.0f, 2, 3),
       L"SF header: directory records of 32 bytes (16 expected)"},
      {"sf rate 0.5", SfHeader(64, 16, 1, 0.5f, 2, 3), L"SF header: sampling rate 0.5 (1 to 192000 expected)"},
      {"sf format 3", SfHeader(64, 16, 1, 16000.0f, 3, 3), L"SF header: sample format 3 (1 or 2 expected)"},
      {"sf kind 0", SfHeader(64, 16, 1, 16000.0f, 2, 0), L"SF header: sample kind 0 (1 to 3 expected)"},
      {"sf short", Bytes{'S', 'F', 1}, L"SF header: shorter than 64 bytes"},
  };
  CSoundFile file;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(file, Put("bad.wav", c.bytes)), CSoundFile::kNotSoundFile);
    EXPECT_EQ(file.GetOpenProblem(), c.problem);
  }
  ASSERT_EQ(Open(file, Put("good.wav", Riff({Pcm16Mono(), Data({1, 0})}))), 0);
  EXPECT_EQ(file.GetOpenProblem(), L"");
}

// A file cut short, as by a copy that stopped or a recorder still at work:
// a cut header is refused with its reason; past the header the file is read
// as far as it goes, its length is what it holds and the bytes the header
// promised beyond are counted. Stereo PCM16, frames of 4 bytes.
TEST_F(SoundFileTest, ACutFileIsReadAsFarAsItGoes) {
  Bytes samples(40);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i + 1);
  const Bytes wave = Riff({Fmt(1, 2, 8000, 16), Chunk("data", samples)});  // 84 bytes, data at 44
  Bytes sf = SfHeader(64, 16, 2, 8000.0f, 2, 3);
  sf.resize(64 + 64 * 16);  // data at 1088
  sf.insert(sf.end(), samples.begin(), samples.end());
  const struct {
    const char* name;
    const Bytes& whole;
    size_t cut;
    int result;
    int64_t frames;
    int64_t missing;
    const wchar_t* problem;
  } cases[] = {
      {"wave inside the RIFF header", wave, 6, CSoundFile::kNotSoundFile, 0, 0, L"RIFF header: shorter than 12 bytes"},
      {"wave inside fmt", wave, 30, CSoundFile::kNotSoundFile, 0, 0,
       L"\"fmt \" chunk of 16 bytes runs past the end of the file"},
      {"wave inside the data chunk's header", wave, 40, CSoundFile::kNotSoundFile, 0, 0, L"no \"data\" chunk"},
      {"wave before the first frame", wave, 44, 0, 0, 40, L""},
      {"wave inside frame 4", wave, 44 + 3 * 4 + 1, 0, 3, 27, L""},
      {"wave after frame 9", wave, 80, 0, 9, 4, L""},
      {"whole wave", wave, 84, 0, 10, 0, L""},
      {"sf inside the header", sf, 40, CSoundFile::kNotSoundFile, 0, 0, L"SF header: shorter than 64 bytes"},
      {"sf inside the directory", sf, 500, 0, 0, 588, L""},
      {"sf inside frame 4", sf, 1088 + 3 * 4 + 2, 0, 3, 2, L""},
      {"whole sf", sf, sf.size(), 0, 10, 0, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSoundFile file;
    ASSERT_EQ(Open(file, Put("cut.wav", Bytes(c.whole.begin(), c.whole.begin() + static_cast<ptrdiff_t>(c.cut))),
                   kRead),
              c.result);
    EXPECT_EQ(file.GetOpenProblem(), c.problem);
    EXPECT_EQ(file.GetFrameCount(), c.frames);
    EXPECT_EQ(file.GetMissingBytes(), c.missing);
    if (c.frames == 0) continue;
    // The frames held read as they are; the file's last frame is the last.
    Bytes frames(static_cast<size_t>(c.frames) * 4);
    ASSERT_TRUE(file.ReadFrames(0, c.frames, frames.data()));
    EXPECT_EQ(frames, Bytes(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(frames.size())));
  }
}

// A cut file that is written at its end fills the bytes it misses, as a
// recorder finishing its work would; a crop makes the kept frames the whole
// data. Mono PCM16: the header promises 10 frames, the file holds 4.
TEST_F(SoundFileTest, WritesFillWhatACutFileMissesAndACropEndsIt) {
  Bytes wave = Riff({Pcm16Mono(), Chunk("data", Bytes(20, 1))});
  wave.resize(44 + 8);
  const std::wstring path = Put("cut.wav", wave);
  CSoundFile file;
  ASSERT_EQ(Open(file, path, kWrite), 0);
  ASSERT_EQ(file.GetMissingBytes(), 12);
  const Bytes frames(8, 2);
  ASSERT_TRUE(file.WriteFrames(4, 2, frames.data()));
  EXPECT_EQ(file.GetFrameCount(), 6);
  EXPECT_EQ(file.GetMissingBytes(), 8);
  ASSERT_TRUE(file.WriteFrames(2, 2, frames.data()));  // inside the data: nothing new
  EXPECT_EQ(file.GetMissingBytes(), 8);
  ASSERT_TRUE(file.Crop(0, 5));
  EXPECT_EQ(file.GetFrameCount(), 5);
  EXPECT_EQ(file.GetMissingBytes(), 0);
  ASSERT_TRUE(file.WriteFrames(5, 4, frames.data()));
  EXPECT_EQ(file.GetFrameCount(), 9);
  EXPECT_EQ(file.GetMissingBytes(), 0);
}

// A raw file states no size: only a cut inside its header or last frame
// leaves bytes missing.
TEST_F(SoundFileTest, ARawFileMissesTheRestOfItsHeaderOrLastFrame) {
  const struct {
    size_t bytes;
    int64_t header;
    int64_t frames;
    int64_t missing;
  } cases[] = {{100, 100, 0, 0}, {50, 100, 0, 50}, {107, 100, 1, 1}, {108, 100, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    CSoundFile file;
    ASSERT_EQ(file.Open(Put("cut.raw", Bytes(c.bytes)), kRead | CSoundFile::kRaw | kPcm16, 2, 8000.0, c.header, nullptr),
              0);
    EXPECT_EQ(file.GetFrameCount(), c.frames);
    EXPECT_EQ(file.GetMissingBytes(), c.missing);
  }
}

TEST_F(SoundFileTest, NewWaveFilesHaveTheFixedHeaderAndTrueSizesAfterWriting) {
  std::wstring path = m_folder.WidePath("new.wav");
  CSoundFile file;
  ASSERT_EQ(file.Create(path, kFloat | CSoundFile::kRiffWave, 2, 44100.7, nullptr), 0);
  EXPECT_EQ(file.GetFrameCount(), 0);
  ASSERT_EQ(file.Close(), 0);
  Bytes golden = Riff({Fmt(3, 2, 44100, 32), Chunk("data", {})});
  golden[4] = 36;
  EXPECT_EQ(ReadBytes(m_folder.Path("new.wav")), golden);

  std::filesystem::remove(m_folder.Path("new.wav"));
  ASSERT_EQ(file.Create(path, kPcm16 | CSoundFile::kRiffWave, 2, 16000.0, nullptr), 0);
  std::vector<int16_t> frames(200, 7);
  ASSERT_TRUE(file.WriteFrames(0, 100, frames.data()));
  EXPECT_EQ(file.GetFrameCount(), 100);
  ASSERT_EQ(file.Close(), 0);
  Bytes bytes = ReadBytes(m_folder.Path("new.wav"));
  ASSERT_EQ(bytes.size(), 444u);
  EXPECT_EQ(bytes[4] | (bytes[5] << 8), 436);
  EXPECT_EQ(bytes[40] | (bytes[41] << 8), 400);

  // An existing sound file opens read-only; another file stays as it is.
  EXPECT_EQ(file.Create(path, kPcm16 | CSoundFile::kRiffWave, 1, 8000.0, nullptr), 0);
  EXPECT_EQ(file.GetAccessMode(), kRead);
  EXPECT_EQ(file.GetChannels(), 2);
  file.Close();
  std::wstring text = Put("notes.txt", Bytes{'a', 'b'});
  EXPECT_EQ(file.Create(text, kPcm16 | CSoundFile::kRiffWave, 1, 8000.0, nullptr), CSoundFile::kNotSoundFile);
  EXPECT_EQ(ReadBytes(m_folder.Path("notes.txt")), (Bytes{'a', 'b'}));
  // Bad layouts write nothing and leave no file.
  EXPECT_EQ(file.Create(m_folder.WidePath("bad.wav"), kPcm16 | CSoundFile::kRiffWave, 0, 8000.0, nullptr),
            CSoundFile::kHeaderFailed);
  EXPECT_FALSE(std::filesystem::exists(m_folder.Path("bad.wav")));
  // A dangling link names the file to make; the link stays.
  std::filesystem::create_symlink("made.wav", m_folder.Path("dang.wav"));
  ASSERT_EQ(file.Create(m_folder.WidePath("dang.wav"), kPcm16 | CSoundFile::kRiffWave, 1, 8000.0, nullptr), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadBytes(m_folder.Path("made.wav")).size(), 44u);
  EXPECT_TRUE(std::filesystem::is_symlink(m_folder.Path("dang.wav")));
}

TEST_F(SoundFileTest, NewSfFilesHaveTheirDataBehindTheDirectory) {
  CSoundFile file;
  ASSERT_EQ(file.Create(m_folder.WidePath("new.sf"), kPcm8 | CSoundFile::kSf, 1, 16000.0, nullptr), 0);
  EXPECT_EQ(file.GetFileType(), CSoundFile::kSf);
  uint8_t frame = 200;
  ASSERT_TRUE(file.WriteFrames(0, 1, &frame));
  file.Close();
  // 'S' 'F', the rate as a single at 43, channels, format, kind, 1024
  // records of 16 bytes, the last one ending the directory; then the data.
  Bytes golden(16449, 0);
  golden[0] = 'S';
  golden[1] = 'F';
  const float rate = 16000.0f;
  std::memcpy(golden.data() + 43, &rate, 4);
  golden[47] = 1;
  golden[48] = 1;
  golden[49] = 2;
  golden[51] = 4;
  golden[52] = 16;
  golden[16448 - 16] = 255;
  golden[16448] = 200;
  EXPECT_EQ(ReadBytes(m_folder.Path("new.sf")), golden);
  EXPECT_EQ(file.Create(m_folder.WidePath("float.sf"), kFloat | CSoundFile::kSf, 1, 16000.0, nullptr),
            CSoundFile::kHeaderFailed);
}

TEST_F(SoundFileTest, FilesAreHeldExclusivelyAndClosedOnlyWithoutUsers) {
  std::wstring path = Put("a.wav", Riff({Pcm16Mono(), Data({1, 0})}));
  CSoundFile first, second;
  ASSERT_EQ(Open(first, path), 0);
  EXPECT_EQ(Open(first, path), CSoundFile::kInUse);
  unsigned error = 0;
  EXPECT_EQ(second.Open(path, kRead, 0, 0.0, 0, &error), CSoundFile::kCannotOpen);
  EXPECT_EQ(error, static_cast<unsigned>(EWOULDBLOCK));
  EXPECT_EQ(second.Create(path, kPcm16 | CSoundFile::kRiffWave, 1, 8000.0, nullptr), CSoundFile::kCannotCreate);
  first.AddUser();
  EXPECT_EQ(first.Close(), CSoundFile::kInUse);
  first.RemoveUser();
  EXPECT_EQ(first.Close(), 0);
  EXPECT_EQ(Open(second, path), 0);
  EXPECT_EQ(Open(first, m_folder.WidePath("missing.wav")), CSoundFile::kCannotOpen);
}

TEST_F(SoundFileTest, ReadingPastTheEndGivesSilenceInEveryFormat) {
  struct SCase {
    Bytes fmt;
    int sampleBytes;
    Bytes silence;
  };
  const SCase cases[] = {
      {Fmt(1, 1, 8000, 8), 1, {128}},
      {Fmt(1, 1, 8000, 16), 2, {0, 0}},
      {Fmt(1, 1, 8000, 24), 3, {0, 0, 0}},
      {Fmt(1, 1, 8000, 32), 4, {0, 0, 0, 0}},
      {Fmt(3, 1, 8000, 32), 4, {0, 0, 0, 0}},
      {Fmt(6, 1, 8000, 8), 2, {0, 0}},
  };
  for (const SCase& c : cases) {
    bool aLaw = c.fmt[8] == 6;
    int fileBytes = aLaw ? 1 : c.sampleBytes;
    std::wstring path = Put("s.wav", Riff({c.fmt, Chunk("data", Bytes(static_cast<size_t>(10 * fileBytes), 0x55))}));
    CSoundFile file;
    ASSERT_EQ(Open(file, path, kRead), 0);
    Bytes buffer(static_cast<size_t>(10 * c.sampleBytes), 0xEE);
    ASSERT_TRUE(file.ReadFrames(6, 10, buffer.data()));
    if (aLaw) {
      EXPECT_EQ(buffer[0] | (buffer[1] << 8), 0xFFF8);  // 0x55 is -8
    }
    for (int i = 4; i < 10; ++i)
      EXPECT_TRUE(std::equal(c.silence.begin(), c.silence.end(), buffer.begin() + i * c.sampleBytes)) << i;
  }
}

// A write that starts beyond the end leaves a gap, which must read as
// silence once the file is opened again: zero bytes would be PCM8's most
// negative sample and a loud A-law one. Mono files of 4 frames (unless
// stated); frames 8 and 9 are written, the frames between are the gap.
TEST_F(SoundFileTest, AGapLeftByAWritePastTheEndIsSilenceInEveryFormat) {
  struct SCase {
    const char* name;
    Bytes file;
    uint32_t raw;   // the raw layout's format, 0 for a file with a header
    Bytes silence;  // one sample as read
    int64_t end = 4;  // the frames before the gap
  };
  auto wave = [](int tag, int bits, int fileBytes) {
    return Riff({Fmt(tag, 1, 8000, bits), Chunk("data", Bytes(static_cast<size_t>(4 * fileBytes), 0x40))});
  };
  Bytes sf = SfHeader(64, 16, 1, 8000.0f, 1, 2);
  sf.resize(64 + 64 * 16);
  sf.insert(sf.end(), 4, 0x40);
  const SCase cases[] = {
      {"PCM8", wave(1, 8, 1), 0, {128}},
      // The pad byte after an odd "data" chunk is in the gap.
      {"PCM8 with a pad byte", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {0x40, 0x40, 0x40, 0}, 3)}), 0, {128}, 3},
      {"PCM16", wave(1, 16, 2), 0, {0, 0}},
      {"PCM24", wave(1, 24, 3), 0, {0, 0, 0}},
      {"PCM32", wave(1, 32, 4), 0, {0, 0, 0, 0}},
      {"FLOAT", wave(3, 32, 4), 0, {0, 0, 0, 0}},
      // A-law has no code for 0: its silence is the code nearest to it.
      {"A-law", wave(6, 8, 1), 0, {8, 0}},
      {"SF PCM8", sf, 0, {128}},
      {"raw PCM8", Bytes(4, 0x40), CSoundFile::kRaw | kPcm8, {128}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = Put("gap", c.file);
    CSoundFile file;
    ASSERT_EQ(file.Open(path, kWrite | c.raw, 1, 8000.0, 0, nullptr), 0);
    const size_t sampleBytes = c.silence.size();
    const Bytes written(2 * sampleBytes, 0x40);
    ASSERT_TRUE(file.WriteFrames(8, 2, written.data()));
    ASSERT_EQ(file.Close(), 0);
    ASSERT_EQ(file.Open(path, kRead | c.raw, 1, 8000.0, 0, nullptr), 0);
    EXPECT_EQ(file.GetFrameCount(), 10);
    for (int64_t frame = c.end; frame < 8; ++frame) {
      Bytes sample(sampleBytes, 0xEE);
      ASSERT_TRUE(file.ReadFrames(frame, 1, sample.data()));
      EXPECT_EQ(sample, c.silence) << "frame " << frame;
    }
  }
}

TEST_F(SoundFileTest, RawLayoutsAreCheckedAndNeverNegative) {
  std::wstring path = Put("raw.pcm", Bytes(1100, 1));
  CSoundFile file;
  ASSERT_EQ(file.Open(path, kRead | CSoundFile::kRaw | kPcm16, 1, 16000.0, 100, nullptr), 0);
  EXPECT_EQ(file.GetFrameCount(), 500);
  file.Close();
  EXPECT_EQ(file.Open(path, kRead | CSoundFile::kRaw | kPcm16, 257, 16000.0, 0, nullptr), CSoundFile::kNotSoundFile);
  EXPECT_EQ(file.Open(path, kRead | CSoundFile::kRaw | kPcm16, 1, 0.5, 0, nullptr), CSoundFile::kNotSoundFile);
  EXPECT_EQ(file.Open(path, kRead | CSoundFile::kRaw | 5, 1, 16000.0, 0, nullptr), CSoundFile::kNotSoundFile);
  ASSERT_EQ(file.Open(path, kRead | CSoundFile::kRaw | kPcm16, 1, 16000.0, 5000, nullptr), 0);
  EXPECT_EQ(file.GetFrameCount(), 0);
}

TEST_F(SoundFileTest, ChunksAfterTheDataNeverBecomeSamples) {
  Bytes list = Chunk("LIST", Bytes{'I', 'N', 'F', 'O'});
  Bytes original = Riff({Pcm16Mono(), Data({1, 0, 2, 0}), list});
  std::wstring path = Put("tail.wav", original);
  CSoundFile file;
  ASSERT_EQ(Open(file, path), 0);
  int16_t frames[2] = {5, 6};
  EXPECT_TRUE(file.WriteFrames(0, 2, frames));
  EXPECT_FALSE(file.WriteFrames(1, 2, frames));
  EXPECT_EQ(file.GetFrameCount(), 2);
  file.Close();
  Bytes bytes = ReadBytes(m_folder.Path("tail.wav"));
  ASSERT_EQ(bytes.size(), original.size());
  EXPECT_TRUE(std::equal(list.begin(), list.end(), bytes.end() - static_cast<long>(list.size())));
  EXPECT_EQ(bytes[40], 4);  // the data size stays
}

TEST_F(SoundFileTest, CropKeepsItsRangeAndWhatFollowsTheData) {
  Bytes samples;
  for (int i = 0; i < 100; ++i) Append16(samples, static_cast<uint32_t>(i));
  Bytes list = Chunk("LIST", Bytes{'I', 'N', 'F', 'O'});
  std::wstring path = Put("crop.wav", Riff({Pcm16Mono(), Chunk("data", samples), list}));
  CSoundFile file;
  ASSERT_EQ(Open(file, path), 0);
  EXPECT_TRUE(file.Crop(0, 100));
  EXPECT_FALSE(file.Crop(20, 10));
  ASSERT_TRUE(file.Crop(10, 20));
  EXPECT_EQ(file.GetFrameCount(), 10);
  int16_t first = 0;
  ASSERT_TRUE(file.ReadFrames(0, 1, &first));
  EXPECT_EQ(first, 10);
  // Still held: the new file is as exclusive as the old one was.
  CSoundFile other;
  EXPECT_EQ(Open(other, path), CSoundFile::kCannotOpen);
  file.Close();
  Bytes bytes = ReadBytes(m_folder.Path("crop.wav"));
  ASSERT_EQ(bytes.size(), 44u + 20u + list.size());
  EXPECT_EQ(bytes[40], 20);
  EXPECT_EQ(bytes[4], bytes.size() - 8);
  EXPECT_TRUE(std::equal(list.begin(), list.end(), bytes.end() - static_cast<long>(list.size())));

  // A file whose data is last loses only its tail; read-only files refuse.
  std::wstring tail = Put("tail.wav", Riff({Pcm16Mono(), Chunk("data", samples)}));
  ASSERT_EQ(Open(file, tail), 0);
  ASSERT_TRUE(file.Crop(0, 30));
  file.Close();
  EXPECT_EQ(ReadBytes(m_folder.Path("tail.wav")).size(), 44u + 60u);
  ASSERT_EQ(Open(file, tail, kRead), 0);
  EXPECT_FALSE(file.Crop(0, 10));
}

TEST_F(SoundFileTest, SizesAre64BitUpTo4Gigabytes) {
  // A sparse 3 GB data chunk: frame indices beyond 2^31 bytes read and write.
  const int64_t dataBytes = 3LL << 30;
  std::filesystem::path big = m_folder.Path("big.wav");
  WriteBytes(big, Riff({Pcm16Mono(), Chunk("data", {}, dataBytes)}));
  ASSERT_EQ(::truncate(big.c_str(), 44 + dataBytes), 0);
  CSoundFile file;
  ASSERT_EQ(Open(file, big.wstring()), 0);
  ASSERT_EQ(file.GetFrameCount(), dataBytes / 2);
  int16_t sample = 1234;
  ASSERT_TRUE(file.WriteFrames(dataBytes / 2, 1, &sample));
  EXPECT_EQ(file.GetFrameCount(), dataBytes / 2 + 1);
  sample = 0;
  ASSERT_TRUE(file.ReadFrames(dataBytes / 2, 1, &sample));
  EXPECT_EQ(sample, 1234);
  file.Close();
  Bytes header(44);
  int fd = ::open(big.c_str(), O_RDONLY);
  ASSERT_EQ(::read(fd, header.data(), 44), 44);
  ::close(fd);
  uint32_t stated = header[40] | (header[41] << 8) | (header[42] << 16) | (uint32_t{header[43]} << 24);
  EXPECT_EQ(stated, static_cast<uint32_t>(dataBytes + 2));
}

uint32_t Stated(const Bytes& header, size_t offset) {
  return header[offset] | (header[offset + 1] << 8) | (header[offset + 2] << 16) |
         (uint32_t{header[offset + 3]} << 24);
}

// The sizes a written file gets at its close: a file the system keeps from
// growing past a limit answers the system's error and keeps its header as
// it was; one grown (by another program) past what a RIFF size states
// answers EFBIG, and its header states the whole frames that fit, which
// read back.
TEST_F(SoundFileTest, SizesThatCannotBeWrittenAtCloseAnswerAnError) {
  constexpr int64_t kFitting = (0xFFFFFFFFLL + 8 - 44) / 2;
  const struct {
    const char* name;
    rlim_t fileSizeLimit;  // while the file is closed
    int64_t grownTo;       // bytes, 0: as written
    int64_t stated;        // frames the header states after the close, -1: as before
  } cases[] = {
      {"limited.wav", 4, 0, -1},
      {"huge.wav", RLIM_INFINITY, 5LL << 30, kFitting},
  };
  for (const auto& c : cases) {
    CSoundFile file;
    ASSERT_EQ(file.Create(m_folder.WidePath(c.name), kPcm16 | CSoundFile::kRiffWave, 1, 8000.0, nullptr), 0);
    const int16_t sample = 1234;
    ASSERT_TRUE(file.WriteFrames(0, 1, &sample));
    if (c.grownTo > 0) {
      ASSERT_EQ(::truncate(m_folder.Path(c.name).c_str(), c.grownTo), 0);
      ASSERT_TRUE(file.WriteFrames(1, 1, &sample));
    }
    Bytes header(44);
    int fd = ::open(m_folder.Path(c.name).c_str(), O_RDONLY);
    ASSERT_EQ(::read(fd, header.data(), 44), 44);
    unsigned error = 0;
    {
      CFileSizeLimit limit(c.fileSizeLimit);
      EXPECT_EQ(file.Close(&error), CSoundFile::kCannotWrite) << c.name;
    }
    EXPECT_EQ(error, static_cast<unsigned>(EFBIG)) << c.name;
    EXPECT_FALSE(file.IsOpen());
    Bytes after(44);
    ASSERT_EQ(::pread(fd, after.data(), 44, 0), 44);
    ::close(fd);
    if (c.stated < 0) {
      EXPECT_EQ(after, header) << c.name;
      continue;
    }
    EXPECT_EQ(Stated(after, 40), static_cast<uint32_t>(c.stated * 2)) << c.name;
    EXPECT_EQ(Stated(after, 4), static_cast<uint32_t>(36 + c.stated * 2)) << c.name;
    ASSERT_EQ(Open(file, m_folder.WidePath(c.name), kRead), 0) << c.name;
    EXPECT_EQ(file.GetFrameCount(), c.stated) << c.name;
    int16_t back[2] = {};
    ASSERT_TRUE(file.ReadFrames(0, 2, back));
    EXPECT_EQ(back[0], sample);
    EXPECT_EQ(back[1], sample);
  }
}

// Whether the folder's file system keeps a file of holes small.
bool SupportsSparseFiles(const std::filesystem::path& probe) {
  const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  struct stat info {};
  const bool sparse = fd >= 0 && ::ftruncate(fd, 1LL << 30) == 0 && ::fstat(fd, &info) == 0 &&
                      info.st_blocks * 512 < (1LL << 20);
  if (fd >= 0) ::close(fd);
  ::unlink(probe.c_str());
  return sparse;
}


// A write that reaches the largest file a RIFF header can state stops
// there: the frames before the limit are written and counted, the header
// states them at the close, and they read back.
TEST_F(SoundFileTest, WritesStopAtTheLargestFileTheHeaderCanState) {
  if (!SupportsSparseFiles(m_folder.Path("probe"))) {
    GTEST_SKIP() << "no sparse files in the temporary folder";
  }
  const std::wstring path = m_folder.WidePath("grow.wav");
  constexpr int kChannels = 8;
  constexpr int64_t kFrameBytes = kChannels * 4;
  constexpr int64_t kMaxFrames = (0xFFFFFFFFLL + 8 - 44) / kFrameBytes;
  constexpr int64_t kFarFrame = 134217700;
  std::vector<float> frames(100 * kChannels);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<float>(i + 1);
  CSoundFile file;
  ASSERT_EQ(file.Create(path, kFloat | CSoundFile::kRiffWave, kChannels, 16000.0, nullptr), 0);
  ASSERT_TRUE(file.WriteFrames(0, 100, frames.data()));
  EXPECT_FALSE(file.WriteFrames(kFarFrame, 100, frames.data()));
  EXPECT_EQ(file.GetWriteFailure().m_nError, EFBIG);
  EXPECT_EQ(file.GetWriteFailure().m_nFrames, kMaxFrames - kFarFrame);
  EXPECT_EQ(file.GetFrameCount(), kMaxFrames);
  EXPECT_EQ(file.Close(), 0);
  Bytes header(44);
  int fd = ::open(m_folder.Path("grow.wav").c_str(), O_RDONLY);
  ASSERT_EQ(::read(fd, header.data(), 44), 44);
  ::close(fd);
  EXPECT_EQ(Stated(header, 40), static_cast<uint32_t>(kMaxFrames * kFrameBytes));
  EXPECT_EQ(Stated(header, 4), static_cast<uint32_t>(36 + kMaxFrames * kFrameBytes));
  ASSERT_EQ(Open(file, path, kRead), 0);
  EXPECT_EQ(file.GetFrameCount(), kMaxFrames);
  std::vector<float> back(frames.size());
  ASSERT_TRUE(file.ReadFrames(kFarFrame, kMaxFrames - kFarFrame, back.data()));
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + (kMaxFrames - kFarFrame) * kChannels, frames.begin()));
}

// A write the system cuts short (here a file-size limit in the middle of a
// stereo PCM24 frame) leaves whole frames only, counts them, and names the
// system's reason.
TEST_F(SoundFileTest, AWriteCutShortLeavesWholeFrames) {
  const std::wstring path = m_folder.WidePath("cut.wav");
  CSoundFile file;
  ASSERT_EQ(file.Create(path, kPcm24 | CSoundFile::kRiffWave, 2, 48000.0, nullptr), 0);
  std::vector<uint8_t> frames(20 * 6, 7);
  {
    CFileSizeLimit limit(44 + 10 * 6 + 4);
    EXPECT_FALSE(file.WriteFrames(0, 20, frames.data()));
  }
  EXPECT_EQ(file.GetWriteFailure().m_nError, EFBIG);
  EXPECT_EQ(file.GetWriteFailure().m_nFrames, 10);
  EXPECT_EQ(file.GetFrameCount(), 10);
  EXPECT_EQ(std::filesystem::file_size(m_folder.Path("cut.wav")), 44u + 10 * 6);
  EXPECT_EQ(file.Close(), 0);
  ASSERT_EQ(Open(file, path, kRead), 0);
  EXPECT_EQ(file.GetFrameCount(), 10);
  EXPECT_EQ(file.GetMissingBytes(), 0);
}

// A write in the middle of the data that the system refuses (here a
// file-size limit that the file passed before) counts only the whole frames
// the system took, and the data keeps its size.
TEST_F(SoundFileTest, AWriteRefusedInTheMiddleOfTheDataCountsWhatItWrote) {
  const std::wstring path = m_folder.WidePath("middle.wav");
  CSoundFile file;
  ASSERT_EQ(file.Create(path, kPcm16 | CSoundFile::kRiffWave, 1, 8000.0, nullptr), 0);
  std::vector<int16_t> old(1000, 7);
  ASSERT_TRUE(file.WriteFrames(0, 1000, old.data()));
  const std::vector<int16_t> fresh(100, -3);
  const struct {
    int64_t first, reached;
  } cases[] = {{500, 0}, {150, 50}};  // the limit lies 50.5 frames after frame 150
  for (const auto& c : cases) {
    {
      CFileSizeLimit limit(44 + 200 * 2 + 1);
      EXPECT_FALSE(file.WriteFrames(c.first, 100, fresh.data())) << c.first;
    }
    EXPECT_EQ(file.GetWriteFailure().m_nError, EFBIG) << c.first;
    EXPECT_EQ(file.GetWriteFailure().m_nFrames, c.reached) << c.first;
    EXPECT_EQ(file.GetFrameCount(), 1000);
    std::vector<int16_t> back(100);
    ASSERT_TRUE(file.ReadFrames(c.first, 100, back.data()));
    for (int i = 0; i < 100; ++i) {
      if (i == 50) continue;  // the frame the limit cuts is part new, part old
      ASSERT_EQ(back[static_cast<size_t>(i)], i < c.reached ? -3 : 7) << c.first << " " << i;
    }
  }
}

TEST_F(SoundFileTest, SegmentDirectoriesGiveTheirRecordsInFileOrder) {
  auto record = [](uint8_t flags, const char* name, uint32_t begin, uint32_t end) {
    Bytes r{flags};
    Append(r, name);
    Append32(r, begin);
    Append32(r, end);
    return r;
  };
  Bytes dir5;
  for (const Bytes& r : {record(1, "A       WAV", 100, 300), record(1, "A       WAV", 5, 9), record(1, "1X         ", 1, 2),
                         record(0, "SKIP       ", 1, 2), record(1, "LAST       ", 1, 2)})
    dir5.insert(dir5.end(), r.begin(), r.end());
  std::wstring path = Put("dir.wav", Riff({Pcm16Mono(), Chunk("dir5", dir5), Data({1, 0})}));
  CSoundFile file;
  ASSERT_EQ(Open(file, path), 0);
  // Unmarked records and the last one (the end of the directory) give nothing.
  EXPECT_EQ(file.ReadSegmentDirectory(),
            (std::vector<SSegmentRecord>{{L"A.WAV", 100, 300}, {L"A.WAV", 5, 9}, {L"1X", 1, 2}}));
  CShellTable plain(nullptr, 1, 0, 0, 0);
  EXPECT_TRUE(file.SetSegmentTable(&plain));
  EXPECT_EQ(file.GetSegmentTable(), nullptr);
  CShellTable table(nullptr, 3, CShellTable::kDirectory, 0, 0);
  ASSERT_TRUE(file.SetSegmentTable(&table));
  EXPECT_EQ(file.GetSegmentTable(), &table);
  EXPECT_EQ(table.GetShareCount(), 2);
  EXPECT_EQ(table.GetEntryCount(), 0);  // attaching reads nothing into the table
  file.Close();
  EXPECT_EQ(table.GetShareCount(), 1);

  Bytes sf = SfHeader(64, 16, 1, 8000.0f, 2, 3);
  auto put = [&](int i, uint8_t flags, const char* name, uint32_t pos) {
    Bytes r = record(flags, name, pos, 0);
    std::copy(r.begin(), r.begin() + 16, sf.begin() + 64 + i * 16);
  };
  put(0, 1, "M1         ", 50);
  put(1, 4, "S1         ", 10);
  put(2, 0, "S1         ", 90);
  put(3, 4, "S2         ", 5);
  put(4, 255, "S2         ", 7);
  std::wstring sfPath = Put("dir.sf", sf);
  ASSERT_EQ(Open(file, sfPath), 0);
  // A mark is a point; a segment runs to the next record of its name; one
  // without such a record before the end gives nothing.
  EXPECT_EQ(file.ReadSegmentDirectory(), (std::vector<SSegmentRecord>{{L"M1", 50, 50}, {L"S1", 10, 90}}));
  file.Close();
  EXPECT_TRUE(file.ReadSegmentDirectory().empty());
  CShellTable sfTable(nullptr, 3, CShellTable::kDirectory, 0, 0);
  EXPECT_FALSE(file.SetSegmentTable(&sfTable));
}

}  // namespace
