/*
 * Stores frames of doubles in an unnamed temporary file and reads them back in order or by frame
 * number. Written values pass through Encode into a write buffer that Flush empties into the file;
 * sequential reads pass through Fetch, which serves a large read buffer, and then Decode. The byte
 * count read so far doubles as the read position. The methods that move frames or change the mode
 * take the lock, and the private helpers rely on their caller holding it. Set the frame size
 * before writing, and switch to read mode before reading in order, so that buffered frames reach
 * the file first.
 */
#include "graph/swap_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/files/file_calls.h"
#include "platform/files/system_path.h"
#include "platform/messages/message_box.h"
#include "platform/text/utf8.h"

// Encode and Decode copy numbers in the machine's own byte order without swapping, so the host
// decides the layout of the file.
static_assert(std::endian::native == std::endian::little, "swap files are little-endian");

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
constexpr size_t kReadBufferBytes = 1024 * 1024;

// A new file in the temporary folder as the environment names it (never the
// current folder), open for reading and writing; -1 when none could be made.
// Its name goes at once: the descriptor alone reaches the file, and the
// system frees it when that closes, so that no end of the program, a kill
// included, leaves it behind.
int MakeSwapFile(std::string& folderOut) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  // Kept for the log message, since the file itself soon has no name that could be reported.
  folderOut = folder.string();
  std::string path = (folder / "zeqXXXXXX.tmp").string();
  // The 4 is the length of the ".tmp" suffix; the call replaces the six X before it, writing into
  // path.
  const int fd = mkostemps(path.data(), 4, O_CLOEXEC);  // no program started meanwhile inherits it
  if (fd >= 0) platform::FileCalls().Unlink(path.c_str());
  return fd;
}

}  // namespace

float ToStoredFloat(double value) {
  // Converting a double beyond the float range is undefined, so the clamp precedes the cast.
  // -1e300 and NaN both become -FLT_MAX, and infinities end at the nearer limit.
  const double v = value > FLT_MAX ? FLT_MAX : value;
  return static_cast<float>(v >= -FLT_MAX ? v : -FLT_MAX);  // NaN fails the comparison
}

CDSFile::CDSFile() {
  m_fd = MakeSwapFile(m_strFolder);
  if (m_fd < 0) ReportError(errno);
  m_writeBuffer.reserve(kBufferBytes);
}

CDSFile::~CDSFile() { Close(); }

// The name is already unlinked, so the file is reached through the Linux entry for the open
// descriptor, which is valid for this process and only until Close.
std::string CDSFile::Path() const { return m_fd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(m_fd); }

bool CDSFile::Open() {
  platform::CriticalSectionLock lock(m_lock);
  if (m_fd < 0) return false;
  m_writeBuffer.clear();
  m_readBuffer.clear();
  m_bytesWritten = m_bytesRead = m_framesWritten = m_framesRead = 0;
  // Cleared before the file is cut, so that a failure of the cut itself is reported.
  m_errorReported = false;
  if (platform::FileCalls().Cut(m_fd, 0) != 0) ReportError(errno);
  return true;
}

bool CDSFile::Close() {
  platform::CriticalSectionLock lock(m_lock);
  m_bytesWritten = m_bytesRead = m_framesWritten = m_framesRead = 0;
  if (m_fd < 0) return true;
  // Unflushed frames are dropped, as the unlinked file disappears with its descriptor.
  m_writeBuffer.clear();
  bool ok = platform::FileCalls().Close(m_fd) == 0;
  if (!ok) ReportError(errno);
  // Reset even when closing failed, so that a second Close, such as the one in the destructor,
  // does not touch a descriptor number that may by then belong to something else.
  m_fd = -1;
  return ok;
}

void CDSFile::SetFrameSize(uint32_t bytes) {
  platform::CriticalSectionLock lock(m_lock);
  if (bytes == 0) return;
  if (m_frameSize != 0 && bytes != m_frameSize) {
    // The same data is counted in frames of the new size: 100 frames of 16 bytes become 50 of 32,
    // and a partial frame is dropped by the division. The size is measured in doubles as the
    // caller holds them, whatever width the file stores.
    m_framesWritten = m_framesWritten * m_frameSize / bytes;
    m_framesRead = m_framesRead * m_frameSize / bytes;
  }
  m_frameSize = bytes;
}

void CDSFile::WriteFrame(const double* data) { WriteFrames(data, 1); }

