/*
 * Reads and writes a range of a sound file, converting between the caller's sample format and
 * channels and those of the file. Transfer goes straight to the file when both layouts agree;
 * otherwise the frames pass through m_scratch, which holds them in the file's layout. The file's
 * lock covers its reads and writes, while the stream lock that callers hold protects m_scratch and
 * the failure fields.
 */
#include "audio/streams/wave_source_stream.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>

#include "audio/files/sound_file.h"
#include "audio/formats/sample_format.h"
#include "audio/streams/wave_stream_cursor.h"
#include "platform/process/end_cut.h"
#include "shell/core/return_codes.h"

CWaveSourceStream::CWaveSourceStream(CSoundFile* file, int begin, int end, const CChannelSet& channels) {
  m_nType = kStream;
  if (!file || !file->IsOpen() || begin < 0 || begin >= end) return;
  std::lock_guard<CSoundFile> lock(*file);
  std::vector<int> selected = channels.Selected(file->GetChannels());
  if (selected.empty()) return;
  // Set after every check has passed, because IsValid goes by this pointer and the destructor uses
  // it to decide whether a user must be given back.
  m_pFile = file;
  m_pFile->AddUser();
  m_fileChannels = std::move(selected);
  m_nFileChannels = file->GetChannels();
  m_nFileFormat = file->GetSampleFormat();
  m_dRate = m_dPlayRate = file->GetSamplingRate();
  m_nChannels = static_cast<int>(m_fileChannels.size());
  m_channelSet = channels;
  m_nBegin = begin;
  m_nEnd = end;
}

CWaveSourceStream::~CWaveSourceStream() {
  if (m_pFile) m_pFile->RemoveUser();
}

int CWaveSourceStream::Transfer(int flags, int offset, int count, void* buffer) {
  int format = flags & kFormatMask;
  // The offset is in file frames, not counted from the stream's start. The sum is taken in 64
  // bits: 2147483000 + 1000 would overflow an int and could slip past the end check.
  if (!m_pFile || count < 0 || offset < m_nBegin || int64_t{offset} + count > m_nEnd || !IsSampleFormat(format) ||
      !buffer)
    return kRefused;
  if (count == 0) return 0;
  bool write = (flags & kAccessMask) == kWrite;
  // The selected channels are in ascending order, so equal counts mean the same channels in the
  // same places.
  bool allChannels = m_nChannels == m_nFileChannels;
  // A write is marked before the file's lock is taken: one that the end cut
  // holds back then keeps no file locked, and the end makes its header true.
  std::optional<platform::CUncutWrite> uncut;
  // Reads stay unmarked. Being declared before the lock, the mark is also destroyed after it, so
  // it lasts until the file is unlocked.
  if (write) uncut.emplace();
  std::lock_guard<CSoundFile> lock(*m_pFile);
  // The caller's layout is the file's: no scratch copy.
  if (allChannels && format == m_nFileFormat) {
    if (write) return Write(offset, count, buffer);
    return m_pFile->ReadFrames(offset, count, buffer) ? count : kReadFailed;
  }
  // Sized by the file's frame rather than the caller's, since the scratch holds all file channels
  // even when the stream uses one.
  size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(m_pFile->GetBufferFrameBytes());
  if (m_scratch.size() < bytes) {
    try {
      m_scratch.resize(bytes);
    } catch (const std::bad_alloc&) {
      return kNoMemory;
    }
  }
  if (!write) {
    if (!m_pFile->ReadFrames(offset, count, m_scratch.data())) return kReadFailed;
    ExportFrames(buffer, count, format);
    return count;
  }
  // The file channels the stream does not use keep their samples.
  if (!allChannels && !m_pFile->ReadFrames(offset, count, m_scratch.data())) return kReadFailed;
  // Reading, overlaying and writing back happen under one hold of the file's lock; otherwise
  // another stream on the same file could change the unused channels in between and have its
  // samples overwritten with old ones.
  ImportFrames(buffer, count, format);
  return Write(offset, count, m_scratch.data());
}

