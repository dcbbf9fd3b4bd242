#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class CNumMatrix;
namespace platform {
class CWriteNote;
}

// Numeric vectors in blocks of fixed-size records. A block is a 12-byte
// little-endian header (type word, dimension, record count) followed by
// count records of dimension elements each; element kinds are 1 int16,
// 2 int32, 3 float and 4 double. A sequential (BINARY) file is any number
// of blocks walked from the start; a random-access (GDX) file is one block
// whose header is fixed by Create and whose records are addressed by index.
// Records travel as arrays of doubles: n records are n x dimension doubles,
// record after record, which is the element order of a dimension x n
// matrix. Works on a file descriptor that it does not own, except for its
// own temporary file. No lock: the owner serialises the calls.
class CBinaryVectorFile {
 public:
  static constexpr int kHeaderSize = 12;
  // Header read results of GetError.
  enum : int { kNoError = 0, kEndOfFile = 1, kBadHeader = 2 };

  CBinaryVectorFile() = default;
  ~CBinaryVectorFile();
  CBinaryVectorFile(const CBinaryVectorFile&) = delete;
  CBinaryVectorFile& operator=(const CBinaryVectorFile&) = delete;

  // Takes an open descriptor (not owned) and rewinds it; refused when one is
  // attached already.
  bool Attach(int fd);
  // Sets up a random-access file: with fd -1 on an own temporary file in
  // the temporary folder; an empty file gets the header from the arguments,
  // a non-empty one must hold one valid header and behind it a whole number
  // of records up to its count, which are the records present.
  bool Create(int fd, int kind, int dimension, int count);
  // Removes an own temporary file; frees the record buffer.
  void Close();

  // Sequential walk. ReadHeader reads the header at the current position
  // (error kEndOfFile when nothing was left, kBadHeader when it was short or
  // invalid); SkipBlockData moves behind the block's records.
  bool Rewind();
  bool ReadHeader();
  // Appends a header at the end of the file.
  bool WriteHeader(int kind, int dimension, int count);
  bool SkipBlockData();
  // Positions behind the header of block n (from 0).
  bool SeekRecord(int block);
  bool Truncate();
  // Removes the block whose header was read last, moving the rest down
  // (an end cut short meanwhile names the file at the native path).
  bool DeleteBlock(const std::string& nativePath);

  // One record at the current position.
  bool WriteRecordData(const double* values);
  bool ReadRecordData(double* values);
  // Random access. A negative index, or the present count, appends (up to
  // the capacity); a smaller one overwrites; a larger one fails. An append
  // that fails part-way (a full disk, the file-size limit) leaves the file
  // with the records it held before, which a later Create takes again.
  bool WriteRecords(const double* values, int n, int index);
  bool WriteVector(const CNumMatrix& matrix, int index);
  bool ReadRecord(double* values, int index);
  bool ReadRecords(double* values, int n, int first);
  bool ReadVector(CNumMatrix& matrix, int first);

  // The whole block at the current position.
  bool WriteAllRecords(const double* values);
  bool ReadAllRecords(double* values);
  bool WriteMatrix(const CNumMatrix& matrix);
  // Sizes the matrix to dimension x count first; refused when the file holds
  // fewer bytes than the header announces, before anything is allocated.
  bool ReadMatrix(CNumMatrix& matrix);

  // Cuts a file that a failed write left longer than length back to it, so
  // that no piece of a record or block stays; errno stays the failure's.
  bool CutBack(int64_t length);

  bool IsAttached() const { return m_nFile >= 0; }
  bool IsFixed() const { return m_bFixed; }
  int GetFile() const { return m_nFile; }
  int GetKind() const { return m_nKind; }
  int GetElementSize() const { return m_nElementSize; }
  int GetDimension() const { return m_nDimension; }
  // Bytes of one record by the header read or written last; 0 before one.
  int64_t GetRecordBytes() const { return static_cast<int64_t>(m_nDimension) * m_nElementSize; }
  int GetCount() const { return m_nCount; }
  int GetRecordsPresent() const { return m_nRecordsPresent; }
  int GetError() const { return m_nError; }
  uint32_t GetTypeWord() const { return m_aHeader[0]; }

  // A value an integer element could not hold: NaN, or one outside the
  // element's range (for a 16-bit element outside both its signed and its
  // unsigned range), and the value that went in its place. A fraction cut
  // toward zero is none.
  struct SCutValue {
    double m_value = 0;
    double m_stored = 0;
    int m_nBits = 0;  // of the element
  };
  // The first such value written since the last call; clears it.
  std::optional<SCutValue> TakeCutValue() { return std::exchange(m_cut, std::nullopt); }

  // The records a matrix holds for this file's dimension, -1 when its shape
  // does not fit (a dimension of 1 also takes a column of records).
  int RecordsInMatrix(const CNumMatrix& matrix) const;
  static uint32_t TypeWordOfKind(int kind);

 private:
  void AllocRecordBuffer(bool allocate);
  bool TakeHeader(const unsigned char* bytes);
  int64_t BlockDataSize() const;
  // The whole records between the offset and the end of the file, -1 when a
  // piece of one ends it or they are more than the count.
  int32_t WholeRecordsBehind(int64_t offset) const;
  int64_t Position() const;
  int64_t FileSize() const;
  bool ReadExactly(void* buffer, size_t n);
  bool WriteExactly(const void* buffer, size_t n);
  bool SeekTo(int64_t offset);
  bool CopyDown(int64_t from, int64_t to, int64_t end, platform::CWriteNote& note);

  int m_nFile = -1;
  std::unique_ptr<unsigned char[]> m_pRecord;  // one record in the file's element type
  int32_t m_nRecordSize = 0;
  bool m_bOwnTempFile = false;
  std::string m_strTempPath;  // native path of the own temporary file
  bool m_bFixed = false;
  int32_t m_nRecordsPresent = 0;
  int32_t m_nBlockIndex = -1;
  int64_t m_nHeaderOffset = -1;  // of the header read last, -1 when none
  int32_t m_nError = 0;
  int32_t m_nKind = 0;
  int32_t m_nElementSize = 0;
  int32_t m_nDimension = 0;
  int32_t m_nCount = 0;
  uint32_t m_aHeader[3] = {0, 0, 0};
  std::optional<SCutValue> m_cut;
};