void CDSFile::WriteFrames(const double* data, uint64_t n) {
  platform::CriticalSectionLock lock(m_lock);
  // A frame holds m_frameSize / 8 values; while the size is 0 frames are counted but carry no
  // data.
  Write(data, m_frameSize / 8 * n);
  m_framesWritten += n;
}

void CDSFile::ReadFrame(double* data) { ReadFrames(data, 1); }

void CDSFile::ReadFrames(double* data, uint64_t n) {
  platform::CriticalSectionLock lock(m_lock);
  Read(data, m_frameSize / 8 * n);
  m_framesRead += n;
}

// Reads by frame number without moving the sequential read position or touching its buffer.
// Flushing first makes frames still in the write buffer visible to pread, which in turn leaves the
// descriptor's write position alone.
void CDSFile::ReadFramesAt(uint64_t first, double* data, uint64_t n) {
  platform::CriticalSectionLock lock(m_lock);
  const size_t width = ElementWidth();
  const uint64_t values = m_frameSize / 8 * n;
  std::vector<std::byte> bytes(values * width);
  Flush();
  size_t got = 0;
  // The offset is in stored bytes: with 16-byte frames and 4-byte elements, frame 3 starts at 2 *
  // 3 * 4 = 24.
  const uint64_t offset = m_frameSize / 8 * first * width;
  while (m_fd >= 0 && got < bytes.size()) {
    const ssize_t done = ::pread(m_fd, bytes.data() + got, bytes.size() - got,
                                 static_cast<off_t>(offset + got));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) ReportError(errno);
    if (done <= 0) break;
    got += static_cast<size_t>(done);
  }
  // After a pread error already reported above, ReportError ignores this second call.
  if (got < bytes.size()) ReportError(EIO);  // the rest reads as zeros, as Fetch gives it
  Decode(bytes.data(), values, data);
}

// Sends values through the file's own encoding and back without file access, which gives exactly
// what a later read would return, rounding and clamping included. It uses a local buffer and
// leaves the members untouched.
void CDSFile::StoredValues(const double* values, size_t n, double* stored) const {
  std::vector<std::byte> bytes(n * ElementWidth());
  Encode(values, n, bytes.data());
  Decode(bytes.data(), n, stored);
}

void CDSFile::SkipFrames(uint64_t n) {
  platform::CriticalSectionLock lock(m_lock);
  if (n == 0) return;
  // Only the position moves; the next Fetch refills the buffer if the new position lies outside
  // it.
  m_bytesRead += m_frameSize / 8 * n * ElementWidth();
  m_framesRead += n;
}

uint64_t CDSFile::GetCount(int kind) {
  platform::CriticalSectionLock lock(m_lock);
  switch (kind) {
    case kBytesRead: return m_bytesRead;
    case kFramesWritten: return m_framesWritten;
    case kFramesRead: return m_framesRead;
    default: return m_bytesWritten;
  }
}

void CDSFile::Rewind() {
  platform::CriticalSectionLock lock(m_lock);
  if (m_fd < 0) return;
  // Frames written so far must be in the file before reading starts again at its beginning.
  Flush();
  m_bytesRead = 0;
  m_framesRead = 0;
}

CDSFile::Mode CDSFile::SetMode(Mode mode) {
  platform::CriticalSectionLock lock(m_lock);
  if (mode == kRead) {
    Flush();
    m_bytesRead = m_framesRead = 0;
    // Dropped so that the next Fetch goes to the file and does not serve bytes buffered before the
    // latest writes.
    m_readBuffer.clear();
  } else {
    // Leaving read mode starts a new recording: Open discards all frames stored so far. It takes
    // the lock again while this method holds it, so the lock must be reentrant.
    Open();
  }
  return m_mode = mode;
}

void CDSFile::Encode(const double* values, size_t n, std::byte* out) const {
  auto* floats = reinterpret_cast<float*>(out);
  for (size_t i = 0; i < n; ++i) floats[i] = ToStoredFloat(values[i]);
}

void CDSFile::Decode(const std::byte* in, size_t n, double* values) const {
  const auto* floats = reinterpret_cast<const float*>(in);
  for (size_t i = 0; i < n; ++i) values[i] = floats[i];
}

void CDSDoubleFile::Encode(const double* values, size_t n, std::byte* out) const {
  // Doubles are stored bit for bit, so NaN and values beyond the float range survive here, unlike
  // in the float encoding.
  std::memcpy(out, values, n * sizeof(double));
}

