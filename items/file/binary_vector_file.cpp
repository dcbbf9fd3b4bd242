/*
 * Reads, writes and edits vector files through a bare descriptor, converting between doubles in
 * memory and the element type of the file. Headers read or written pass through TakeHeader, which
 * sets the kind, dimension and count that the size computations and record methods work from. In
 * sequential use the descriptor's position is the shared cursor, so a header has to be read or
 * written before the records behind it. In random access Create fixes the header, and the indexed
 * methods seek to a place computed from the index. Kinds 1 to 3 are converted in a buffer of one
 * record, while kind 4 moves the doubles directly.
 */
#include "items/file/binary_vector_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/process/end_cut.h"
#include "platform/process/write_note.h"
#include "shell/values/num_matrix.h"

static_assert(std::endian::native == std::endian::little, "vector files are little-endian like the host");

namespace {

// Bounds the memory CopyDown needs, however much of the file has to move.
constexpr size_t kCopyPiece = 65536;

// Converting a double that an int32 cannot hold is undefined in C++, so NaN and both limits are
// settled before the cast. NaN needs its own test, as it would fail both comparisons and reach the
// cast.
int32_t SaturateInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);  // toward zero
}

// Whether the integer element of `kind` (1: 16-bit, 2: 32-bit) holds the
// value cut toward zero.
bool FitsElement(double value, int kind) {
  // The bounds lie one beyond the limits and are excluded, because the fraction is cut first:
  // -32768.9 becomes -32768 and fits, -32769 does not. For 16 bits the range joins signed and
  // unsigned, up to 65535. NaN fails the comparisons and so does not fit.
  return kind == 1 ? value > -32769.0 && value < 65536.0 : value > -2147483649.0 && value < 2147483648.0;
}

// The low 12 bits decide and higher ones are ignored, so 0x1204 is kind 2 as well. The low byte is
// the element's size in bytes, which TakeHeader relies on. 0 means an unknown type.
int KindOfTypeWord(uint32_t word) {
  switch (word & 0xFFF) {
    case 0x102: return 1;
    case 0x204: return 2;
    case 0x304: return 3;
    case 0x408: return 4;
    default: return 0;
  }
}

// The folder for own temporary files: TEMP, else TMPDIR, else /tmp; "." when
// it neither exists nor can be made.
std::string TempFolder() {
  const char* folder = std::getenv("TEMP");
  if (!folder || !*folder) folder = std::getenv("TMPDIR");
  if (!folder || !*folder) folder = "/tmp";
  struct stat status;
  // A path that exists but is not a folder is left alone and also leads to the current folder.
  if (stat(folder, &status) == 0 ? S_ISDIR(status.st_mode) : platform::FileCalls().MakeFolder(folder, 0777) == 0)
    return folder;
  return ".";
}

}  // namespace

CBinaryVectorFile::~CBinaryVectorFile() { Close(); }

// Any kind other than 1 to 3 gives the word for double, so a caller that wants other kinds refused
// has to check first, as Create does.
uint32_t CBinaryVectorFile::TypeWordOfKind(int kind) {
  switch (kind) {
    case 1: return 0x102;
    case 2: return 0x204;
    case 3: return 0x304;
    default: return 0x408;
  }
}

bool CBinaryVectorFile::Attach(int fd) {
  if (m_nFile >= 0 || fd < 0) return false;
  m_nFile = fd;
  if (!m_bFixed) {
    // Drops what was known of an earlier file, so that DeleteBlock cannot act on a header offset
    // that belongs to another descriptor.
    m_nBlockIndex = -1;
    m_nCount = m_nDimension = m_nKind = 0;
    m_nHeaderOffset = -1;
    Rewind();
  }
  m_nError = kNoError;
  return true;
}

