#include "shell/language/text_encoding.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(TextEncoding, MarksAreDetectedUtf32First) {
  const std::pair<std::string, const wchar_t*> cases[] = {
      {"\xEF\xBB\xBF"s
       "abc",
       L"UTF-8"},
      {"\xFF\xFE\0\0\x41\0"s, L"UTF-32LE"},
      {"\0\0\xFE\xFF"s, L"UTF-32BE"},
      {"\xFF\xFE\x41\0"s, L"UTF-16LE"},
      {"\xFF\xFE"s, L"UTF-16LE"},
      {"\xFF\xFE\0"s, L"UTF-16LE"},
      {"\xFE\xFF"s, L"UTF-16BE"},
      {"\xEF\xBB"s, L""},
      {"\0\0\xFE"s, L""},
      {"abc"s, L""},
      {""s, L""},
  };
  for (const auto& [bytes, name] : cases) EXPECT_EQ(DetectTextEncoding(bytes), name) << bytes.size();
}

TEST(TextEncoding, DecodesByTheMark) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9 \xCE\xB1"s,
       L"caf\u00E9 \u03B1"},
      {"\xEF\xBB\xBF"s, L""},
      {"\xFF\xFE"s, L""},
      {"\xFF\xFE\x41\0\xB1\x03"s, L"A\u03B1"},
      {"\xFE\xFF\0\x41\x03\xB1"s, L"A\u03B1"},
      {"caf\xE9 \x80\x93"s, L"caf\u00E9 \u20AC\u201C"},
      // Without a mark: valid UTF-8 holding a non-ASCII character is UTF-8.
      {"Gr\xC3\xBC\xC3\x9F" "e"s, L"Gr\u00FC\u00DFe"},
      {"\xC3\xBC\xE9!"s, L"\u00C3\u00BC\u00E9!"},
      // One that ends inside a character (another program still writes it)
      // reads as the bytes before it do, and so do the last bytes.
      {"\xC3\xBC\xE9"s, L"\u00FC\uFFFD"},
      {"caf\xC3"s, L"caf\u00C3"},
      {"a\0b"s, L"a\0b"s},
      {""s, L""},
  };
  for (const auto& [bytes, text] : cases) {
    auto decoded = DecodeText(bytes);
    ASSERT_TRUE(decoded) << bytes.size();
    EXPECT_EQ(*decoded, text);
  }
  EXPECT_FALSE(DecodeText("\xFF\xFE\0\0\x41\0"s));
  EXPECT_FALSE(DecodeText("\0\0\xFE\xFF\0\0\0\x41"s));
}

class WriteEncodedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = fs::temp_directory_path() / ("zeq-text-" + std::to_string(::getpid()) + ".txt");
    fs::remove(m_path);
  }
  void TearDown() override { fs::remove(m_path); }
  void Create(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }
  // Copied by the buffer, not by the character: the files of the tests
  // beside another writer are tens of megabytes.
  std::string Content() const {
    std::ostringstream content;
    content << std::ifstream(m_path, std::ios::binary).rdbuf();
    return content.str();
  }
  bool Open(bool truncate = false) { return m_file.Open(m_path.wstring(), truncate); }
  fs::path m_path;
  CTextFile m_file;
};

TEST_F(WriteEncodedTextTest, StaysSingleByteWhileEveryCharacterFits) {
  ASSERT_TRUE(Open());
  EXPECT_TRUE(WriteEncodedText(m_file, L"abc"));
  EXPECT_EQ(Content(), "abc");
  EXPECT_TRUE(WriteEncodedText(m_file, L"\u00E9\u20AC"));
  EXPECT_EQ(Content(), "abc\xE9\x80");
}