void CDSDoubleFile::Decode(const std::byte* in, size_t n, double* values) const {
  std::memcpy(values, in, n * sizeof(double));
}

void CDSFile::Write(const double* data, uint64_t values) {
  const size_t width = ElementWidth();
  // A chunk never exceeds the write buffer, so WriteBytes can always fit it after one flush. With
  // 4-byte elements it is 16384 values.
  const size_t chunk = kBufferBytes / width;
  m_encoded.resize(chunk * width);
  while (values > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(values, chunk));
    Encode(data, n, m_encoded.data());
    WriteBytes(m_encoded.data(), n * width);
    data += n;
    values -= n;
  }
}

void CDSFile::Read(double* data, uint64_t values) {
  const size_t width = ElementWidth();
  const size_t chunk = kReadBufferBytes / width;
  while (values > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(values, chunk));
    Decode(Fetch(n * width), n, data);
    data += n;
    values -= n;
  }
}

void CDSFile::WriteBytes(const std::byte* bytes, size_t n) {
  // Counted even without a file, so the counters follow what was handed in, not what reached the
  // disk.
  m_bytesWritten += n;
  if (m_fd < 0) return;
  // Flushing before an insert that would not fit keeps the buffer within its reserved size: 60000
  // bytes waiting and 10000 arriving flush the 60000 first.
  if (m_writeBuffer.size() + n > kBufferBytes) Flush();
  m_writeBuffer.insert(m_writeBuffer.end(), bytes, bytes + n);
  if (m_writeBuffer.size() >= kBufferBytes) Flush();
}

void CDSFile::Flush() {
  const std::byte* p = m_writeBuffer.data();
  size_t left = m_writeBuffer.size();
  while (left > 0 && m_fd >= 0) {
    const ssize_t done = platform::FileCalls().Write(m_fd, p, left);
    // An interrupted call wrote nothing and is repeated; a short write continues with the rest. A
    // result of 0 sets no error code, so it is reported as a full disk.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      ReportError(done < 0 ? errno : ENOSPC);
      break;
    }
    p += done;
    left -= static_cast<size_t>(done);
  }
  // Also cleared after a failure: the unwritten rest is given up and memory use stays bounded.
  m_writeBuffer.clear();
}

// Returns n bytes at the read position and advances it. The pointer leads into the read buffer and
// holds only until that buffer is refilled or cleared, so callers decode at once.
const std::byte* CDSFile::Fetch(size_t n) {
  const uint64_t offset = m_bytesRead;
  m_bytesRead += n;
  const uint64_t end = m_readBufferStart + m_readBuffer.size();
  // A request that straddles the buffer's end reloads from its own offset: with bytes 0 to 1048576
  // buffered, 1000 bytes at 1048000 start a new buffer at 1048000.
  if (offset < m_readBufferStart || offset + n > end || m_readBuffer.empty()) {
    m_readBuffer.resize(std::max(kReadBufferBytes, n));
    m_readBufferStart = offset;
    size_t got = 0;
    while (m_fd >= 0 && got < m_readBuffer.size()) {
      const ssize_t done = ::pread(m_fd, m_readBuffer.data() + got, m_readBuffer.size() - got,
                                   static_cast<off_t>(offset + got));
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) ReportError(errno);
      if (done <= 0) break;
      got += static_cast<size_t>(done);
    }
    if (got < n) ReportError(EIO);
    // Sized to what was really read, so that later requests past it try the file again.
    m_readBuffer.resize(std::max(got, n));  // a short file reads as zeros past its end
    std::fill(m_readBuffer.begin() + static_cast<std::ptrdiff_t>(got), m_readBuffer.end(), std::byte{0});
  }
  return m_readBuffer.data() + (offset - m_readBufferStart);
}

void CDSFile::ReportError(int error) {
  if (m_errorReported) return;
  // One message per recording: further errors stay silent until Open clears the flag, so a full
  // disk does not raise a box for every flush.
  m_errorReported = true;
  const std::wstring reason = platform::FromUtf8(std::strerror(error));
  // The box alone names no folder, and headless nobody sees it: the log
  // says where, and that the plot shows none of the data from here on.
  platform::WriteMessageLogLine(L"zeq swap file in the temporary folder '" + platform::PathFromSystem(m_strFolder) +
                                L"': " + reason + L"; the plot lacks the recorded data from here on");
  platform::ShowMessageBox(reason, L"zeq swap file", platform::MB_OK | platform::MB_ICONERROR);
}
