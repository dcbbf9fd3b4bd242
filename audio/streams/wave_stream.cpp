/*
 * Supplies what the stream kinds share: the checks before a cursor is made, the user count under
 * the stream lock, and a Transfer that refuses until a derived class overrides it.
 */
#include "audio/streams/wave_stream.h"

#include <new>

#include "audio/streams/wave_stream_cursor.h"
#include "shell/core/return_codes.h"

int CWaveStream::Transfer(int, int, int, void*) { return kRefused; }

std::unique_ptr<CWaveStreamCursor> CWaveStream::OpenCursor(int flags, int* rc, int bufferFrames, int begin, int end) {
  int ignored = 0;
  int& code = rc ? *rc : ignored;
  code = 0;
  int format = flags & kFormatMask;
  if (!IsValid()) code = rc::kInvalidStream;
  else if ((flags & kAccessMask) != kRead && (flags & kAccessMask) != kWrite) code = rc::kBadStreamAccess;
  else if (format != 2 && format != 3 && format != 4 && format != 20) code = rc::kBadStreamCoding;
  if (code) return nullptr;
  std::unique_ptr<CWaveStreamCursor> cursor(new (std::nothrow) CWaveStreamCursor(*this, flags, begin, end));
  // When the buffer cannot be had, returning destroys the cursor, and its destructor takes its
  // user off the stream again.
  if (!cursor || (bufferFrames > 0 && !cursor->SetBuffer(bufferFrames))) {
    code = rc::kOutOfMemory;
    return nullptr;
  }
  return cursor;
}

void CWaveStream::AddUser() {
  platform::CriticalSectionLock lock(m_lock);
  ++m_nUsers;
}

void CWaveStream::RemoveUser() {
  platform::CriticalSectionLock lock(m_lock);
  --m_nUsers;
}

bool CWaveStream::IsUnused() {
  platform::CriticalSectionLock lock(m_lock);
  return m_nUsers == 0;
}

const wchar_t* CWaveStream::GetTypeName() const {
  static const wchar_t* const kNames[] = {L"Stream", L"Sequence", L"ADC", L"DAC"};
  // Types start at 1, so kAdc (3) takes index 2; the initial 0 of a stream without a type gives
  // null.
  return m_nType >= kStream && m_nType <= kDac ? kNames[m_nType - 1] : nullptr;
}
