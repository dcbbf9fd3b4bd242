/*
 * Exercises the encoded copy on real files in a temporary folder that is made anew for each test.
 * A fixture helper runs a copy, checks the return value and the fixed start of the message, and
 * hands back only the outcome text. The tests cover round trips, repeatable output, in-place
 * copies and failures that must leave an existing target alone.
 */
#include "shell/language/encoded_file_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

class EncodedFileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder;
    // the removal that follows clears what an aborted run left behind.
    m_dir = fs::temp_directory_path() / ("zeq-copy-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::wstring PathOf(const char* name) const { return (m_dir / name).wstring(); }
  void Create(const char* name, const std::string& bytes) const {
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }
  std::string Content(const char* name) const {
    std::ifstream in(m_dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Copies between files of the folder; returns the message's outcome.
  std::wstring Copy(const char* from, const char* to, const std::wstring& password, bool decode, bool expected) const {
    std::wstring message;
    // An empty name is passed on as "*", and the message must then name the source as the target.
    EXPECT_EQ(CopyFileEncoded(PathOf(from), *to ? PathOf(to) : L"*", password, decode, message), expected);
    const std::wstring prefix = std::wstring(L"copy and ") + (decode ? L"decode" : L"encode") + L" \"" + PathOf(from) +
                                L"\" to \"" + PathOf(*to ? to : from) + L"\" ... ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    return message.substr(prefix.size());
  }

  fs::path m_dir;
};

// The fixed seed gives the same bytes on every call. Roughly six bytes in seven lie between 0 and
// 4 and the rest may take any value, so the frequencies are uneven.
std::string Binary(size_t size) {
  std::mt19937 random(3);
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(random() % 7 == 0 ? random() : random() % 5);
  return bytes;
}

TEST_F(EncodedFileCopyTest, EncodingThenDecodingRestoresTheFile) {
  // The second case is exactly the minimum size of 16 and repeats a single byte value.
  const std::string cases[] = {Binary(5000), std::string(16, 'z'), "The quick brown fox jumps over the lazy dog.\r\n"};
  for (const std::string& plain : cases) {
    Create("plain", plain);
    EXPECT_EQ(Copy("plain", "coded", L"s3cr\u00E9t", false, true), L"finished");
    EXPECT_NE(Content("coded"), plain);
    EXPECT_EQ(Copy("coded", "back", L"s3cr\u00E9t", true, true), L"finished");
    EXPECT_EQ(Content("back"), plain) << plain.size();
  }
}

TEST_F(EncodedFileCopyTest, SameInputSameOutputAndStarMeansNone) {
  Create("plain", Binary(3000));
  Copy("plain", "one", L"password", false, true);
  Copy("plain", "two", L"password", false, true);
  EXPECT_EQ(Content("one"), Content("two"));

  Copy("plain", "star", L"*", false, true);
  Copy("plain", "none", L"", false, true);
  EXPECT_EQ(Content("star"), Content("none"));
  EXPECT_NE(Content("star"), Content("one"));
}

TEST_F(EncodedFileCopyTest, AStarOrEmptyTargetReplacesTheSource) {
  const std::string plain = Binary(2000);
  Create("file", plain);
  EXPECT_EQ(Copy("file", "", L"key", false, true), L"finished");
  EXPECT_NE(Content("file"), plain);
  std::wstring message;
  // Called directly because the helper would turn the empty target into "*"; both spellings are
  // thus tested.
  EXPECT_TRUE(CopyFileEncoded(PathOf("file"), L"", L"key", true, message));
  EXPECT_EQ(Content("file"), plain);
}

TEST_F(EncodedFileCopyTest, FailuresWriteNothing) {
  // One byte below the minimum of 16, which applies to encoding and decoding alike.
  Create("short", std::string(15, 'a'));
  Create("plain", Binary(100));
  Create("old", "old target");
  EXPECT_EQ(Copy("short", "old", L"", false, false), L"invalid sourcefile size");
  EXPECT_EQ(Copy("short", "old", L"", true, false), L"invalid sourcefile size");
  EXPECT_EQ(Copy("missing", "old", L"", false, false),
            L"sourcefile open failed: the source '" + PathOf("missing") + L"' does not exist: No such file or directory");
  // A password of two characters and one of 129 are both refused, whichever the direction.
  EXPECT_EQ(Copy("plain", "old", L"ab", false, false), L"invalid password");
  EXPECT_EQ(Copy("plain", "old", std::wstring(129, L'p'), true, false), L"invalid password");
  // Long enough to pass the size check, so the refusal comes from unpacking.
  Create("zeros", std::string(16, '\0'));
  EXPECT_EQ(Copy("zeros", "old", L"", true, false), L"invalid mapping");  // not an encoded file
  EXPECT_EQ(Copy("plain", "no-folder/x", L"", false, false),
            L"open targetfile failed: the destination '" + PathOf("no-folder/x") +
                L"' lies in a folder that does not exist: No such file or directory");
  // Checked once after all the failures, since any of them writing to this target would have
  // changed its text.
  EXPECT_EQ(Content("old"), "old target");

  // Decoding with another password cannot give back the file.
  Copy("plain", "coded", L"right", false, true);
  std::wstring message;
  // The return value is left unchecked: a wrong password may make unpacking fail, which keeps the
  // former text of "old", or produce other bytes. Either way the content must differ from the
  // plain file.
  CopyFileEncoded(PathOf("coded"), PathOf("old"), L"wrong", true, message);
  EXPECT_NE(Content("old"), Content("plain"));
}

}  // namespace