TEST_F(WriteEncodedTextTest, ACharacterBeyondWindows1252TurnsTheWholeFileIntoUtf8) {
  Create("caf\xE9\n");
  ASSERT_TRUE(Open());
  EXPECT_TRUE(WriteEncodedText(m_file, L"\u03B1\u03B2"));
  EXPECT_EQ(Content(),
            "\xEF\xBB\xBF"
            "caf\xC3\xA9\n\xCE\xB1\xCE\xB2");
  // The same open file now writes UTF-8 behind the converted content.
  EXPECT_TRUE(WriteEncodedText(m_file, L"\u00E9!"));
  EXPECT_EQ(Content(),
            "\xEF\xBB\xBF"
            "caf\xC3\xA9\n\xCE\xB1\xCE\xB2\xC3\xA9!");
  EXPECT_EQ(*DecodeText(Content()), L"caf\u00E9\n\u03B1\u03B2\u00E9!");
}

TEST_F(WriteEncodedTextTest, FilesWithTheMarkOrTooShortForOne) {
  const std::tuple<std::string, std::wstring, std::string> cases[] = {
      {"\xEF\xBB\xBF", L"ab\u00E9",
       "\xEF\xBB\xBF"
       "ab\xC3\xA9"},
      {"\xEF\xBB\xBFx", L"q", "\xEF\xBB\xBFxq"},
      {"ab", L"c", "abc"},
      {"\xEF\xBB", L"\u00E9", "\xEF\xBB\xE9"},
      {"", L"\u03A9", "\xEF\xBB\xBF\xCE\xA9"},
      // A UTF-16 file gets UTF-16 in its own byte order: no switch, no padding.
      {"\xFF\xFE\x41\0"s, L"b\u03A9\r\n", "\xFF\xFE\x41\0b\0\xA9\x03\r\0\n\0"s},
      {"\xFE\xFF\0\x41\x03\xB1"s, L"\u00E9\U0001F3B5", "\xFE\xFF\0\x41\x03\xB1\0\xE9\xD8\x3C\xDF\xB5"s},
      {"\xFF\xFE", L"c", "\xFF\xFE" "c\0"s},
  };
  for (const auto& [before, text, after] : cases) {
    Create(before);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(WriteEncodedText(m_file, text));
    EXPECT_EQ(Content(), after) << before.size();
  }
  const std::string utf32 = "\xFF\xFE\0\0\x41\0\0\0"s;
  Create(utf32);
  ASSERT_TRUE(Open());
  EXPECT_FALSE(WriteEncodedText(m_file, L"x"));
  EXPECT_EQ(Content(), utf32);
}

// A file without a mark is appended to as the reader reads it: bytes that
// are valid UTF-8 with a non-ASCII character (an editor's or Python's file)
// get UTF-8 and keep no mark, whatever the row holds; any other file gets
// windows-1252 while the row fits.
TEST_F(WriteEncodedTextTest, AFileWithoutAMarkGetsWhatItReadsAs) {
  const std::tuple<std::string, std::wstring, std::string, std::wstring> cases[] = {
      {"caf\xC3\xA9\n", L"th\u00E9\r\n", "caf\xC3\xA9\nth\xC3\xA9\r\n", L"caf\u00E9\nth\u00E9\r\n"},
      {"caf\xC3\xA9\n", L"\u03A9", "caf\xC3\xA9\n\xCE\xA9", L"caf\u00E9\n\u03A9"},
      {"ascii\n", L"th\u00E9", "ascii\nth\xE9", L"ascii\nth\u00E9"},
      {"caf\xE9\n", L"th\u00E9", "caf\xE9\nth\xE9", L"caf\u00E9\nth\u00E9"},
      // Not all of it UTF-8: the reader takes windows-1252.
      {"caf\xC3\xA9 caf\xE9\n", L"th\u00E9", "caf\xC3\xA9 caf\xE9\nth\xE9", L"caf\u00C3\u00A9 caf\u00E9\nth\u00E9"},
      {"caf\xC3", L"x", "caf\xC3x", L"caf\u00C3x"},
  };
  for (const auto& [before, text, after, read] : cases) {
    SCOPED_TRACE(testing::PrintToString(before));
    Create(before);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(WriteEncodedText(m_file, text));
    EXPECT_EQ(Content(), after);
    EXPECT_EQ(*DecodeText(Content()), read);
  }
}

