/*
 * Checks the vector file class against the raw bytes on disk: element conversions, damaged
 * headers, deleting blocks, and random-access files that are filled, reopened or cut short. The
 * fixture owns one file and one descriptor; a test writes the starting content with Open, hands
 * the descriptor to the class and compares the result with Content. Calling Open again closes the
 * former descriptor, so an object attached to it must not be used afterwards. One test forks a
 * child to run under a file-size limit, and the last one uses the class's own temporary file
 * instead of the fixture's.
 */
#include "items/file/binary_vector_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/values/num_matrix.h"

namespace {

namespace fs = std::filesystem;

// Builds a header byte by byte without the class, so that its writer is compared with something
// independent and damaged values can be made as well.
std::string Header(uint32_t type, int32_t dimension, int32_t count) {
  std::string bytes(12, '\0');
  std::memcpy(bytes.data(), &type, 4);
  std::memcpy(bytes.data() + 4, &dimension, 4);
  std::memcpy(bytes.data() + 8, &count, 4);
  return bytes;
}

class BinaryVectorFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's file.
    m_path = fs::temp_directory_path() / ("zeq_vector_" + std::to_string(::getpid()) + ".bin");
    fs::remove(m_path);
  }
  void TearDown() override {
    if (m_nFd >= 0) close(m_nFd);
    fs::remove(m_path);
  }
  int Open(const std::string& content) {
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // content is on disk before the file is opened again. It also empties whatever the file held.
    std::ofstream(m_path, std::ios::binary) << content;
    if (m_nFd >= 0) close(m_nFd);
    m_nFd = open(m_path.c_str(), O_RDWR);
    return m_nFd;
  }
  // Reads through a stream of its own, which leaves the position of the descriptor under test
  // where it is.
  std::string Content() {
    std::ifstream in(m_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_path;
  int m_nFd = -1;
};

TEST_F(BinaryVectorFileTest, BlocksRoundTripInEachKindWithItsConversion) {
  struct Case {
    int kind;
    double written;
    double read;
  };
  const Case cases[] = {
      {1, 40000.7, static_cast<int16_t>(40000)},  // low 16 bits of the truncated value
      {1, -3.9, -3},
      {1, 1e300, -1},                             // saturated to 0x7FFFFFFF first
      {2, 1e10, 2147483647},                      // saturated
      {2, -1e10, -2147483648.0},
      {2, -7.9, -7},
      {3, 0.1, static_cast<double>(0.1f)},
      {4, 0.1, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CBinaryVectorFile file;
    ASSERT_TRUE(file.Attach(Open("")));
    CNumMatrix matrix(2, 3);
    matrix.SetAll(c.written);
    ASSERT_TRUE(file.WriteHeader(c.kind, 2, 3));
    ASSERT_TRUE(file.WriteMatrix(matrix));
    // Two by three elements behind a 12-byte header: 24 bytes in all for kind 1, 36 for kinds 2
    // and 3, 60 for kind 4.
    EXPECT_EQ(Content().size(), 12u + 6u * file.GetElementSize());
    EXPECT_EQ(Content().substr(0, 12), Header(CBinaryVectorFile::TypeWordOfKind(c.kind), 2, 3));

    // Writing left the position at the end of the file; this brings it back to just behind the
    // header, where ReadMatrix has to start.
    ASSERT_TRUE(file.SeekRecord(0));
    CNumMatrix back;
    ASSERT_TRUE(file.ReadMatrix(back));
    ASSERT_EQ(back.GetRows(), 2);
    ASSERT_EQ(back.GetColumns(), 3);
    // The last element of the last record, which is right only if the records before it were read
    // at the proper size.
    EXPECT_EQ(back.GetAt(1, 2), c.read);
  }
}

TEST_F(BinaryVectorFileTest, RefusesDamagedHeadersAndShortDataWithoutAllocating) {
  struct Case {
    const char* what;
    std::string content;
    int error;
  };
  // One record of two 4-byte elements, a complete block; the walk has to pass it before it meets
  // the bad header behind it.
  const std::string valid = Header(0x204, 2, 1) + std::string(8, '\0');
  const Case cases[] = {
      {"empty file", "", CBinaryVectorFile::kEndOfFile},
      {"short header", Header(0x204, 2, 1).substr(0, 7), CBinaryVectorFile::kBadHeader},
      {"unknown type", Header(0x205, 2, 1), CBinaryVectorFile::kBadHeader},
      {"dimension 0", Header(0x204, 0, 1), CBinaryVectorFile::kBadHeader},
      {"negative count", Header(0x204, 2, -5), CBinaryVectorFile::kBadHeader},
      // 1073807362 * 2147352580 records of 8 bytes: 2^64 + 64 bytes, which
      // a 64-bit size wraps to the 64 that follow.
      {"a block larger than any file", Header(0x408, 2147352580, 1073807362) + std::string(64, '\0'),
       CBinaryVectorFile::kBadHeader},
      {"bad second block", valid + Header(0x999, 1, 1), CBinaryVectorFile::kBadHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBinaryVectorFile file;
    ASSERT_TRUE(file.Attach(Open(c.content)));
    // Ends at the first header that cannot be read, whose error is then compared. A block with too
    // little data would end it as well, but with no error set.
    while (file.ReadHeader() && file.SkipBlockData()) {
    }
    EXPECT_EQ(file.GetError(), c.error);
  }
  // A header that announces more records than the file holds: refused before
  // the matrix is made, and the skip does not run past the end either.
  CBinaryVectorFile file;
  ASSERT_TRUE(file.Attach(Open(Header(0x408, 100000, 100000) + std::string(64, '\0'))));
  // Succeeds although the data is missing, since only the header of the block sought is read.
  ASSERT_TRUE(file.SeekRecord(0));
  CNumMatrix matrix;
  EXPECT_FALSE(file.ReadMatrix(matrix));
  EXPECT_FALSE(matrix.IsValid());
  EXPECT_FALSE(file.SkipBlockData());
}

TEST_F(BinaryVectorFileTest, DeleteBlockMovesTheLaterBlocksDown) {
  CBinaryVectorFile file;
  ASSERT_TRUE(file.Attach(Open("")));
  for (int block = 0; block < 3; ++block) {
    CNumMatrix matrix(1, 1);
    matrix.SetAll(block);
    ASSERT_TRUE(file.WriteHeader(4, 1, 1));
    ASSERT_TRUE(file.WriteMatrix(matrix));
  }
  EXPECT_FALSE(file.DeleteBlock("v.bin")) << "no header read yet after the writes";
  ASSERT_TRUE(file.SeekRecord(0));
  ASSERT_TRUE(file.DeleteBlock("v.bin"));
  // Each block is a 12-byte header and one double, 20 bytes.
  EXPECT_EQ(Content().size(), 2u * 20u);
  for (int block = 0; block < 2; ++block) {
    ASSERT_TRUE(file.SeekRecord(block));
    CNumMatrix matrix;
    ASSERT_TRUE(file.ReadMatrix(matrix));
    // The block holding 0 is gone, so 1 and 2 are now found at indices 0 and 1.
    EXPECT_EQ(matrix.GetAt(0, 0), block + 1);
  }
  EXPECT_FALSE(file.SeekRecord(2));
  ASSERT_TRUE(file.Truncate());
  EXPECT_EQ(Content(), "");
}

TEST_F(BinaryVectorFileTest, RandomAccessFileFillsUpToItsCapacity) {
  CBinaryVectorFile file;
  ASSERT_TRUE(file.Create(Open(""), 3, 2, 5));
  double record[2] = {1.5, -2.5};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(file.WriteRecords(record, 1, -1)) << i;
  EXPECT_EQ(file.GetRecordsPresent(), 5);
  // Index 5 equals the present count and would be an append, but the capacity is 5; the negative
  // index below comes to the same place.
  EXPECT_FALSE(file.WriteRecords(record, 1, 5)) << "full";
  EXPECT_FALSE(file.WriteRecords(record, 1, -1)) << "full";
  record[0] = 7;
  ASSERT_TRUE(file.WriteRecords(record, 1, 2));  // overwrite in place
  // Records of two floats are 8 bytes, and the overwrite has added nothing: still 52 bytes.
  EXPECT_EQ(Content().size(), 12u + 5u * 8u);
  double back[2] = {0, 0};
  ASSERT_TRUE(file.ReadRecord(back, 2));
  EXPECT_EQ(back[0], 7);
  EXPECT_EQ(back[1], -2.5);
  EXPECT_FALSE(file.ReadRecord(back, 5));

  // Reopened, the full file is known again; a larger index than present fails.
  CBinaryVectorFile again;
  // Content is read before Open empties the file, so this puts the same bytes back. The arguments
  // 1, 1, 1 differ from the header on purpose: the file's own header must win.
  ASSERT_TRUE(again.Create(Open(Content()), 1, 1, 1));
  EXPECT_EQ(again.GetKind(), 3);
  EXPECT_EQ(again.GetRecordsPresent(), 5);
  CNumMatrix matrix(2, 5);
  ASSERT_TRUE(again.ReadVector(matrix, 0));
  // Records are the columns of the matrix, so the first element of record 2 is at row 0, column 2.
  EXPECT_EQ(matrix.GetAt(0, 2), 7);

  CBinaryVectorFile sparse;
  ASSERT_TRUE(sparse.Create(Open(""), 4, 1, 5));
  EXPECT_FALSE(sparse.WriteRecords(record, 1, 1)) << "a gap before the record";
}

TEST_F(BinaryVectorFileTest, RandomAccessFileOfTheWrongLengthIsRefused) {
  // Two records of two floats, 16 bytes, exactly what the header announces; the cases take one
  // byte away or add one.
  const std::string full = Header(0x304, 2, 2) + std::string(16, '\0');
  CBinaryVectorFile shortFile;
  EXPECT_FALSE(shortFile.Create(Open(full.substr(0, full.size() - 1)), 3, 2, 2));
  // A refused Create lets go of the descriptor but does not close it; the fixture still does that.
  EXPECT_FALSE(shortFile.IsAttached());
  CBinaryVectorFile longFile;
  EXPECT_FALSE(longFile.Create(Open(full + "x"), 3, 2, 2));
  CBinaryVectorFile badArguments;
  EXPECT_FALSE(badArguments.Create(Open(""), 5, 2, 2));
  // Without a descriptor the arguments are checked before a temporary file is made.
  EXPECT_FALSE(badArguments.Create(-1, 1, 0, 2));
}

// A random-access file is filled by appends: one that a program left
// part-way reopens with the whole records it holds, and the next append
// goes behind them. A piece of a record, or more than the count, is damage.
TEST_F(BinaryVectorFileTest, RandomAccessFileReopensWithTheWholeRecordsItHolds) {
  struct Case {
    const char* what;
    size_t bytes;  // behind the header, in records of 8 bytes, count 3
    int present;   // -1: refused
  };
  const Case cases[] = {
      {"header only", 0, 0},
      {"one record", 8, 1},
      {"count records", 24, 3},
      {"one byte short of count", 23, -1},
      {"one byte past a record", 9, -1},
      {"more than count", 32, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string content = Header(0x304, 2, 3);
    for (size_t i = 0; i < c.bytes; ++i) content += static_cast<char>(i);
    CBinaryVectorFile file;
    // Again the arguments do not match the header, so the present count can only come from the
    // file.
    ASSERT_EQ(file.Create(Open(content), 1, 1, 1), c.present >= 0);
    if (c.present < 0) {
      EXPECT_FALSE(file.IsAttached());
      EXPECT_EQ(Content(), content) << "left as it was";
      continue;
    }
    EXPECT_EQ(file.GetRecordsPresent(), c.present);
    double record[2] = {4.5, -1};
    // With three records present the file is full and the append must fail; in the other cases it
    // goes in.
    EXPECT_EQ(file.WriteRecords(record, 1, -1), c.present < 3);
    if (c.present == 3) continue;
    EXPECT_EQ(Content().size(), 12u + 8u * static_cast<size_t>(c.present + 1));
    EXPECT_EQ(Content().substr(0, content.size()), content) << "the records before stay";
    double back[2] = {0, 0};
    ASSERT_TRUE(file.ReadRecord(back, c.present));
    EXPECT_EQ(back[0], 4.5);
    EXPECT_EQ(back[1], -1);
  }
}

// Appends that the file-size limit stops inside a record fail and take the
// piece back, so that the file reopens with every record that went in
// whole. Run in a child, which alone gets the limit.
TEST_F(BinaryVectorFileTest, AFailedAppendLeavesTheRecordsBeforeIt) {
  constexpr int kDimension = 100;  // records of 800 bytes
  std::vector<double> records(3 * kDimension);
  for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<double>(i);
  // Opened before the fork, so that the child inherits the descriptor and both processes work on
  // the same file.
  ASSERT_GE(Open(""), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // as the program does: the write fails instead
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Room for the header, two records and 100 bytes of a third, so the third write stops inside
    // its record. Only the soft limit is lowered.
    limit.rlim_cur = 12 + 800 * 2 + 100;
    CBinaryVectorFile file;
    // The child leaves through _exit, which skips the exit handlers and stream flushing copied
    // from the parent. Each step has its own code, so the status tells which one failed.
    if (!file.Create(m_nFd, 4, kDimension, 50) || !file.WriteRecords(records.data(), 1, -1)) ::_exit(10);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(11);
    if (file.WriteRecords(records.data() + kDimension, 2, -1)) ::_exit(12);  // the second of them fails
    // The call as a whole failed, yet the first of its two records counts; the 100 bytes of the
    // other must be gone from the file.
    if (file.GetRecordsPresent() != 2 || fs::file_size(m_path) != 12 + 800 * 2) ::_exit(13);
    ::_exit(file.WriteRecords(records.data(), 1, 0) ? 0 : 14);  // an overwrite in place still goes
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  CBinaryVectorFile again;
  ASSERT_TRUE(again.Create(Open(Content()), 1, 1, 1));
  EXPECT_EQ(again.GetRecordsPresent(), 2);
  // The parent has no limit, so the record that failed in the child now goes in behind the two
  // that were kept.
  ASSERT_TRUE(again.WriteRecords(records.data() + 2 * kDimension, 1, -1));
  std::vector<double> back(3 * kDimension);
  ASSERT_TRUE(again.ReadRecords(back.data(), 3, 0));
  EXPECT_EQ(back, records);
}

TEST(BinaryVectorFileTemp, OwnTemporaryFileGoesWithTheObject) {
  std::string path;
  {
    CBinaryVectorFile file;
    ASSERT_TRUE(file.Create(-1, 2, 3, 4));
    // The class does not give out the path, so it is taken from the link Linux keeps for each open
    // descriptor. It has to be read while the file is open.
    path = fs::read_symlink("/proc/self/fd/" + std::to_string(file.GetFile())).string();
    EXPECT_NE(fs::path(path).filename().string().find("zeq"), std::string::npos);
    EXPECT_EQ(fs::file_size(path), 12u);
    double record[3] = {1, 2, 3};
    EXPECT_TRUE(file.WriteRecords(record, 1, -1));
  }
  // Checked after the block has ended, because it is the destructor that closes and unlinks the
  // file.
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
