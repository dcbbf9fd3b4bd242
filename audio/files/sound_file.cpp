#include "audio/files/sound_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "audio/files/stale_headers.h"
#include "audio/formats/a_law.h"
#include "audio/formats/sample_format.h"
#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/process/end_cut.h"

namespace {

using Guard = platform::CriticalSectionLock;

constexpr int64_t kCopyBlockBytes = 1 << 20;

bool IsRawLayout(int format, int channels, double rate, int64_t headerBytes) {
  return IsSampleFormat(format) && channels >= 1 && channels <= 256 && rate >= 1.0 && rate <= 2000000.0 &&
         headerBytes >= 0;
}

// Copies bytes [from, from + n) of the file to the descriptor's end.
bool CopyRange(const CBinaryFile& file, int64_t from, int64_t n, int fd) {
  std::vector<char> block(static_cast<size_t>(std::min(n, kCopyBlockBytes)));
  for (int64_t done = 0; done < n;) {
    int64_t step = std::min<int64_t>(n - done, static_cast<int64_t>(block.size()));
    if (file.ReadAt(from + done, block.data(), step) != step) return false;
    if (!platform::WriteAll(fd, std::string_view(block.data(), static_cast<size_t>(step)))) return false;
    done += step;
  }
  return true;
}

}  // namespace

CSoundFile::~CSoundFile() {
  Guard lock(m_lock);
  Close();
  // A close refused to streams still leaves the object.
  if (m_bStale) StaleHeaders().Remove(this);
}

int CSoundFile::Open(std::wstring_view path, uint32_t requestMode, int channels, double rate, int64_t headerBytes,
                     unsigned* systemError) {
  Guard lock(m_lock);
  return OpenLocked(path, requestMode, channels, rate, headerBytes, systemError);
}

int CSoundFile::OpenLocked(std::wstring_view path, uint32_t requestMode, int channels, double rate,
                           int64_t headerBytes, unsigned* systemError) {
  if (m_nMode != 0) return kInUse;
  m_strProblem.clear();
  uint32_t access = (requestMode & kAccessMask) == kReadWrite ? kReadWrite : kReadOnly;
  if (!m_file.Open(path, access == kReadWrite ? CBinaryFile::kReadWrite : CBinaryFile::kReadOnly, systemError))
    return kCannotOpen;
  SSoundFileLayout layout;
  uint32_t type = kRaw;
  bool ok = false;
  if ((requestMode & kTypeMask) == kRaw) {
    int format = static_cast<int>(requestMode & kFormatMask);
    ok = IsRawLayout(format, channels, rate, headerBytes);
    if (!ok) m_strProblem = L"no raw layout of that sample format, channel count, rate and header size";
    layout.m_nFormat = format;
    layout.m_nChannels = channels;
    layout.m_dRate = rate;
    layout.m_nDataOffset = headerBytes;
    // A header larger than the file leaves no frames.
    layout.m_nDataBytes = std::max<int64_t>(0, m_file.GetSize() - headerBytes);
    if (ok) layout.m_nMissingBytes = MissingTailBytes(headerBytes, channels * SampleBytes(format), m_file.GetSize());
  } else {
    for (const SSoundFileFormat& format : SoundFileFormats()) {
      if (!format.m_pReadHeader || !format.m_pReadHeader(m_file, layout, m_strProblem)) continue;
      ok = true;
      type = format.m_nType;
      break;
    }
  }
  if (!ok) {
    if (m_strProblem.empty()) m_strProblem = L"neither an SF nor a RIFF/WAVE header";
    m_file.Close(false);
    return kNotSoundFile;
  }
  m_layout = layout;
  m_nChannels = layout.m_nChannels;
  m_dRate = layout.m_dRate;
  m_nMode = static_cast<uint32_t>(layout.m_nFormat) | type | access;
  m_sizesUpdated = std::chrono::steady_clock::now();
  return 0;
}