// What another program writes between two appends decides the next one:
// UTF-8 rows make an ASCII file UTF-8, a windows-1252 byte makes it
// windows-1252; a file cut or replaced since is read again from the start.
TEST_F(WriteEncodedTextTest, AnotherProgramsBytesBetweenAppendsCount) {
  auto appendByOther = [this](const std::string& bytes) {
    std::ofstream(m_path, std::ios::app | std::ios::binary) << bytes;
  };
  ASSERT_TRUE(Open());
  EXPECT_TRUE(WriteEncodedText(m_file, L"mine\n"));
  appendByOther("caf\xC3\xA9\n");
  EXPECT_TRUE(WriteEncodedText(m_file, L"th\u00E9\n"));
  EXPECT_TRUE(WriteEncodedText(m_file, L"\u00E0\n"));
  EXPECT_EQ(Content(), "mine\ncaf\xC3\xA9\nth\xC3\xA9\n\xC3\xA0\n");
  appendByOther("\xE9\n");
  EXPECT_TRUE(WriteEncodedText(m_file, L"\u00E9\n"));
  EXPECT_EQ(Content(), "mine\ncaf\xC3\xA9\nth\xC3\xA9\n\xC3\xA0\n\xE9\n\xE9\n");

  // Cut to less, then replaced by a longer UTF-8 text with other first bytes.
  Create("m\xC3\xA9\n");
  EXPECT_TRUE(WriteEncodedText(m_file, L"\u00E9\n"));
  EXPECT_EQ(Content(), "m\xC3\xA9\n\xC3\xA9\n");
  Create("ascii only, and longer than before\n");
  EXPECT_TRUE(WriteEncodedText(m_file, L"\u00E9"));
  EXPECT_EQ(Content(), "ascii only, and longer than before\n\xE9");
}

// How another program reads a file by the README's rule (as Python does):
// by its mark, else UTF-8 when all its bytes decode so, else windows-1252.
std::wstring ReadByTheReadmeRule(const std::string& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return platform::FromUtf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    return platform::FromUtf16(bytes.substr(2), bytes[0] == '\xFE');
  return platform::IsUtf8(bytes) ? platform::FromUtf8(bytes) : DecodeWindows1252(bytes);
}

