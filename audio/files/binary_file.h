#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// One open file of raw bytes with 64-bit positions. A file is held with no
// sharing: a second open of the same file, in this process or another,
// fails with EWOULDBLOCK until the first is closed. No locking of its own;
// the owner locks.
class CBinaryFile {
 public:
  enum OpenMode { kReadOnly = 0, kReadWrite = 1, kCreateNew = 2 };

  CBinaryFile() = default;
  ~CBinaryFile() { Close(false); }
  CBinaryFile(const CBinaryFile&) = delete;
  CBinaryFile& operator=(const CBinaryFile&) = delete;

  // Closes any file held, then opens the path: kReadOnly and kReadWrite need
  // an existing file; kCreateNew makes a new, empty file and never replaces
  // one. On failure the system's error number goes to *systemError.
  bool Open(std::wstring_view path, OpenMode mode, unsigned* systemError);
  // Deletes the file by its path when asked. Clears the written flag. The
  // system's error number when it reports that what was written may not
  // have reached the file; 0 when it does not.
  int Close(bool deleteFile);
  bool IsOpen() const { return m_fd >= 0; }

  // Reads up to n bytes at the offset: the number read (short only at the
  // end of the file), or -1 when the system reports an error.
  int64_t ReadAt(int64_t offset, void* buffer, int64_t n) const;
  // True only when all n bytes were written; sets the written flag. On
  // failure errno holds the system's reason (EIO when it gives none) and
  // *written, when asked for, the bytes written before it.
  bool WriteAt(int64_t offset, const void* buffer, int64_t n, int64_t* written = nullptr);
  // Writes n copies of one byte at the offset, as WriteAt.
  bool FillAt(int64_t offset, int64_t n, uint8_t byte);
  // The file size, -1 when closed.
  int64_t GetSize() const;
  // Cuts the file at a positive length below its size.
  bool Truncate(int64_t length);
  // Gives the file new content: `write` fills a new file beside it, which
  // is flushed and renamed over the old one; this object then holds the new
  // file. False (the old file untouched and still held) when `write` or the
  // rename fails. nBytes: what `write` writes (platform::ReplaceFileWith).
  bool Replace(const std::function<bool(int fd)>& write, int64_t nBytes);

  bool IsWritten() const { return m_bWritten; }
  // The full path of the open file; empty when closed.
  const std::wstring& GetPath() const { return m_path; }

 private:
  bool OpenNative(const std::string& path, int flags, unsigned* systemError);

  int m_fd = -1;
  std::wstring m_path;
  std::string m_nativePath;
  bool m_bWritten = false;
};