int CSoundFile::Create(std::wstring_view path, uint32_t requestMode, int channels, double rate,
                       unsigned* systemError) {
  Guard lock(m_lock);
  int result = OpenLocked(path, kReadOnly, 1, 16000.0, 0, systemError);
  m_bFoundByCreate = result == 0;
  // A file another program holds exists: it is not made anew.
  if (result != kCannotOpen || (systemError && *systemError == EWOULDBLOCK)) return result;
  // The file could not be opened: it must not exist either, so that a file
  // held by someone else is never emptied.
  if (!m_file.Open(path, CBinaryFile::kCreateNew, systemError)) return kCannotCreate;
  int format = static_cast<int>(requestMode & kFormatMask);
  const SSoundFileFormat* pFormat = FindSoundFileFormat(requestMode & kTypeMask);
  const bool written = pFormat && pFormat->m_pWriteHeader && pFormat->m_pWriteHeader(m_file, format, channels, rate);
  const int closeError = m_file.Close(!written);
  if (!written) return kHeaderFailed;
  if (closeError != 0) {
    // The header may not have reached the file.
    platform::FileCalls().Unlink(NativePath(path).c_str());
    return kHeaderFailed;
  }
  return OpenLocked(path, kReadWrite, 0, 0.0, 0, systemError);
}

int CSoundFile::Close(unsigned* systemError) {
  // The last sizes go into the header whole. Taken before the lock, so
  // that a write the end cut holds back keeps no file locked.
  platform::CUncutWrite uncut;
  Guard lock(m_lock);
  if (systemError) *systemError = 0;
  if (m_nMode == 0) return 0;
  if (m_nUsers > 0) return kInUse;
  ReleaseSegmentTable();
  if (m_bStale) StaleHeaders().Remove(this);
  m_bStale = false;
  int error = 0;
  if (GetAccessMode() == kReadWrite && m_file.IsWritten()) error = UpdateSizes();
  const int closeError = m_file.Close(false);
  m_nMode = 0;
  if (error == 0) error = closeError;
  if (error == 0) return 0;
  if (systemError) *systemError = static_cast<unsigned>(error);
  return kCannotWrite;
}

int64_t CSoundFile::GetFrameCount() {
  Guard lock(m_lock);
  return m_nMode ? m_layout.m_nDataBytes / FrameBytesInFile() : 0;
}

bool CSoundFile::GetPath(std::wstring& path) {
  Guard lock(m_lock);
  if (!m_nMode) return false;
  path = m_file.GetPath();
  return true;
}

int CSoundFile::GetBufferFrameBytes() const { return m_nChannels * SampleBytes(GetSampleFormat()); }

bool CSoundFile::ReadFrames(int64_t first, int64_t n, void* buffer) {
  Guard lock(m_lock);
  if (!m_nMode || first < 0 || n < 0 || !buffer) return false;
  int64_t frameBytes = FrameBytesInFile();
  int64_t wanted = n * frameBytes;
  int64_t available = std::clamp<int64_t>(m_layout.m_nDataBytes - first * frameBytes, 0, wanted);
  int64_t offset = m_layout.m_nDataOffset + first * frameBytes;
  int64_t got = 0;
  if (m_layout.m_bALaw) {
    std::vector<uint8_t> codes(static_cast<size_t>(available));
    if ((got = m_file.ReadAt(offset, codes.data(), available)) < 0) return false;
    auto* samples = static_cast<int16_t*>(buffer);
    ExpandALaw(codes.data(), samples, got);
    // Missing samples are silence: 0, not the expansion of a zero byte.
    std::fill(samples + got, samples + wanted, int16_t{0});
    return true;
  }
  if (available > 0 && (got = m_file.ReadAt(offset, buffer, available)) < 0) return false;
  std::memset(static_cast<char*>(buffer) + got, SilenceByte(GetSampleFormat()), static_cast<size_t>(wanted - got));
  return true;
}