// Windows-1252 bytes that are also UTF-8 (`Ø±` is D8 B1), or that make the
// file start with a byte order mark (`ÿþ` is FF FE), would read back as
// other letters: such a row goes out as a character beyond windows-1252
// does, the whole file UTF-8 behind a mark, also when the row comes in two
// writes; a file that reads as windows-1252 or as UTF-8 keeps its encoding.
TEST_F(WriteEncodedTextTest, ARowReadsBackAsWritten) {
  const std::tuple<std::string, std::vector<std::wstring>, std::string> cases[] = {
      {"", {L"\u00D8\u00B10.1 mm\r\n"}, "\xEF\xBB\xBF\xC3\x98\xC2\xB1" "0.1 mm\r\n"},
      {"ascii\n", {L"\u00D8\u00B10.1 mm"}, "\xEF\xBB\xBF" "ascii\n\xC3\x98\xC2\xB1" "0.1 mm"},
      {"ascii\n", {L"x\u00D8", L"\u00B11 mm"}, "\xEF\xBB\xBF" "ascii\nx\xC3\x98\xC2\xB1" "1 mm"},
      {"", {L"\u00DF\u00B2", L" \u00C4\u00B0"}, "\xEF\xBB\xBF\xC3\x9F\xC2\xB2 \xC3\x84\xC2\xB0"},
      {"caf\xE9\n", {L"\u00D8\u00B10.1 mm"}, "caf\xE9\n\xD8\xB1" "0.1 mm"},
      {"caf\xC3\xA9\n", {L"\u00D8\u00B1"}, "caf\xC3\xA9\n\xC3\x98\xC2\xB1"},
      {"", {L"caf\u00E9 \u00D8\u00B1"}, "caf\xE9 \xD8\xB1"},
      {"", {L"\u00FF\u00FEab\r\n"}, "\xEF\xBB\xBF\xC3\xBF\xC3\xBE" "ab\r\n"},
      {"", {L"\u00FE\u00FF"}, "\xEF\xBB\xBF\xC3\xBE\xC3\xBF"},
      {"", {L"\u00FF", L"\u00FEab"}, "\xEF\xBB\xBF\xC3\xBF\xC3\xBE" "ab"},
      {"", {L"\u00EF\u00BB\u00BF"}, "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF"},
      // A table saved into a new file, its first cell starting so.
      {"", {L"\u00FE\u00FFx\t1\r\ny\t2\r\n"}, "\xEF\xBB\xBF\xC3\xBE\xC3\xBFx\t1\r\ny\t2\r\n"},
      {"\0\0"s, {L"\u00FE\u00FF"}, "\xEF\xBB\xBF\0\0\xC3\xBE\xC3\xBF"s},
      {"\xFF", {L"\u00FE"}, "\xEF\xBB\xBF\xC3\xBF\xC3\xBE"},
      // Behind a first byte that begins no mark they fit.
      {"a", {L"\u00FF\u00FE"}, "a\xFF\xFE"},
  };
  for (const auto& [before, rows, after] : cases) {
    SCOPED_TRACE(testing::PrintToString(before) + " + " + testing::PrintToString(platform::ToUtf8(rows[0])));
    Create(before);
    ASSERT_TRUE(Open());
    std::wstring written = *DecodeText(before);
    for (const std::wstring& row : rows) {
      EXPECT_TRUE(WriteEncodedText(m_file, row));
      written += row;
      EXPECT_EQ(*DecodeText(Content()), written);
      EXPECT_EQ(ReadByTheReadmeRule(Content()), written);
    }
    EXPECT_EQ(Content(), after);
  }
}

// A whole file written anew follows the same rule.
TEST(TextEncoding, AWholeFileReadsBackAsWritten) {
  const std::tuple<std::wstring, EFileEncoding, std::string, EFileEncoding> cases[] = {
      {L"\u00D8\u00B1", EFileEncoding::kWindows1252, "\xEF\xBB\xBF\xC3\x98\xC2\xB1", EFileEncoding::kUtf8},
      {L"caf\u00E9 \u00D8\u00B1", EFileEncoding::kWindows1252, "caf\xE9 \xD8\xB1", EFileEncoding::kWindows1252},
      {L"ascii", EFileEncoding::kWindows1252, "ascii", EFileEncoding::kWindows1252},
      {L"\u00FF\u00FE\r\n", EFileEncoding::kWindows1252, "\xEF\xBB\xBF\xC3\xBF\xC3\xBE\r\n", EFileEncoding::kUtf8},
      {L"\u00D8\u00B1", EFileEncoding::kUnmarkedUtf8, "\xC3\x98\xC2\xB1", EFileEncoding::kUnmarkedUtf8},
  };
  for (const auto& [text, encoding, bytes, written] : cases) {
    EFileEncoding used = encoding;
    EXPECT_EQ(EncodeFileText(text, used), bytes);
    EXPECT_EQ(used, written);
    EXPECT_EQ(*DecodeText(bytes), text);
    EXPECT_EQ(ReadByTheReadmeRule(bytes), text);
  }
}