// Three ways in: no descriptor makes a temporary file, an empty file gets a header from the
// arguments, and a file with content is described by its own header, the arguments then being
// ignored.
bool CBinaryVectorFile::Create(int fd, int kind, int dimension, int count) {
  if (m_nFile >= 0) return false;
  bool argumentsValid = kind >= 1 && kind <= 4 && dimension >= 1 && count >= 1;
  if (fd < 0) {
    if (!argumentsValid) return false;
    std::string path = TempFolder() + "/zeqXXXXXX";
    // mkostemp puts the real name into the string in place, so the path is kept after the call for
    // Close to unlink. O_CLOEXEC keeps the descriptor from programs started later.
    int own = mkostemp(path.data(), O_CLOEXEC);
    if (own < 0) return false;
    m_nFile = own;
    m_bOwnTempFile = true;
    m_strTempPath = path;
    if (!WriteHeader(kind, dimension, count)) {
      Close();
      return false;
    }
  } else {
    // Set before the checks because FileSize, SeekTo and the header methods work on the member.
    m_nFile = fd;
    int64_t size = FileSize();
    bool ok;
    if (size == 0) {
      ok = argumentsValid && WriteHeader(kind, dimension, count);
      m_nRecordsPresent = 0;
    } else {
      // The header comes first, since the record size and the count used by WholeRecordsBehind are
      // taken from it.
      m_nRecordsPresent = SeekTo(0) && ReadHeader() ? WholeRecordsBehind(kHeaderSize) : -1;
      ok = m_nRecordsPresent >= 0;
    }
    if (!ok) {
      // The caller's descriptor is let go without being closed, as it is not owned.
      m_nFile = -1;
      m_nRecordsPresent = 0;
      return false;
    }
  }
  // Set only after the header was read or written: once it is set, ReadHeader and WriteHeader
  // return true without touching the file.
  m_bFixed = true;
  m_nBlockIndex = 0;
  AllocRecordBuffer(m_nKind != 4);
  return true;
}

void CBinaryVectorFile::Close() {
  // Only an own temporary file is closed here; an attached descriptor is just forgotten. The flag
  // is cleared, so a second call, such as the destructor's, does not close or unlink again.
  if (m_bOwnTempFile) {
    close(m_nFile);
    platform::FileCalls().Unlink(m_strTempPath.c_str());
    m_bOwnTempFile = false;
    m_strTempPath.clear();
  }
  m_nFile = -1;
  AllocRecordBuffer(false);
  // AllocRecordBuffer has just worked out the size from the dimension again, so the zero has to
  // come after it.
  m_nRecordSize = 0;
}

// The record size is updated even when no buffer is wanted, because the indexed methods compute
// offsets from it for doubles too. A failed allocation leaves a null pointer, which the record
// methods report as false.
void CBinaryVectorFile::AllocRecordBuffer(bool allocate) {
  m_pRecord.reset();
  m_nRecordSize = m_nDimension * m_nElementSize;
  if (allocate && m_nRecordSize > 0) m_pRecord.reset(new (std::nothrow) unsigned char[m_nRecordSize]);
}

int64_t CBinaryVectorFile::Position() const { return m_nFile >= 0 ? lseek(m_nFile, 0, SEEK_CUR) : -1; }

