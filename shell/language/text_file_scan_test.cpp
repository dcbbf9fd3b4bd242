#include "shell/language/text_file_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/language/text_file.h"

namespace {

namespace fs = std::filesystem;

class TextFileScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = fs::temp_directory_path() / ("zeq-scan-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(m_path, std::ios::binary) << "caf\xC3\xA9\n";
    ASSERT_TRUE(m_file.Open(m_path.wstring(), false));
  }
  void TearDown() override { fs::remove(m_path); }
  bool Update() {
    std::string start;
    return m_file.ReadStart(4, start) && m_scan.Update(m_file, start, std::nullopt);
  }
  fs::path m_path;
  CTextFile m_file;
  CTextFileScan m_scan;
};

// Another program's bytes that land between the look and this file's own
// append (it takes no lock) are read, although the own bytes came after.
TEST_F(TextFileScanTest, BytesLandedBeforeTheOwnAppendAreRead) {
  ASSERT_TRUE(Update());
  EXPECT_TRUE(m_scan.ReadsAsUtf8());
  std::ofstream(m_path, std::ios::app | std::ios::binary) << "\xE9\n";
  const std::string own = "own row\n";
  ASSERT_TRUE(m_file.Write(own));
  m_scan.TakeAppended(own);
  ASSERT_TRUE(Update());
  EXPECT_FALSE(m_scan.ReadsAsUtf8());
}

}  // namespace