// A file rewritten in place by another program, longer and with the same
// first bytes, is read again from the start: its UTF-8 before the place
// where this file's own row began decides the next row.
TEST_F(WriteEncodedTextTest, AFileRewrittenInPlaceIsReadAgain) {
  for (const std::string& before : {"ascii row\n"s, "row caf\xE9\n"s}) {
    SCOPED_TRACE(testing::PrintToString(before));
    Create(before);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(WriteEncodedText(m_file, L"th\u00E9\n"));
    EXPECT_EQ(Content(), before + "th\xE9\n");
    const std::string rewritten = before.substr(0, 4) + "\xC3\xA9 row, and a much longer line\n";
    std::fstream(m_path, std::ios::in | std::ios::out | std::ios::binary) << rewritten;
    EXPECT_TRUE(WriteEncodedText(m_file, L"th\u00E9\n"));
    EXPECT_EQ(Content(), rewritten + "th\xC3\xA9\n");
  }
}

// A file that ends inside a character another program began and does not
// finish within the wait reads as the bytes before it: the row goes on
// behind it in the file's encoding, with a line naming the place, and the
// item does not wait again. Its own row that ends so is no other's.
TEST_F(WriteEncodedTextTest, ACharacterLeftCutShortIsWrittenBehindWithALogLine) {
  std::vector<std::wstring> lines;
  const auto log = [&lines](std::wstring_view line) { lines.emplace_back(line); };
  const std::wstring where = L"'" + m_path.wstring() + L"': a row goes on at byte ";
  const std::wstring behind = L", behind a character that another program left cut short";
  for (const std::string& cut : {"\xC3"s, "\xE2\x82"s, "\xF0\x9F\x8E"s}) {
    SCOPED_TRACE(testing::PrintToString(cut));
    lines.clear();
    Create("caf\xC3\xA9\n" + cut);
    ASSERT_TRUE(m_file.Open(m_path.wstring(), false, log));
    EXPECT_TRUE(WriteEncodedText(m_file, L"th\u00E9\n"));
    EXPECT_EQ(Content(), "caf\xC3\xA9\n" + cut + "th\xC3\xA9\n");
    EXPECT_EQ(lines, std::vector<std::wstring>{where + std::to_wstring(6 + cut.size()) + behind});
    EXPECT_EQ(m_file.GetCutCharacterWait(), std::chrono::milliseconds(0));
  }

  lines.clear();
  Create("ascii\n");
  ASSERT_TRUE(m_file.Open(m_path.wstring(), false, log));
  EXPECT_TRUE(WriteEncodedText(m_file, L"\u00C3"));
  EXPECT_TRUE(WriteEncodedText(m_file, L"x\n"));
  EXPECT_EQ(Content(), "ascii\n\xC3x\n");
  EXPECT_TRUE(lines.empty());
}

// Whether a descriptor of the file sees the lock of another held.
bool LockedByAnother(int fd) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// Another program's rest of a character, written once the append holds
// the file's lock, and a little later (or once it is done, where it did
// not wait).
void FinishOnceLocked(int fd, const std::string& rest, const std::atomic<bool>& appended) {
  while (!appended && !LockedByAnother(fd)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(platform::WriteAll(fd, rest));
}

// Another program has written the first byte of a character when the append
// comes (Python cuts its writes every 8 KB): the append waits under its lock
// until that program has finished the character, and the row follows it.
TEST_F(WriteEncodedTextTest, AnotherProgramsCutCharacterIsWaitedFor) {
  Create("writer;seq;text\ninit;0;caf\xC3\xA9\n");
  std::vector<std::wstring> lines;
  ASSERT_TRUE(m_file.Open(m_path.wstring(), false, [&lines](std::wstring_view line) { lines.emplace_back(line); }));
  m_file.SetCutCharacterWait(std::chrono::minutes(1));  // the other writer is signalled, not timed
  const int other = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::write(other, "py;0;caf\xC3", 9), 9);
  std::atomic<bool> appended{false};
  std::thread finisher([&] { FinishOnceLocked(other, "\xA9\n", appended); });
  EXPECT_TRUE(WriteEncodedText(m_file, L"zeq;0;\u03A9 ohm\n"));
  appended = true;
  finisher.join();
  ::close(other);
  EXPECT_EQ(Content(), "writer;seq;text\ninit;0;caf\xC3\xA9\npy;0;caf\xC3\xA9\nzeq;0;\xCE\xA9 ohm\n");
  EXPECT_TRUE(lines.empty());
}