bool CSoundFile::WriteFrames(int64_t first, int64_t n, const void* buffer) {
  // Frames and the sizes that state them: an end cut short finds each
  // file with its frames whole and its header true or listed as stale.
  platform::CUncutWrite uncut;
  Guard lock(m_lock);
  if (!m_nMode || first < 0 || n < 0 || !buffer) return false;
  m_writeFailure = {};
  int64_t frameBytes = FrameBytesInFile();
  // Chunks after the data must not become samples.
  if (!m_layout.m_bDataIsLast && (first + n) * frameBytes > m_layout.m_nDataBytes) {
    m_writeFailure.m_nError = EINVAL;
    return false;
  }
  const int64_t fitting = std::clamp<int64_t>(GetMaxFrames() - first, 0, n);
  int64_t bytes = fitting * frameBytes;
  int64_t offset = m_layout.m_nDataOffset + first * frameBytes;
  const void* stored = buffer;
  std::vector<uint8_t> codes;
  if (m_layout.m_bALaw) {
    codes.resize(static_cast<size_t>(bytes));
    CompressALaw(static_cast<const int16_t*>(buffer), codes.data(), bytes);
    stored = codes.data();
  }
  errno = 0;
  int64_t written = 0;
  bool ok = (!m_layout.m_bDataIsLast || FillGapBefore(offset)) && m_file.WriteAt(offset, stored, bytes, &written);
  int error = ok ? 0 : errno ? errno : EIO;
  if (ok && fitting < n) {
    ok = false;
    error = EFBIG;
  }
  if (m_layout.m_bDataIsLast) {
    if (!ok) TrimToWholeFrames();
    const int64_t dataBytes = std::max<int64_t>(0, m_file.GetSize() - m_layout.m_nDataOffset);
    m_layout.m_nMissingBytes = std::max<int64_t>(0, m_layout.m_nMissingBytes - (dataBytes - m_layout.m_nDataBytes));
    m_layout.m_nDataBytes = dataBytes;
  }
  // What reached the file is what the system took, in whole frames: at the
  // end of the data and in its middle alike.
  if (!ok) m_writeFailure = {error, written / frameBytes};
  UpdateSizesEverySecond();
  return ok;
}

CSoundFile::SWriteFailure CSoundFile::GetWriteFailure() {
  Guard lock(m_lock);
  return m_writeFailure;
}

void CSoundFile::UpdateSizesEverySecond() {
  const SSoundFileFormat* pFormat = FindSoundFileFormat(GetFileType());
  if (!pFormat || !pFormat->m_pUpdateSizes) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - m_sizesUpdated >= std::chrono::seconds(1)) {
    m_sizesUpdated = now;
    UpdateSizes();
  } else if (!m_bStale) {
    m_bStale = true;
    StaleHeaders().Add(this);
  }
}

bool CSoundFile::UpdateStaleSizes() {
  // Once the end is cut short, the end makes the sizes true itself.
  platform::CUncutWrite uncut(std::try_to_lock);
  std::unique_lock lock(m_lock, std::try_to_lock);
  if (!uncut.owns() || !lock || std::chrono::steady_clock::now() - m_sizesUpdated < std::chrono::seconds(1)) return false;
  m_sizesUpdated = std::chrono::steady_clock::now();
  m_bStale = false;
  UpdateSizes();
  return true;
}

bool CSoundFile::MakeSizesTrueAtEnd() {
  std::unique_lock lock(m_lock, std::defer_lock);
  if (!platform::TryLockWithin(lock, std::chrono::milliseconds(200)) || !m_nMode) return false;
  return UpdateSizes() == 0;
}

int64_t CSoundFile::GetMaxFrames() const {
  const SSoundFileFormat* pFormat = FindSoundFileFormat(GetFileType());
  if (!pFormat || pFormat->m_nMaxFileBytes <= 0) return std::numeric_limits<int64_t>::max();
  return std::max<int64_t>(0, pFormat->m_nMaxFileBytes - m_layout.m_nDataOffset) / FrameBytesInFile();
}

