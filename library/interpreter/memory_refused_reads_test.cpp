// Reads that memory refuses, through the statements that make them: an
// attribute whose numbers memory cannot hold, or a text file whose text it
// cannot hold, answers 1 and leaves the target as it was, while what the
// macro asked wrongly keeps its own answer (an empty text, 485 for a file
// of a refused kind). Memory is refused by a matrix beyond its bound of
// elements and by allocations above 64 MiB.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/interpreter/interpreter_test_support.h"
#include "platform/memory/allocation_count.h"
#include "platform/text/utf8.h"

namespace memory_refused_reads_test {

namespace fs = std::filesystem;

class MemoryRefusedReads : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("zeq_refused_reads_" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  // The macro with $DIR replaced by the test's folder.
  std::string InFolder(std::string macro) const {
    for (size_t at = macro.find("$DIR"); at != std::string::npos; at = macro.find("$DIR"))
      macro.replace(at, 4, m_dir.string());
    return macro;
  }
  // The lines the macro wrote that begin with "> ", run while no block
  // above 64 MiB can be had.
  std::vector<std::wstring> RunCapped(const std::string& macro) {
    CInterpreterFixture fixture;
    EXPECT_TRUE(fixture.Load(InFolder(macro)));
    g_nLargestAllocation = std::size_t{64} << 20;
    const std::vector<std::wstring> lines = fixture.Run(L"test");
    g_nLargestAllocation = SIZE_MAX;
    std::vector<std::wstring> written;
    for (const std::wstring& line : lines)
      if (line.starts_with(L"> ")) written.push_back(line.substr(2));
    return written;
  }

  fs::path m_dir;
};

TEST_F(MemoryRefusedReads, AttributeNumbersMemoryCannotHoldAnswerOne) {
  const std::vector<std::wstring> lines = RunCapped(R"([MACRO test]
NEW WAVE w 1 16000 /Q
SET w SIGNAL * 0 0 Value 1000 0.5
SET w END /E
x := 'old'
x := w[!SIGNAL,1,0,300000000]
WRITELOG '> SIGNAL beyond a matrix: $RC x=$x'
x := w[!SIGNAL,5]
WRITELOG '> SIGNAL of no such channel: $RC x=$x'
x := w[!SIGNAL,1,0,10]
#n := EVAL Rows($x)
WRITELOG '> SIGNAL after: $RC $#n rows'
NEW FILE g '$DIR/g.gdx' /Y 4 3 10
y := 'old'
y := g[!DATA,0,300000000]
WRITELOG '> DATA beyond a matrix: $RC y=$y'
y := g[!DATA,7,1]
WRITELOG '> DATA of no record: $RC y=$y'
EXIT 0
)");
  const std::vector<std::wstring> expected = {
      L"SIGNAL beyond a matrix: 1 x=old",
      L"SIGNAL of no such channel: 0 x=",
      L"SIGNAL after: 0 10 rows",
      L"DATA beyond a matrix: 1 y=old",
      L"DATA of no record: 0 y=",
  };
  EXPECT_EQ(lines, expected);
}

// A text file's text that memory cannot hold is no file of a refused kind:
// NEW FILE /T answers 1 for it, 485 only for a UTF-32 mark.
TEST_F(MemoryRefusedReads, TextMemoryCannotHoldIsNoRefusedMark) {
  std::ofstream(m_dir / "big.txt", std::ios::binary) << std::string(std::size_t{20} << 20, 'a');
  std::ofstream(m_dir / "u32.txt", std::ios::binary) << std::string("\xFF\xFE\0\0a\0\0\0", 8);
  const std::vector<std::wstring> lines = RunCapped(R"([MACRO test]
NEW FILE f '$DIR/big.txt' /T
WRITELOG '> big: $RC'
NEW FILE f '$DIR/u32.txt' /T
WRITELOG '> UTF-32: $RC'
EXIT 0
)");
  const std::vector<std::wstring> expected = {L"big: 1", L"UTF-32: 485"};
  EXPECT_EQ(lines, expected);
}

}  // namespace memory_refused_reads_test