// The text in a marked file's encoding, without the mark.
std::string Encoded(std::wstring_view text, EFileEncoding encoding) {
  if (encoding == EFileEncoding::kUtf8) return platform::ToUtf8(text);
  std::string bytes = platform::ToUtf16Le(text);
  if (encoding == EFileEncoding::kUtf16Be)
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// A file with a mark that another program (Python, pandas) appends to has
// the start of its character when the append comes: the append waits for
// it as in a file without a mark, also behind a row of its own. Where that
// program finishes the character within the wait, the row follows it; where
// it does not, the row goes on behind it with a log line naming its first
// byte (in UTF-16 an even one, behind a zero byte where the other left an
// odd one), the item does not wait again, and bytes the other writes late
// land behind the row.
TEST_F(WriteEncodedTextTest, AnotherProgramsCutCharacterInAMarkedFile) {
  struct SCut {
    EFileEncoding encoding;
    std::string mark, cut, rest;  // the character begun, and its rest
  } cuts[] = {
      {EFileEncoding::kUtf8, "\xEF\xBB\xBF", "\xC3", "\xA9"},
      {EFileEncoding::kUtf8, "\xEF\xBB\xBF", "\xE2\x82", "\xAC"},
      {EFileEncoding::kUtf16Le, "\xFF\xFE", "\x3C\xD8", "\xB5\xDF"},  // a lead surrogate
      {EFileEncoding::kUtf16Le, "\xFF\xFE", "\xE9", "\0"s},            // an odd byte
      {EFileEncoding::kUtf16Be, "\xFE\xFF", "\xD8\x3C", "\xDF\xB5"},
      {EFileEncoding::kUtf16Be, "\xFE\xFF", "\0"s, "\xE9"},
  };
  enum class EOther { kFinishesWithinTheWait, kNeverFinishes, kFinishesAfterTheWait };
  for (const SCut& c : cuts) {
    for (const EOther other : {EOther::kFinishesWithinTheWait, EOther::kNeverFinishes, EOther::kFinishesAfterTheWait}) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(c.cut) << " other " << static_cast<int>(other));
      const std::string made = c.mark + Encoded(L"writer;text\ninit;caf\u00E9\n", c.encoding);
      const std::string before = made + Encoded(L"zeq;first\n", c.encoding);
      const std::string begun = Encoded(L"py;caf", c.encoding) + c.cut;
      const std::string rest = c.rest + Encoded(L"\n", c.encoding);
      const std::string row = Encoded(L"zeq;\u03A9\n", c.encoding);
      Create(made);
      std::vector<std::wstring> lines;
      CTextFile file;
      ASSERT_TRUE(file.Open(m_path.wstring(), false, [&lines](std::wstring_view line) { lines.emplace_back(line); }));
      ASSERT_TRUE(WriteEncodedText(file, L"zeq;first\n"));
      const bool bWithin = other == EOther::kFinishesWithinTheWait;
      if (bWithin) file.SetCutCharacterWait(std::chrono::minutes(1));  // the other writer is signalled, not timed
      const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_TRUE(platform::WriteAll(fd, begun));
      std::atomic<bool> appended{false};
      std::thread finisher;
      if (bWithin) finisher = std::thread([&] { FinishOnceLocked(fd, rest, appended); });
      EXPECT_TRUE(WriteEncodedText(file, L"zeq;\u03A9\n"));
      appended = true;
      if (finisher.joinable()) finisher.join();
      if (other == EOther::kFinishesAfterTheWait) {
        EXPECT_TRUE(platform::WriteAll(fd, rest));
      }
      ::close(fd);

      if (bWithin) {
        EXPECT_EQ(Content(), before + begun + rest + row);
        EXPECT_EQ(lines, std::vector<std::wstring>{});
        continue;
      }
      const size_t cutEnd = before.size() + begun.size();
      const std::string padding(c.encoding != EFileEncoding::kUtf8 && cutEnd % 2 ? 1 : 0, '\0');
      EXPECT_EQ(Content(), before + begun + padding + row + (other == EOther::kFinishesAfterTheWait ? rest : ""));
      EXPECT_EQ(lines, std::vector<std::wstring>{L"'" + m_path.wstring() + L"': a row goes on at byte " +
                                                 std::to_wstring(cutEnd + padding.size()) +
                                                 L", behind a character that another program left cut short"});
      EXPECT_EQ(file.GetCutCharacterWait(), std::chrono::milliseconds(0));
    }
  }
}

