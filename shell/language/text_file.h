#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A file that text is written to, open for reading and writing; writes go to
// its end. It keeps its path, so that its whole content can be replaced
// through a temporary file while it stays open.
class CTextFile {
 public:
  CTextFile() = default;
  ~CTextFile();
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;

  // Opens the file, creating it when missing; truncate empties it. false
  // (errno set) when it cannot be opened.
  bool Open(const std::wstring& path, bool truncate);
  void Close();
  bool IsOpen() const { return m_nFile >= 0; }

  // The size in bytes, -1 when unknown.
  int64_t GetSize() const;
  // n bytes from the offset, without moving the write position; false when
  // fewer could be read.
  bool ReadAt(int64_t offset, size_t n, std::string& bytes) const;
  // Appends the bytes; false when not all were written.
  bool Write(std::string_view bytes);
  // Replaces the whole content (temporary file and rename); later writes go
  // behind it. On failure the old content stays.
  bool Replace(std::string_view content);

 private:
  bool OpenNative(int flags);

  std::string m_strPath;  // native, UTF-8
  int m_nFile = -1;
};
