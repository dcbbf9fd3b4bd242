#include "platform/files/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/files/failing_file_calls_test_support.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/path_kind.h"
#include "platform/files/full_device_test_support.h"
#include "platform/process/end_cut.h"
#include "platform/process/unprivileged_child_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("zeq-replace-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_dir);
  }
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

TEST_F(ReplaceFileTest, DevicesAndPipesAreWrittenNeverReplaced) {
  // The reader is there before the write, which fits into the pipe.
  const fs::path pipe = m_dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(platform::ReplaceFileContent(pipe, "through the pipe"));
  char received[32] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 16);
  ::close(reader);
  EXPECT_STREQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(pipe));
  // Without a reader the FIFO refuses at once, where a write would wait.
  errno = 0;
  EXPECT_FALSE(platform::ReplaceFileContent(pipe, "nobody reads"));
  EXPECT_EQ(errno, ENXIO);
  EXPECT_TRUE(fs::is_fifo(pipe));

  const std::optional<fs::path> full = MakeFullDevice(m_dir);
  if (!full) GTEST_SKIP() << "no device that reports a full disk can be opened here";
  const fs::path& device = *full;
  errno = 0;
  EXPECT_FALSE(platform::ReplaceFileContent(device, "no room"));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(fs::is_character_file(device));
  EXPECT_EQ(EntryCount(), device == "/dev/full" ? 1u : 2u);
}

TEST_F(ReplaceFileTest, AFileThatMayNotBeWrittenIsRefused) {
  const fs::path file = m_dir / "locked.txt";
  ASSERT_TRUE(platform::ReplaceFileContent(file, "old"));
  // The folder takes new files: the file could be replaced, but a plain
  // write could not change it.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(m_dir, fs::perms::all);
  std::optional<std::string> answer = RunUnprivileged(file, [&] {
    bool replaced = platform::ReplaceFileContent(file, "new");
    return std::to_string(replaced) + " " + std::to_string(errno);
  });
  if (!answer) GTEST_SKIP() << "cannot run without the right to write everywhere";
  EXPECT_EQ(*answer, "0 " + std::to_string(EACCES));
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(ReplaceFileTest, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  const fs::path file = m_dir / "shared.txt";
  ASSERT_TRUE(platform::ReplaceFileContent(file, "the old, longer content"));
  fs::permissions(file, fs::perms::all);
  fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  std::optional<std::string> answer = RunUnprivileged(m_dir, [&] {
    bool shorter = platform::ReplaceFileContent(file, "new");
    std::string first = Read(file);
    bool longer =
        platform::ReplaceFileWith(file, [](int fd) { return platform::WriteAll(fd, "newer and longer still"); });
    std::string second = Read(file);
    // A write that fails before its first byte leaves the file as it was.
    bool refused = platform::ReplaceFileWith(file, [](int) { return false; });
    return std::to_string(shorter) + std::to_string(longer) + std::to_string(refused) + " " + first + "|" + second +
           "|" + Read(file);
  });
  if (!answer) GTEST_SKIP() << "cannot run without the right to write everywhere";
  EXPECT_EQ(*answer, "110 new|newer and longer still|newer and longer still");
  EXPECT_EQ(EntryCount(), 1u);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
}

}  // namespace

