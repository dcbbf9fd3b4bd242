#include "platform/files/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("zeq-replace-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  size_t EntryCount() const { return std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()); }
  fs::path m_dir;
};

TEST_F(ReplaceFileTest, CreatesAndReplacesKeepingPermissionsAndLinks) {
  const fs::path file = m_dir / "a.txt";
  ASSERT_TRUE(platform::ReplaceFileContent(file, std::string("new\0data", 8)));
  EXPECT_EQ(Read(file), std::string("new\0data", 8));

  ::chmod(file.c_str(), 0640);
  fs::create_symlink(file, m_dir / "link");
  ASSERT_TRUE(platform::ReplaceFileContent(m_dir / "link", "second"));
  EXPECT_TRUE(fs::is_symlink(m_dir / "link"));
  EXPECT_EQ(Read(file), "second");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ASSERT_TRUE(platform::ReplaceFileContent(file, ""));
  EXPECT_EQ(Read(file), "");
  EXPECT_EQ(EntryCount(), 2u);  // no temporary file left behind
}

TEST_F(ReplaceFileTest, AFailedReplaceKeepsTheOldContent) {
  errno = 0;
  EXPECT_FALSE(platform::ReplaceFileContent(m_dir / "missing" / "a.txt", "x"));
  EXPECT_EQ(errno, ENOENT);

  // A folder in the file's place cannot be replaced; it stays as it was,
  // and the temporary file is gone again.
  const fs::path folder = m_dir / "folder";
  fs::create_directories(folder / "inner");
  EXPECT_FALSE(platform::ReplaceFileContent(folder, "new"));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(fs::is_directory(folder / "inner"));
  EXPECT_EQ(EntryCount(), 1u);
}

}  // namespace
