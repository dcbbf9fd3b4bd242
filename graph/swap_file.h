#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sync/critical_section.h"

// A data set's temporary swap file: headerless frames of values, each value
// a little-endian binary32 number (binary64 for the double kind). Made
// exclusively in the temporary folder as "zeqXXXXXX.tmp" and deleted from the
// folder at once: it lives on through its one descriptor until the file is
// closed, and no end of the program leaves it behind. Frame sizes count
// the bytes of the frame's doubles in memory (8 per value). A file error is
// reported once per recording; the counters advance as if the transfer had
// succeeded, so the caller's frame arithmetic stays consistent.
class CDSFile {
 public:
  enum Mode : uint8_t { kWrite = 0, kRead = 1 };
  enum CountKind { kBytesWritten = 0, kBytesRead = 1, kFramesWritten = 2, kFramesRead = 4 };

  CDSFile();
  virtual ~CDSFile();
  CDSFile(const CDSFile&) = delete;
  CDSFile& operator=(const CDSFile&) = delete;

  // Empties the file and starts writing; false when there is no file.
  bool Open();
  // Closes and so deletes the file; false when closing reported an error.
  bool Close();
  // The path that reaches the open file, through its descriptor (the file
  // has no name in any folder); empty when there is no file.
  std::string Path() const;

  // Rescales the frame counts to the new size (a size of 0 is ignored).
  void SetFrameSize(uint32_t bytes);

  void WriteFrame(const double* data);
  void WriteFrames(const double* data, uint64_t n);
  void ReadFrame(double* data);
  void ReadFrames(double* data, uint64_t n);
  void SkipFrames(uint64_t n);
  // Reads n frames from frame `first` on without moving the read position
  // and without reading ahead: for small scattered reads.
  void ReadFramesAt(uint64_t first, double* data, uint64_t n);
  // The values as reading them back from the file gives them.
  void StoredValues(const double* values, size_t n, double* stored) const;
  uint64_t GetCount(int kind);
  uint64_t GetFramesWritten() { return GetCount(kFramesWritten); }
  // Back to the first frame for reading.
  void Rewind();
  // kRead: read from the first frame; kWrite: discard everything and write anew.
  Mode SetMode(Mode mode);

 protected:
  // Bytes one value takes on disk, and the conversions of n values.
  virtual size_t ElementWidth() const { return 4; }
  virtual void Encode(const double* values, size_t n, std::byte* out) const;
  virtual void Decode(const std::byte* in, size_t n, double* values) const;

 private:
  void Write(const double* data, uint64_t values);
  void Read(double* data, uint64_t values);
  void Flush();
  void WriteBytes(const std::byte* bytes, size_t n);
  // The next n bytes of the file, read ahead in large blocks.
  const std::byte* Fetch(size_t n);
  void ReportError(int error);

  platform::CriticalSection m_lock;
  int m_fd = -1;
  std::string m_strFolder;  // the temporary folder it was made in
  Mode m_mode = kWrite;
  uint32_t m_frameSize = 0;
  uint64_t m_bytesWritten = 0, m_bytesRead = 0, m_framesWritten = 0, m_framesRead = 0;
  bool m_errorReported = false;
  std::vector<std::byte> m_writeBuffer;  // pending bytes at the end of the file
  std::vector<std::byte> m_readBuffer;   // bytes from m_readBufferStart on
  uint64_t m_readBufferStart = 0;
  std::vector<std::byte> m_encoded;
};

// The swap file that keeps full binary64 values.
class CDSDoubleFile : public CDSFile {
 protected:
  size_t ElementWidth() const override { return 8; }
  void Encode(const double* values, size_t n, std::byte* out) const override;
  void Decode(const std::byte* in, size_t n, double* values) const override;
};

// Saturating conversion to binary32: beyond the largest binary32 value the
// largest of that sign, and NaN as the negative largest.
float ToStoredFloat(double value);