void CSoundFile::TrimToWholeFrames() {
  const int64_t dataBytes = m_file.GetSize() - m_layout.m_nDataOffset;
  if (dataBytes > 0) m_file.Truncate(m_layout.m_nDataOffset + dataBytes / FrameBytesInFile() * FrameBytesInFile());
}

bool CSoundFile::FillGapBefore(int64_t offset) {
  const uint8_t silence = m_layout.m_bALaw ? CompressALaw(int16_t{0}) : SilenceByte(GetSampleFormat());
  // The zero bytes a file grows with are silence already.
  if (silence == 0) return true;
  // The gap starts at the end of the data, over a RIFF pad byte after it.
  const int64_t gap = m_layout.m_nDataOffset + m_layout.m_nDataBytes;
  return offset <= gap || m_file.FillAt(gap, offset - gap, silence);
}

bool CSoundFile::Crop(int64_t first, int64_t last) {
  platform::CUncutWrite uncut;
  Guard lock(m_lock);
  int64_t frames = GetFrameCount();
  if (GetAccessMode() != kReadWrite || first < 0 || first > last || last > frames) return false;
  if (first == 0 && last == frames) return true;
  int64_t frameBytes = FrameBytesInFile();
  int64_t keptBytes = (last - first) * frameBytes;
  int64_t dataOffset = m_layout.m_nDataOffset;
  // Cutting the tail off keeps the kept part where it is.
  if (first == 0 && m_layout.m_bDataIsLast && dataOffset + keptBytes > 0) {
    if (!m_file.Truncate(dataOffset + keptBytes)) return false;
    SetCroppedDataBytes(keptBytes);
    return true;
  }
  int64_t tail = dataOffset + m_layout.m_nDataBytes;
  int64_t tailBytes = m_layout.m_bDataIsLast ? 0 : std::max<int64_t>(0, m_file.GetSize() - tail);
  // Header, kept frames and any chunks after the data go to the new file.
  bool ok = m_file.Replace([&](int fd) {
    return CopyRange(m_file, 0, dataOffset, fd) && CopyRange(m_file, dataOffset + first * frameBytes, keptBytes, fd) &&
           CopyRange(m_file, tail, tailBytes, fd);
  }, dataOffset + keptBytes + tailBytes);
  if (!m_file.IsOpen()) {
    // The new file replaced the old one but could not be held again.
    m_nMode = 0;
    return false;
  }
  if (!ok) return false;
  SetCroppedDataBytes(keptBytes);
  return UpdateSizes() == 0;
}

int CSoundFile::UpdateSizes() {
  const SSoundFileFormat* pFormat = FindSoundFileFormat(GetFileType());
  return pFormat && pFormat->m_pUpdateSizes ? pFormat->m_pUpdateSizes(m_file, m_layout) : 0;
}

void CSoundFile::SetCroppedDataBytes(int64_t bytes) {
  // The kept frames are the file's whole data now, whatever a header that
  // promised more said.
  m_layout.m_nDataBytes = bytes;
  m_layout.m_nMissingBytes = 0;
}

bool CSoundFile::SetSegmentTable(CShellTable* table) {
  Guard lock(m_lock);
  if (!m_nMode) return false;
  ReleaseSegmentTable();
  if (!table || !table->IsDirectory()) return true;
  table->AddRef();
  m_pSegments = table;
  return true;
}

std::vector<SSegmentRecord> CSoundFile::ReadSegmentDirectory() {
  Guard lock(m_lock);
  const SSoundFileFormat* pFormat = FindSoundFileFormat(GetFileType());
  if (!pFormat || !pFormat->m_pReadDirectory) return {};
  return pFormat->m_pReadDirectory(m_file, m_layout);
}

void CSoundFile::ReleaseSegmentTable() {
  if (m_pSegments) m_pSegments->Release();
  m_pSegments = nullptr;
}

void CSoundFile::AddUser() {
  Guard lock(m_lock);
  ++m_nUsers;
}

void CSoundFile::RemoveUser() {
  Guard lock(m_lock);
  --m_nUsers;
}
