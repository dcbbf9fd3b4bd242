#include "platform/files/system_path.h"

#include <gtest/gtest.h>

#include "platform/text/utf8.h"

namespace system_path_test {
namespace {

using platform::CrossesToSystem;
using platform::NativeFormOf;
using platform::PathFromSystem;

// Every name the system may hold comes back byte for byte, and two names
// that differ in their bytes never read as the same text.
TEST(SystemPath, NamesReturnByteForByte) {
  const struct {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"caf\xE9.txt", L"caf\xDCE9.txt"},                    // Latin-1, as a Windows share leaves it
      {"\xFF\xFE", L"\xDCFF\xDCFE"},                        // bytes that start no sequence
      {"caf\xEF\xBF\xBD.txt", L"caf\xFFFD.txt"},            // a name that truly holds U+FFFD
      {"caf\xC3\xA9.txt", L"caf\xE9.txt"},                  // valid UTF-8
      {"\xED\xA0\x80", L"\xDCED\xDCA0\xDC80"},              // an encoded surrogate is no character
      {"a\xC3", L"a\xDCC3"},                                // a sequence cut short
      {"\xF0\x9F\x98\x80/x", L"\U0001F600/x"},              // beyond the first plane
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(PathFromSystem(c.bytes), c.text);
    EXPECT_EQ(NativeFormOf(c.text), c.bytes);
    EXPECT_TRUE(CrossesToSystem(c.text));
  }
  EXPECT_NE(PathFromSystem("caf\xE9"), PathFromSystem("caf\xEF\xBF\xBD"));
}

// A lone surrogate that stands for no byte, or a value past U+10FFFF, names
// no file: the native form is empty, never a neighbour's name.
TEST(SystemPath, CharactersNoNameCarriesCrossNot) {
  const std::wstring refused[] = {
      std::wstring(L"caf") + wchar_t(0xD800) + L".txt",  // a lone high surrogate
      std::wstring(L"a") + wchar_t(0xDC7F),              // just below the escapes
      std::wstring(L"a") + wchar_t(0xDD00),              // just above them
      std::wstring(L"a") + wchar_t(0x110000),
      std::wstring(L"a") + static_cast<wchar_t>(-1),
  };
  for (const std::wstring& text : refused) {
    EXPECT_EQ(NativeFormOf(text), "");
    EXPECT_FALSE(CrossesToSystem(text));
  }
  EXPECT_TRUE(CrossesToSystem(L""));
}

// A path's backslashes are separators; a program's argument keeps them.
TEST(SystemPath, BackslashesAreSeparatorsOfPathsOnly) {
  EXPECT_EQ(NativeFormOf(L"a\\b\\caf\xDCE9"), "a/b/caf\xE9");
  EXPECT_EQ(platform::SystemBytesOf(L"a\\b\\caf\xDCE9"), "a\\b\\caf\xE9");
  EXPECT_EQ(platform::SystemBytesOf(std::wstring(L"a") + wchar_t(0xD800)), "");
}

// Where a name is shown (the log, standard output, lines, files in UTF-8)
// its byte reads as \xE9, never as U+FFFD, which would name another file.
TEST(SystemPath, ANameShowsItsBytes) {
  EXPECT_EQ(platform::ToUtf8(PathFromSystem("caf\xE9\xFF.txt")), "caf\\xE9\\xFF.txt");
  EXPECT_EQ(platform::ToUtf8(PathFromSystem("caf\xEF\xBF\xBD")), "caf\xEF\xBF\xBD");
  EXPECT_EQ(platform::ToUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace system_path_test