int64_t CBinaryVectorFile::FileSize() const {
  struct stat status;
  return m_nFile >= 0 && fstat(m_nFile, &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
}

bool CBinaryVectorFile::SeekTo(int64_t offset) {
  return m_nFile >= 0 && offset >= 0 && lseek(m_nFile, static_cast<off_t>(offset), SEEK_SET) == offset;
}

bool CBinaryVectorFile::Rewind() { return SeekTo(0); }

// A read may deliver fewer bytes than asked for, so it goes on until n are there and repeats a
// call that a signal interrupted. The end of the file before that is a failure, with the position
// already moved.
bool CBinaryVectorFile::ReadExactly(void* buffer, size_t n) {
  auto* bytes = static_cast<char*>(buffer);
  while (n > 0) {
    ssize_t done = read(m_nFile, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

bool CBinaryVectorFile::WriteExactly(const void* buffer, size_t n) {
  return platform::WriteAll(m_nFile, std::string_view(static_cast<const char*>(buffer), n));
}

int64_t CBinaryVectorFile::BlockDataSize() const {
  // The cast comes first so that the product is computed in 64 bits; TakeHeader has refused sizes
  // that would overflow even those.
  return static_cast<int64_t>(m_nCount) * m_nDimension * m_nElementSize;
}

// Records are appended one by one, so a program that stopped early leaves a
// block that the file ends inside: up to the count, each whole record the
// file holds behind the offset is one present; a piece of one is damage.
int32_t CBinaryVectorFile::WholeRecordsBehind(int64_t offset) const {
  const int64_t recordSize = GetRecordBytes();
  const int64_t data = FileSize() - offset;
  // With records of 8 bytes and a count of 3, 24 bytes give 3 and 8 give 1, while 23 leave a piece
  // and 32 would be a fourth record, so both give -1. The first test also keeps the division from
  // a zero size.
  if (recordSize < 1 || data < 0 || data % recordSize != 0 || data / recordSize > m_nCount) return -1;
  return static_cast<int32_t>(data / recordSize);
}

bool CBinaryVectorFile::TakeHeader(const unsigned char* bytes) {
  uint32_t words[3];
  std::memcpy(words, bytes, sizeof words);
  int kind = KindOfTypeWord(words[0]);
  auto dimension = static_cast<int32_t>(words[1]);
  auto count = static_cast<int32_t>(words[2]);
  // Words above the int32 range turn negative in the casts and are refused here. Nothing is stored
  // until the checks have passed, so a refused header leaves the earlier fields as they were.
  if (kind == 0 || dimension < 1 || count < 1) return false;
  // A block larger than any file can hold is damage; its size in bytes
  // would wrap to one the file seems to hold.
  const int64_t elementBytes = words[0] & 0xFF;
  // Dividing the limit avoids the overflow that multiplying would risk; count times dimension,
  // both int32, fits in 64 bits.
  if (int64_t{count} * dimension > std::numeric_limits<int64_t>::max() / elementBytes) return false;
  std::memcpy(m_aHeader, words, sizeof words);
  m_nKind = kind;
  m_nElementSize = static_cast<int32_t>(words[0] & 0xFF);
  m_nDimension = dimension;
  m_nCount = count;
  return true;
}

bool CBinaryVectorFile::ReadHeader() {
  if (m_bFixed) return true;
  int64_t offset = Position();
  unsigned char bytes[kHeaderSize];
  ssize_t done = 0;
  // Counts the bytes itself instead of calling ReadExactly, because no bytes at all and a header
  // cut short are reported as different errors.
  while (done < kHeaderSize) {
    ssize_t n = read(m_nFile, bytes + done, static_cast<size_t>(kHeaderSize - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  if (done == 0) {
    m_nError = kEndOfFile;
    return false;
  }
  if (done < kHeaderSize || !TakeHeader(bytes)) {
    m_nError = kBadHeader;
    return false;
  }
  m_nError = kNoError;
  // Recorded only for a valid header: DeleteBlock starts at this offset, and SeekRecord compares
  // the index.
  m_nHeaderOffset = offset;
  ++m_nBlockIndex;
  return true;
}

bool CBinaryVectorFile::WriteHeader(int kind, int dimension, int count) {
  if (m_bFixed) return true;
  if (dimension < 1 || count < 1 || m_nFile < 0) return false;
  uint32_t words[3] = {TypeWordOfKind(kind), static_cast<uint32_t>(dimension), static_cast<uint32_t>(count)};
  unsigned char bytes[kHeaderSize];
  std::memcpy(bytes, words, sizeof bytes);
  // Takes over the new header's fields, so that the records written next are converted and sized
  // by it.
  TakeHeader(bytes);
  return lseek(m_nFile, 0, SEEK_END) >= 0 && WriteExactly(bytes, sizeof bytes);
}

bool CBinaryVectorFile::SkipBlockData() {
  if (m_bFixed) return false;
  // Counts from the current position, so it must be called right after the header was read, before
  // any record is.
  int64_t target = Position() + BlockDataSize();
  // Seeking past the end would succeed; data cut short is no block.
  return target <= FileSize() && SeekTo(target);
}

bool CBinaryVectorFile::SeekRecord(int block) {
  if (m_bFixed) return block == 0 && SeekTo(kHeaderSize);
  if (block < 0 || !Rewind()) return false;
  m_nKind = m_nDimension = m_nCount = 0;
  // ReadHeader adds one for each header, so the first gets index 0. Reaching block 2 reads three
  // headers and skips two blocks; blocks have no index to jump by.
  m_nBlockIndex = -1;
  for (;;) {
    if (!ReadHeader()) return false;
    if (m_nBlockIndex == block) return true;
    if (!SkipBlockData()) return false;
  }
}

bool CBinaryVectorFile::Truncate() {
  if (m_bFixed || m_nFile < 0) return false;
  m_nHeaderOffset = -1;
  return platform::FileCalls().Cut(m_nFile, 0) == 0 && FileSize() == 0 && Rewind();
}

// A file already at or below the length is left alone and counts as success. errno is put back so
// that the caller can still report why the write failed.
bool CBinaryVectorFile::CutBack(int64_t length) {
  const int savedErrno = errno;
  const bool ok = FileSize() <= length || platform::FileCalls().Cut(m_nFile, static_cast<off_t>(length)) == 0;
  errno = savedErrno;
  return ok;
}

// The target lies below the source, and pieces go from low to high, each read completely before it
// is written; an overlap therefore overwrites only bytes already copied. Both seeks are needed in
// each round, since reading and writing share one position.
bool CBinaryVectorFile::CopyDown(int64_t from, int64_t to, int64_t end, platform::CWriteNote& note) {
  std::vector<char> piece(kCopyPiece);
  for (int64_t moved = 0; from < end; note.SetWritten(moved)) {
    size_t n = static_cast<size_t>(std::min<int64_t>(end - from, kCopyPiece));
    if (!SeekTo(from) || !ReadExactly(piece.data(), n) || !SeekTo(to) || !WriteExactly(piece.data(), n)) return false;
    from += static_cast<int64_t>(n);
    to += static_cast<int64_t>(n);
    moved += static_cast<int64_t>(n);
  }
  return true;
}

bool CBinaryVectorFile::DeleteBlock(const std::string& nativePath) {
  if (m_bFixed || m_nHeaderOffset < 0) return false;
  int64_t start = m_nHeaderOffset;
  // Take three blocks of 20 bytes and delete the first: start is 0, next 0 + 12 + 8 = 20, end 60
  // and length 40. Bytes 20 to 60 move to 0 to 40, and the file is cut at 40.
  int64_t next = start + kHeaderSize + BlockDataSize();
  int64_t end = FileSize();
  if (next > end) return false;
  int64_t length = end - (next - start);
  // Forgotten before anything moves, as another block, or none, will stand at that offset; a new
  // header must be read before the next delete.
  m_nHeaderOffset = -1;
  // Blocks moved down and the file cut: a cut between would leave a block twice.
  platform::CUncutWrite uncut;
  platform::CWriteNote note(nativePath, end - next);
  // The cut comes last and only after a complete copy, so a failed copy does not also lose the
  // tail.
  return CopyDown(next, start, end, note) && platform::FileCalls().Cut(m_nFile, static_cast<off_t>(length)) == 0 &&
         FileSize() == length && Rewind();
}

bool CBinaryVectorFile::WriteRecordData(const double* values) {
  if (m_nKind == 4) return WriteExactly(values, static_cast<size_t>(m_nDimension) * sizeof(double));
  // Kinds 1 to 3 need the buffer that Create or WriteAllRecords sets up; without it nothing is
  // written.
  if (!m_pRecord) return false;
  unsigned char* out = m_pRecord.get();
  for (int i = 0; i < m_nDimension; ++i) {
    if (m_nKind == 1) {
      // Saturated to 32 bits first, then the low 16 bits are kept: 40000.7 becomes 40000 and is
      // stored as -25536, and 1e300 becomes 0x7FFFFFFF and is stored as -1.
      auto low = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(SaturateInt32(values[i])) & 0xFFFF));
      std::memcpy(out + 2 * i, &low, 2);
      // Only the first misfit is kept until TakeCutValue clears it. 40000.7 is none, as it fits
      // the unsigned range; 70000 is one, stored as 4464.
      if (!m_cut && !FitsElement(values[i], 1)) m_cut = SCutValue{values[i], static_cast<double>(low), 16};
    } else if (m_nKind == 2) {
      int32_t v = SaturateInt32(values[i]);
      std::memcpy(out + 4 * i, &v, 4);
      if (!m_cut && !FitsElement(values[i], 2)) m_cut = SCutValue{values[i], static_cast<double>(v), 32};
    } else {
      auto v = static_cast<float>(values[i]);
      std::memcpy(out + 4 * i, &v, 4);
    }
  }
  return WriteExactly(out, static_cast<size_t>(m_nRecordSize));
}

bool CBinaryVectorFile::ReadRecordData(double* values) {
  if (m_nKind == 4) return ReadExactly(values, static_cast<size_t>(m_nDimension) * sizeof(double));
  if (!m_pRecord || !ReadExactly(m_pRecord.get(), static_cast<size_t>(m_nRecordSize))) return false;
  const unsigned char* in = m_pRecord.get();
  for (int i = 0; i < m_nDimension; ++i) {
    if (m_nKind == 1) {
      int16_t v;
      std::memcpy(&v, in + 2 * i, 2);
      // Read as signed, so a 40000 that was written comes back as -25536.
      values[i] = v;
    } else if (m_nKind == 2) {
      int32_t v;
      std::memcpy(&v, in + 4 * i, 4);
      values[i] = v;
    } else {
      float v;
      std::memcpy(&v, in + 4 * i, 4);
      values[i] = v;
    }
  }
  return true;
}

bool CBinaryVectorFile::WriteRecords(const double* values, int n, int index) {
  if (!m_bFixed || m_nFile < 0) return false;
  if (index < 0) index = m_nRecordsPresent;
  for (int i = 0; i < n; ++i, ++index) {
    // Checked for each record, so those before a refused one stay written. With a count of 5 and 4
    // present, appending two stores the first and fails on the second. An index beyond the present
    // count would leave a gap.
    if (index > m_nRecordsPresent || index >= m_nCount) return false;
    const int64_t at = kHeaderSize + static_cast<int64_t>(index) * m_nRecordSize;
    if (!SeekTo(at) || !WriteRecordData(values + static_cast<size_t>(i) * m_nDimension)) {
      // A piece of a record would make the file unopenable; an overwrite
      // in place has nothing to take back.
      if (index == m_nRecordsPresent) CutBack(at);
      return false;
    }
    // Counted only once the whole record is in the file; an overwrite does not change the count.
    if (index == m_nRecordsPresent) ++m_nRecordsPresent;
  }
  return true;
}

int CBinaryVectorFile::RecordsInMatrix(const CNumMatrix& matrix) const {
  if (!matrix.IsValid() || m_nDimension < 1) return -1;
  if (matrix.GetRows() == m_nDimension) return matrix.GetColumns();
  // A single row is kept as a column: with dimension 1 each element is a record.
  if (m_nDimension == 1 && matrix.GetColumns() == 1) return matrix.GetRows();
  return -1;
}

bool CBinaryVectorFile::WriteVector(const CNumMatrix& matrix, int index) {
  int n = RecordsInMatrix(matrix);
  return n > 0 && WriteRecords(matrix.GetElementPtr(0, 0), n, index);
}

bool CBinaryVectorFile::ReadRecord(double* values, int index) { return ReadRecords(values, 1, index); }

bool CBinaryVectorFile::ReadRecords(double* values, int n, int first) {
  // Subtracting n instead of adding it to first keeps the test from overflowing. With 5 records
  // present, two can be read from index 3 at the latest.
  if (!m_bFixed || first < 0 || n < 0 || first > m_nRecordsPresent - n) return false;
  if (!SeekTo(kHeaderSize + static_cast<int64_t>(first) * m_nRecordSize)) return false;
  for (int i = 0; i < n; ++i)
    if (!ReadRecordData(values + static_cast<size_t>(i) * m_nDimension)) return false;
  return true;
}

bool CBinaryVectorFile::ReadVector(CNumMatrix& matrix, int first) {
  int n = RecordsInMatrix(matrix);
  return n > 0 && ReadRecords(matrix.GetElementPtr(0, 0), n, first);
}

bool CBinaryVectorFile::WriteAllRecords(const double* values) {
  if (m_nKind < 1 || m_nKind > 4 || m_nDimension < 1 || m_nCount < 1) return false;
  AllocRecordBuffer(m_nKind != 4);
  bool ok = m_nKind == 4 || m_pRecord;
  for (int i = 0; ok && i < m_nCount; ++i) ok = WriteRecordData(values + static_cast<size_t>(i) * m_nDimension);
  // A random-access file gets its buffer back for later single records; a sequential one keeps
  // none between calls.
  AllocRecordBuffer(m_bFixed && m_nKind != 4);
  return ok;
}

bool CBinaryVectorFile::ReadAllRecords(double* values) {
  if (m_nKind < 1 || m_nKind > 4 || m_nDimension < 1 || m_nCount < 1) return false;
  AllocRecordBuffer(m_nKind != 4);
  bool ok = m_nKind == 4 || m_pRecord;
  // A failure part-way leaves the records read so far in the caller's array.
  for (int i = 0; ok && i < m_nCount; ++i) ok = ReadRecordData(values + static_cast<size_t>(i) * m_nDimension);
  AllocRecordBuffer(m_bFixed && m_nKind != 4);
  return ok;
}

bool CBinaryVectorFile::WriteMatrix(const CNumMatrix& matrix) {
  return RecordsInMatrix(matrix) == m_nCount && WriteAllRecords(matrix.GetElementPtr(0, 0));
}

bool CBinaryVectorFile::ReadMatrix(CNumMatrix& matrix) {
  int64_t position = Position();
  // A header of 100000 x 100000 doubles announces 80,000,000,000 bytes; with 64 bytes behind it
  // the call ends here. The position must still be right behind the header.
  if (m_nCount < 1 || position < 0 || FileSize() - position < BlockDataSize()) return false;
  return matrix.Create(m_nDimension, m_nCount) && ReadAllRecords(matrix.GetElementPtr(0, 0));
}