// Another program appends UTF-8 rows of 3-byte characters, one write each,
// while this one appends: the system shows a write's bytes page by page,
// so an append often finds the file ending inside a character. Every row
// of both stays UTF-8.
TEST_F(WriteEncodedTextTest, RowsBesideAnotherProgramsUtf8StayUtf8) {
  constexpr int kOtherRows = 40;
  std::string otherRow;
  for (int k = 0; k < 300000; ++k) otherRow += "\xE2\x82\xAC";
  otherRow += "\n";
  Create("caf\xC3\xA9\n");
  ASSERT_TRUE(Open());
  std::atomic<bool> done{false};
  std::thread other([&] {
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    for (int k = 0; fd >= 0 && k < kOtherRows; ++k)
      if (::write(fd, otherRow.data(), otherRow.size()) != static_cast<ssize_t>(otherRow.size())) break;
    if (fd >= 0) ::close(fd);
    done = true;
  });
  int rows = 0;
  for (; !done; ++rows) ASSERT_TRUE(WriteEncodedText(m_file, L"zeq;" + std::to_wstring(rows) + L";th\u00E9;x\n"));
  other.join();
  const std::string content = Content();
  EXPECT_TRUE(platform::IsUtf8(content));
  int ours = 0, others = 0;
  for (size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string_view line = std::string_view(content).substr(start, end - start + 1);
    if (line == otherRow)
      ++others;
    else if (line == "zeq;" + std::to_string(ours) + ";th\xC3\xA9;x\n")
      ++ours;
  }
  EXPECT_EQ(ours, rows);
  EXPECT_EQ(others, kOtherRows);
}

// A file read in blocks: a sequence that a block's end cuts is read whole.
TEST_F(WriteEncodedTextTest, ASequenceAcrossTheEndOfABlockIsRead) {
  Create(std::string((size_t{1} << 20) - 1, 'a') + "\xC3\xA9\n");
  ASSERT_TRUE(Open());
  EXPECT_TRUE(WriteEncodedText(m_file, L"\u00E9"));
  EXPECT_TRUE(Content().ends_with("\xC3\xA9\n\xC3\xA9"));
}

// Two items with the file open: one's switch to UTF-8 keeps the other's
// appends, before and after it.
TEST_F(WriteEncodedTextTest, ASwitchToUtf8KeepsTheAppendsOfAnotherOpenFile) {
  ASSERT_TRUE(Open());
  CTextFile other;
  ASSERT_TRUE(other.Open(m_path.wstring(), false));
  EXPECT_TRUE(WriteEncodedText(m_file, L"a1\r\n"));
  EXPECT_TRUE(WriteEncodedText(other, L"b\u03A9\r\n"));
  EXPECT_TRUE(WriteEncodedText(m_file, L"a2\u00E9\r\n"));
  EXPECT_TRUE(WriteEncodedText(other, L"b2\r\n"));
  EXPECT_EQ(Content(),
            "\xEF\xBB\xBF"
            "a1\r\nb\xCE\xA9\r\na2\xC3\xA9\r\nb2\r\n");
}