namespace {

// An end cut short finds a replace under way: a write to a regular file
// holds the cut, and one that does not end within
// the cut's limit has its temporary file removed, the old file kept.
TEST_F(ReplaceFileTest, AnEndCutShortWaitsForTheWriteOrRemovesItsTemporaryFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path file = m_dir / "a.txt";
  ASSERT_TRUE(platform::ReplaceFileContent(file, "old"));
  EXPECT_EXIT(
      {
        std::atomic<int> stage{0};
        std::thread slow([&] {
          // The process ends within the write.
          (void)platform::ReplaceFileWith(file, [&](int fd) {
            stage = 1;
            std::this_thread::sleep_for(300ms);
            return platform::WriteAll(fd, "new");
          });
        });
        slow.detach();
        while (stage != 1) std::this_thread::sleep_for(1ms);
        if (!platform::BeginEndCut(30s)) std::_Exit(1);
        std::_Exit(Read(file) == "new" && EntryCount() == 1 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        std::atomic<bool> writing{false};
        std::thread stuck([&] {
          // The process ends within the write.
          (void)platform::ReplaceFileWith(file, [&](int fd) {
            writing = platform::WriteAll(fd, "half");
            std::this_thread::sleep_for(1h);
            return false;
          });
        });
        stuck.detach();
        while (!writing) std::this_thread::sleep_for(1ms);
        if (platform::BeginEndCut(100ms)) std::_Exit(3);
        platform::RunEndCutSteps();
        std::_Exit(Read(file) == "old" && EntryCount() == 1 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// The folder refuses new files (as one the user may not write does), so a
// replace goes in place; the reservation answers as a file system would.
class CNoNewFiles final : public platform::CSystemFileCalls {
 public:
  CNoNewFiles() { platform::SetFileCalls(this); }
  ~CNoNewFiles() { platform::SetFileCalls(nullptr); }
  int Open(const char* path, int flags, mode_t mode) override {
    if (flags & O_EXCL) return errno = EACCES, -1;
    return CSystemFileCalls::Open(path, flags, mode);
  }
  int Allocate(int fd, int mode, off_t offset, off_t length) override {
    if (m_nAllocateError) return errno = m_nAllocateError, -1;
    return CSystemFileCalls::Allocate(fd, mode, offset, length);
  }
  int StatFileSystem(int fd, struct statvfs* st) override {
    const int result = CSystemFileCalls::StatFileSystem(fd, st);
    if (m_bNoRoom) st->f_bavail = 0;
    return result;
  }
  ssize_t Write(int fd, const void* buffer, size_t n) override {
    if (m_bShortWrite) {
      if (m_bFull) return errno = ENOSPC, -1;
      m_bFull = true;
      return CSystemFileCalls::Write(fd, buffer, n / 2);
    }
    return CSystemFileCalls::Write(fd, buffer, n);
  }
  int m_nAllocateError = 0;
  bool m_bNoRoom = false;
  bool m_bShortWrite = false;
  bool m_bFull = false;
};

// A write in place touches the old content only once the room for the new
// is held; where the file system keeps no reservation its free space
// answers; a write that still ends short says how far it came.
TEST_F(ReplaceFileTest, AWriteInPlaceReservesItsRoomFirst) {
  const fs::path file = m_dir / "shared.txt";
  const std::string old = "the old content, which was long", fresh = "the new content, longer than the old";
  const struct {
    const char* name;
    int allocateError;
    bool noRoom;
    bool shortWrite;
    bool knownLength;
    bool ok;
    std::string content;  // after
    std::string part;     // the failure's word on the file in part
  } cases[] = {
      {"room reserved", 0, false, false, true, true, fresh, ""},
      {"room reserved, length built first", 0, false, false, false, true, fresh, ""},
      {"no room", ENOSPC, false, false, true, false, old, ""},
      {"no room, length built first", ENOSPC, false, false, false, false, old, ""},
      {"over quota", EDQUOT, false, false, true, false, old, ""},
      {"no reservation kept, room free", EOPNOTSUPP, false, false, true, true, fresh, ""},
      {"no reservation kept, no room free", EOPNOTSUPP, true, false, true, false, old, ""},
      {"a short write past the reservation", 0, false, true, true, false, fresh.substr(0, 18) + old.substr(18),
       "'" + file.string() + "' written in place only in part: at least 18 of 36 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::ReplaceFileContent(file, old));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    platform::SReplaceFailure failure;
    bool ok = false;
    {
      CNoNewFiles calls;
      calls.m_nAllocateError = c.allocateError;
      calls.m_bNoRoom = c.noRoom;
      calls.m_bShortWrite = c.shortWrite;
      ok = c.knownLength ? platform::ReplaceFileContent(file, fresh, &failure)
                         : platform::ReplaceFileWith(file, [&](int fd) { return platform::WriteAll(fd, fresh); }, -1,
                                                     &failure);
      if (!ok) {
        EXPECT_TRUE(errno == c.allocateError || errno == ENOSPC) << errno;
      }
    }
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(Read(file), c.content);
    EXPECT_EQ(failure.inPlacePart, c.part);
    EXPECT_FALSE(failure.bTemporaryRefused);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
    EXPECT_EQ(EntryCount(), 1u);
  }
}

// Links are followed to the file they end at, which is replaced or made;
// the link stays a link, and the kind is the target's.
TEST_F(ReplaceFileTest, ALinkIsFollowedToItsTargetAndStays) {
  fs::create_directories(m_dir / "sub");
  const std::string longName(NAME_MAX, 'n');
  ASSERT_TRUE(platform::ReplaceFileContent(m_dir / "sub" / "real.txt", "old"));
  ASSERT_TRUE(platform::ReplaceFileContent(m_dir / longName, "old"));
  fs::create_symlink("sub/real.txt", m_dir / "rel");             // relative, read from the link's folder
  fs::create_symlink("nosuch.txt", m_dir / "sub" / "dangling");  // names a file to make
  fs::create_symlink("sub/dangling", m_dir / "chain");           // a link to a link
  fs::create_symlink("nofolder/x.txt", m_dir / "deep");          // into a folder that is not there
  fs::create_symlink("loop", m_dir / "loop");
  const struct {
    const char* link;
    const char* file;  // the file written
    bool ok;
    int error;
  } cases[] = {
      {"rel", "sub/real.txt", true, 0},
      {"chain", "sub/nosuch.txt", true, 0},
      {"deep", nullptr, false, ENOENT},
      {"loop", nullptr, false, ELOOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    errno = 0;
    EXPECT_EQ(platform::ReplaceFileContent(m_dir / c.link, "new"), c.ok);
    if (!c.ok) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_TRUE(fs::is_symlink(m_dir / c.link));
    if (c.file) {
      EXPECT_EQ(Read(m_dir / c.file), "new");
    }
  }
  EXPECT_FALSE(fs::exists(m_dir / "nofolder"));
  // Its refusal names the folder the link leads into.
  EXPECT_EQ(platform::PathRefusal(platform::EPathSide::kDestination, (m_dir / "deep").wstring(), ENOENT),
            L"the destination '" + (m_dir / "deep").wstring() + L"' lies in a folder that does not exist ('" +
                (m_dir / "nofolder").wstring() + L"'): No such file or directory");
  EXPECT_TRUE(fs::is_symlink(m_dir / "sub" / "dangling"));
  // A name as long as a folder takes is replaced through a shorter temporary.
  ASSERT_TRUE(platform::ReplaceFileContent(m_dir / longName, "new"));
  EXPECT_EQ(Read(m_dir / longName), "new");
  // A link to a FIFO is the FIFO: without a reader it refuses at once.
  ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", m_dir / "tofifo");
  errno = 0;
  EXPECT_FALSE(platform::ReplaceFileContent(m_dir / "tofifo", "nobody reads"));
  EXPECT_EQ(errno, ENXIO);
  EXPECT_TRUE(fs::is_symlink(m_dir / "tofifo"));
  EXPECT_TRUE(fs::is_fifo(m_dir / "fifo"));
  EXPECT_EQ(EntryCount(), 8u);  // nothing left beside
}

// A name of bytes that are not UTF-8 and its twin that truly holds U+FFFD
// are two files: each replace, create and rename reaches the one named.
TEST_F(ReplaceFileTest, ANameAndItsReplacementCharacterTwinAreTwoFiles) {
  const std::string latin = (m_dir / "caf\xE9.txt").string();
  const std::string twin = (m_dir / "caf\xEF\xBF\xBD.txt").string();
  ASSERT_TRUE(platform::ReplaceFileContent(latin, "latin"));
  ASSERT_TRUE(platform::ReplaceFileContent(twin, "twin"));
  ASSERT_TRUE(platform::ReplaceFileContent(latin, "latin again"));
  EXPECT_EQ(Read(latin), "latin again");
  EXPECT_EQ(Read(twin), "twin");
  const std::string folder = (m_dir / "d\xEF\xBF\xBD").string();
  EXPECT_EQ(platform::FileCalls().MakeFolder(folder.c_str(), 0777), 0);
  const std::string moved = folder + "/m\xEF\xBF\xBD";
  EXPECT_EQ(platform::FileCalls().Rename(twin.c_str(), moved.c_str(), 0), 0);
  EXPECT_EQ(Read(moved), "twin");
  EXPECT_EQ(Read(latin), "latin again");
  EXPECT_EQ(EntryCount(), 2u);
}

}  // namespace

namespace {

// The seam fails the calls of the thread or the folder armed, and lets the
// others through: the device, GUI and log threads write on meanwhile.
TEST_F(ReplaceFileTest, TheSeamFailsOnlyWhatItIsArmedFor) {
  fs::create_directories(m_dir / "armed");
  CFailingFileCalls calls;
  calls.ArmPath((m_dir / "armed").string(), 0, EIO);
  EXPECT_TRUE(platform::ReplaceFileContent(m_dir / "free.txt", "free"));
  errno = 0;
  EXPECT_FALSE(platform::ReplaceFileContent(m_dir / "armed" / "x.txt", "x"));
  EXPECT_EQ(errno, EIO);
  bool failed = false;
  EXPECT_GE(calls.Disarm(&failed), 1);
  EXPECT_TRUE(failed);

  calls.ArmThread(0, EROFS);
  bool otherOk = false;
  std::thread other([&] { otherOk = platform::ReplaceFileContent(m_dir / "other.txt", "other"); });
  other.join();
  EXPECT_TRUE(otherOk);
  errno = 0;
  EXPECT_FALSE(platform::ReplaceFileContent(m_dir / "mine.txt", "mine"));
  EXPECT_EQ(errno, EROFS);
  calls.Disarm();
  EXPECT_EQ(Read(m_dir / "other.txt"), "other");
  EXPECT_FALSE(fs::exists(m_dir / "mine.txt"));
  EXPECT_FALSE(fs::exists(m_dir / "armed" / "x.txt"));
}

}  // namespace

namespace replace_file_sweep_test {

// Makes a file of the name with an age in seconds.
void MakeAged(const fs::path& path, int seconds) {
  std::ofstream(path) << "left by a writer\n";
  const struct timespec times[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Whether another open file description holds a write lock on the file.
bool LockedByAnother(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

}  // namespace replace_file_sweep_test

// A writer holds a lock on its temporary while it writes it; the next
// replace of the same file removes the temporaries a killed writer left
// (of this file, unlocked, unchanged for many minutes), and no other file.
TEST_F(ReplaceFileTest, TheNextReplaceRemovesOnlyTheTemporariesOfKilledWriters) {
  using namespace replace_file_sweep_test;
  const fs::path file = m_dir / "t.bin";
  constexpr int kHour = 3600;
  MakeAged(m_dir / ".t.bin.tmp4000001-0", kHour);   // a killed writer's
  MakeAged(m_dir / ".t.bin.tmp4000001-7", kHour);   // a killed writer's
  MakeAged(m_dir / ".t.bin.tmp4000002-0", 10);      // a writer between its creation and its lock
  MakeAged(m_dir / ".t.bin.tmp4000003-0", kHour);   // a live writer's, locked below
  MakeAged(m_dir / ".o.bin.tmp4000001-0", kHour);   // another file's
  MakeAged(m_dir / ".t.bin.tmp4000001-x", kHour);   // no name a writer makes
  MakeAged(m_dir / ".t.bin.tmp-0", kHour);          // no name a writer makes
  MakeAged(m_dir / "t.bin.tmp4000001-0", kHour);    // no name a writer makes
  fs::create_directory(m_dir / ".t.bin.tmp4000004-0");  // a folder
  fs::create_symlink("t.bin", m_dir / ".t.bin.tmp4000005-0");
  const int live = ::open((m_dir / ".t.bin.tmp4000003-0").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(live, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(live, F_OFD_SETLK, &whole), 0);

  // While it writes, the writer's own temporary is locked.
  bool lockedWhileWritten = false;
  ASSERT_TRUE(platform::ReplaceFileWith(file.string(), [&](int fd) {
    struct stat own {};
    ::fstat(fd, &own);
    for (const auto& entry : fs::directory_iterator(m_dir)) {
      struct stat other {};
      if (::lstat(entry.path().c_str(), &other) == 0 && other.st_ino == own.st_ino)
        lockedWhileWritten = LockedByAnother(entry.path());
    }
    return platform::WriteAll(fd, "new");
  }));
  EXPECT_TRUE(lockedWhileWritten);
  EXPECT_EQ(Read(file), "new");
  for (const char* name : {".t.bin.tmp4000001-0", ".t.bin.tmp4000001-7"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / name))) << name;
  for (const char* name : {".t.bin.tmp4000002-0", ".t.bin.tmp4000003-0", ".o.bin.tmp4000001-0", ".t.bin.tmp4000001-x",
                           ".t.bin.tmp-0", "t.bin.tmp4000001-0", ".t.bin.tmp4000004-0", ".t.bin.tmp4000005-0"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(m_dir / name))) << name;

  // Once its writer is gone, its lock goes with it, and so does the file
  // at the next replace.
  ::close(live);
  ASSERT_TRUE(platform::ReplaceFileContent(file.string(), "newer"));
  EXPECT_FALSE(fs::exists(m_dir / ".t.bin.tmp4000003-0"));
  EXPECT_TRUE(fs::exists(m_dir / ".t.bin.tmp4000002-0"));
}

// A temporary of the same file that another user left is that user's to
// remove: only its own user's go.
TEST_F(ReplaceFileTest, TheTemporariesOfAnotherUserStay) {
  using namespace replace_file_sweep_test;
  if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a file to another user";
  replace_file_sweep_test::MakeAged(m_dir / ".t.bin.tmp4000001-0", 3600);
  ASSERT_EQ(::lchown((m_dir / ".t.bin.tmp4000001-0").c_str(), 65534, 65534), 0);
  ASSERT_TRUE(platform::ReplaceFileContent((m_dir / "t.bin").string(), "new"));
  EXPECT_TRUE(fs::exists(m_dir / ".t.bin.tmp4000001-0"));
}
