/*
 * Gives audio tests a scratch folder, a cap on file size and byte-level builders for RIFF files. A
 * test composes chunks as Bytes with the Append functions, joins them with Riff, puts them on disk
 * with WriteBytes and reads results back with ReadBytes. Multi-byte numbers go low byte first
 * whatever the machine. Both classes undo in their destructors what their constructors set up, so
 * a test holds them as locals.
 */
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

// A folder of its own for one test, removed afterwards.
class CTempFolder {
 public:
  CTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeq-audio-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    m_path = ::mkdtemp(pattern.data());
  }
  ~CTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::filesystem::path Path(const std::string& name) const { return m_path / name; }
  std::wstring WidePath(const std::string& name) const { return Path(name).wstring(); }

 private:
  std::filesystem::path m_path;
};

// A limit to the size of the files this process writes, while it lasts;
// a write beyond it fails with EFBIG instead of ending the process.
class CFileSizeLimit {
 public:
  explicit CFileSizeLimit(rlim_t bytes) : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    // Only the soft limit is lowered: an unprivileged process cannot raise a hard limit again, so
    // the destructor could not restore it. setrlimit refuses a soft limit above the hard one,
    // hence the minimum.
    limit.rlim_cur = std::min(bytes, m_old.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~CFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

 private:
  void (*m_oldHandler)(int);
  rlimit m_old{};
};

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
inline void Append16(Bytes& bytes, uint32_t v) {
  bytes.push_back(static_cast<uint8_t>(v));
  bytes.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Append32(Bytes& bytes, uint32_t v) {
  Append16(bytes, v);
  Append16(bytes, v >> 16);
}

// A chunk: id, stated size (the content's own size unless given), content.
inline Bytes Chunk(const std::string& id, const Bytes& content, int64_t statedSize = -1) {
  Bytes bytes;
  Append(bytes, id);
  // A stated size of 0 or more is written even where it disagrees with the content, which is
  // appended whole either way. No pad byte follows content of odd length.
  Append32(bytes, static_cast<uint32_t>(statedSize < 0 ? static_cast<int64_t>(content.size()) : statedSize));
  bytes.insert(bytes.end(), content.begin(), content.end());
  return bytes;
}

inline Bytes Fmt(int tag, int channels, int rate, int bits) {
  Bytes content;
  Append16(content, static_cast<uint32_t>(tag));
  Append16(content, static_cast<uint32_t>(channels));
  Append32(content, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: 2 channels of 16 bits at 44100 give 176400 and 4.
  Append32(content, static_cast<uint32_t>(rate * channels * (bits / 8)));
  Append16(content, static_cast<uint32_t>(channels * (bits / 8)));
  Append16(content, static_cast<uint32_t>(bits));
  return Chunk("fmt ", content);
}

// "RIFF", a size, "WAVE", then the chunks in the order given.
inline Bytes Riff(std::initializer_list<Bytes> chunks) {
  Bytes bytes;
  Append(bytes, "RIFF");
  // The RIFF size stays 0 whatever the chunks hold, so a reader of the result cannot take the
  // length from it.
  Append32(bytes, 0);
  Append(bytes, "WAVE");
  for (const Bytes& chunk : chunks) bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty result, just like an empty file.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