// Another program appends while this one switches the file to UTF-8 and
// goes on appending: every row of both arrives, whole.
TEST_F(WriteEncodedTextTest, TwoProgramsKeepEveryRowAcrossTheSwitch) {
  constexpr int kRows = 2000;
  int halfway[2], going[2];
  ASSERT_EQ(::pipe(halfway), 0);
  ASSERT_EQ(::pipe(going), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Half the rows before the switch, half while it runs and after, while
    // the other program appends too.
    CTextFile file;
    bool ok = file.Open(m_path.wstring(), false);
    char byte = 0;
    for (int k = 0; ok && k < kRows; ++k) {
      if (k == kRows / 2) ok = ::write(halfway[1], "h", 1) == 1 && ::read(going[0], &byte, 1) == 1;
      ok = ok && WriteEncodedText(file, L"other " + std::to_wstring(k) + L"\r\n");
    }
    ::_exit(ok ? 0 : 1);
  }
  ASSERT_TRUE(Open());
  char byte = 0;
  ASSERT_EQ(::read(halfway[0], &byte, 1), 1);
  ASSERT_EQ(::write(going[1], "s", 1), 1);
  EXPECT_TRUE(WriteEncodedText(m_file, L"this \u03A9\r\n"));
  for (int k = 0; k < kRows; ++k) EXPECT_TRUE(WriteEncodedText(m_file, L"this " + std::to_wstring(k) + L"\r\n"));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (int fd : {halfway[0], halfway[1], going[0], going[1]}) ::close(fd);

  std::vector<std::wstring> expected{L"this \u03A9"}, lines;
  for (int k = 0; k < kRows; ++k) {
    expected.push_back(L"other " + std::to_wstring(k));
    expected.push_back(L"this " + std::to_wstring(k));
  }
  const std::string content = Content();
  ASSERT_TRUE(content.starts_with("\xEF\xBB\xBF"));
  const std::wstring text = *DecodeText(content);
  for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  std::sort(expected.begin(), expected.end());
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines.size(), expected.size());
  EXPECT_TRUE(lines == expected);
}

// An append that the file-size limit stops part-way fails and takes back
// what went in, so that the next row, once there is room, does not join a
// cut one. Run in a child, which alone gets the limit.
TEST_F(WriteEncodedTextTest, AFailedAppendLeavesTheFileAsLongAsItWas) {
  const std::string old = "saved row\r\n";
  Create(old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // as the program does: the write fails instead
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t lifted = limit.rlim_cur;
    limit.rlim_cur = 64;
    CTextFile file;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || !file.Open(m_path.wstring(), false)) ::_exit(10);
    if (WriteEncodedText(file, L"a row of " + std::wstring(100, L's') + L"\r\n")) ::_exit(11);
    if (fs::file_size(m_path) != old.size()) ::_exit(12);
    limit.rlim_cur = lifted;
    ::_exit(::setrlimit(RLIMIT_FSIZE, &limit) == 0 && WriteEncodedText(file, L"next row\r\n") ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Content(), old + "next row\r\n");
}

TEST_F(WriteEncodedTextTest, TruncatingOpenAndAClosedFile) {
  Create("old content");
  ASSERT_TRUE(Open(true));
  EXPECT_TRUE(WriteEncodedText(m_file, L"new"));
  EXPECT_EQ(Content(), "new");
  m_file.Close();
  EXPECT_FALSE(WriteEncodedText(m_file, L"more"));
  EXPECT_EQ(Content(), "new");
  EXPECT_FALSE(m_file.Open((m_path / "below-a-file").wstring(), false));
}

}  // namespace