int CWaveSourceStream::Write(int offset, int count, const void* frames) {
  if (m_pFile->WriteFrames(offset, count, frames)) return count;
  // The failure is copied while the file is still locked. The fields are not cleared by a later
  // success, so they mean something just after kWriteFailed.
  const CSoundFile::SWriteFailure failure = m_pFile->GetWriteFailure();
  m_nWriteError = failure.m_nError;
  m_nFramesBeforeFailure = static_cast<int>(failure.m_nFrames);
  return kWriteFailed;
}

void CWaveSourceStream::ExportFrames(void* buffer, int count, int format) {
  // With matching channels the interleaving is the same, so 1000 stereo frames convert as one run
  // of 2000 samples.
  if (m_nChannels == m_nFileChannels) {
    ConvertSamples(m_nFileFormat, m_scratch.data(), 0, 1, format, buffer, 0, 1, int64_t{count} * m_nChannels);
    return;
  }
  // For file channels 1 and 3 of 4, the second stream channel takes samples 3, 7, 11 of the
  // scratch and puts them at 1, 3, 5 of the buffer.
  for (int j = 0; j < m_nChannels; ++j)
    ConvertSamples(m_nFileFormat, m_scratch.data(), m_fileChannels[static_cast<size_t>(j)], m_nFileChannels, format,
                   buffer, j, m_nChannels, count);
}

void CWaveSourceStream::ImportFrames(const void* buffer, int count, int format) {
  if (m_nChannels == m_nFileChannels) {
    ConvertSamples(format, buffer, 0, 1, m_nFileFormat, m_scratch.data(), 0, 1, int64_t{count} * m_nChannels);
    return;
  }
  // The reverse mapping writes to the selected channels alone, so the others keep what Transfer
  // has just read into the scratch.
  for (int j = 0; j < m_nChannels; ++j)
    ConvertSamples(format, buffer, j, m_nChannels, m_nFileFormat, m_scratch.data(),
                   m_fileChannels[static_cast<size_t>(j)], m_nFileChannels, count);
}

std::unique_ptr<CWaveStreamCursor> CWaveSourceStream::OpenCursor(int flags, int* rc, int bufferFrames, int begin,
                                                                 int end) {
  // A stream without a file passes this test and is reported as invalid by the base class instead.
  if ((flags & kAccessMask) == kWrite && m_pFile && m_pFile->GetAccessMode() != CSoundFile::kReadWrite) {
    if (rc) *rc = rc::kStreamWithoutSoundfile;
    return nullptr;
  }
  return CWaveStream::OpenCursor(flags, rc, bufferFrames, begin, end);
}

std::wstring CWaveSourceStream::WhyReadOnly() const {
  if (!m_pFile || m_pFile->GetAccessMode() == CSoundFile::kReadWrite) return {};
  if (m_pFile->WasFoundByCreate())
    return L"the sound file existed when it was to be made, so it was opened for reading only";
  return L"the sound file is open for reading only";
}

int CWaveSourceStream::FramesPastFileEnd(int first, int count, int64_t* fileFrames) {
  if (!m_pFile) return 0;
  std::lock_guard<CSoundFile> lock(*m_pFile);
  const int64_t frames = m_pFile->GetFrameCount();
  if (fileFrames) *fileFrames = frames;
  // With 1000 frames in the file, 900 + 300 gives 1200 - 1000 = 200 past the end; from 1500 all
  // 300 are; from 100 the result is negative and is clamped to 0.
  return static_cast<int>(std::clamp<int64_t>(int64_t{first} + count - std::max<int64_t>(first, frames), 0, count));
}

std::wstring CWaveSourceStream::GetFileName() const {
  std::wstring path;
  if (!m_pFile || !m_pFile->GetPath(path)) return path;
  // A path without a slash is returned whole.
  const size_t cut = path.find_last_of(L'/');
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}
