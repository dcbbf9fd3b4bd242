#include "platform/files/path_kind.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace path_kind_test {

namespace fs = std::filesystem;
using platform::EPathKind;
using platform::EPathSide;

class PathKindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("zeq-path-kind-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "folder");
    std::ofstream(m_dir / "file.txt") << "a row\n";
    ::mkfifo((m_dir / "ff").c_str(), 0600);
    fs::create_symlink("loop2", m_dir / "loop1");
    fs::create_symlink("loop1", m_dir / "loop2");
    fs::create_symlink("nowhere", m_dir / "dangling");
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string At(const char* name) const { return (m_dir / name).string(); }

  fs::path m_dir;
};

// Each kind is told by its status alone: a FIFO without a writer answers at
// once, a missing file is told from a missing folder and from a folder on
// the way that is a file.
TEST_F(PathKindTest, TellsEachKindWithoutOpeningIt) {
  const struct {
    std::string path;
    EPathKind kind;
  } cases[] = {
      {At("file.txt"), EPathKind::kRegular},
      {At("folder"), EPathKind::kFolder},
      {At("ff"), EPathKind::kFifo},
      {"/dev/null", EPathKind::kDevice},
      {"/proc/version", EPathKind::kProcFile},
      {At("missing.txt"), EPathKind::kMissing},
      {At("dangling"), EPathKind::kMissing},
      {"missing-here.txt", EPathKind::kMissing},
      {At("nofolder/x.txt"), EPathKind::kMissingFolder},
      {At("file.txt/x.txt"), EPathKind::kMissingFolder},
      {At("loop1"), EPathKind::kLinkLoop},
      {At(std::string(5000, 'n').c_str()), EPathKind::kBadName},
      {"", EPathKind::kMissing},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::KindOfPath(c.path), c.kind) << c.path;
}

// The line names the side, the path as given, its kind where that is the
// reason, and the system's text for the error.
TEST_F(PathKindTest, OneLineNamesSideKindAndReason) {
  const std::wstring fifo = fs::path(At("ff")).wstring();
  const std::wstring nofolder = fs::path(At("nofolder/x.txt")).wstring();
  const std::wstring noName = std::wstring(L"caf") + wchar_t(0xD800) + L".txt";
  const struct {
    EPathSide side;
    std::wstring path;
    int error;
    std::wstring line;
  } cases[] = {
      {EPathSide::kDestination, fifo, ENXIO, L"the destination '" + fifo + L"' is a FIFO: No such device or address"},
      {EPathSide::kSource, fifo, 0, L"the source '" + fifo + L"' is a FIFO"},
      {EPathSide::kDestination, nofolder, ENOENT,
       L"the destination '" + nofolder + L"' lies in a folder that does not exist: No such file or directory"},
      {EPathSide::kTemporary, L"/proc/version", ENOENT,
       L"the temporary file beside '/proc/version' is a file of /proc, which no file replaces: No such file or "
       L"directory"},
      {EPathSide::kFile, L"/dev/null", EACCES, L"'/dev/null' is a device: Permission denied"},
      {EPathSide::kDestination, noName, ENOENT,
       L"the destination '" + noName + L"' holds a character that no file name can carry: No such file or directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::PathRefusal(c.side, c.path, c.error), c.line);
  // A regular file's kind explains nothing; backslashes are separators.
  const std::wstring file = fs::path(At("file.txt")).wstring();
  std::wstring backslashed = file;
  for (wchar_t& c : backslashed)
    if (c == L'/') c = L'\\';
  EXPECT_EQ(platform::PathRefusal(EPathSide::kFile, backslashed, EACCES),
            L"'" + backslashed + L"': Permission denied");
}

}  // namespace path_kind_test
