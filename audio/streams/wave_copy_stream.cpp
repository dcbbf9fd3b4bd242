/*
 * Checks the requested range against the master, takes over its format fields under its lock, and
 * translates cursor ranges into the master's numbering. Cursors come from the master itself, so
 * its lock and position arithmetic apply to them. m_pMaster is set after the checks have passed
 * and decides validity as well as whether the destructor gives a user back.
 */
#include "audio/streams/wave_copy_stream.h"

#include "audio/streams/wave_stream_cursor.h"
#include "shell/core/return_codes.h"

CWaveCopyStream::CWaveCopyStream(CWaveStream* master, int* rc, int begin, int end) {
  int ignored = 0;
  int& code = rc ? *rc : ignored;
  code = rc::kNoMasterStream;
  if (!master || !master->IsValid()) return;
  platform::CriticalSectionLock lock(master->GetLock());
  if (begin < 0) begin = master->GetBegin();
  if (end < 0) end = master->GetEnd();
  if (begin < master->GetBegin()) code = rc::kSlaveBeginOutside;
  else if (begin >= end) code = rc::kEmptySlaveRange;
  else if (end > master->GetEnd()) code = rc::kSlaveEndOutside;
  else code = 0;
  if (code) return;
  m_nType = master->GetType();
  m_nChannels = master->GetChannels();
  m_channelSet = master->GetChannelSet();
  m_dRate = master->GetSamplingRate();
  m_dPlayRate = master->GetPlaySamplingRate();
  m_nBegin = begin;
  m_nEnd = end;
  m_pMaster = master;
  // AddUser takes the lock this constructor already holds, so the critical section must be
  // re-entrant.
  master->AddUser();
}

CWaveCopyStream::~CWaveCopyStream() {
  if (!m_pMaster) return;
  platform::CriticalSectionLock lock(m_pMaster->GetLock());
  m_pMaster->RemoveUser();
}

std::unique_ptr<CWaveStreamCursor> CWaveCopyStream::OpenCursor(int flags, int* rc, int bufferFrames, int begin,
                                                               int end) {
  if (!m_pMaster) return CWaveStream::OpenCursor(flags, rc, bufferFrames, begin, end);
  if (begin < 0) begin = 0;
  if (end < 0) end = GetLength();
  // The range must be refused here: 0..600 on a 500-frame copy could still be valid for the master
  // and would run past the window.
  if (begin >= end || end > GetLength()) {
    if (rc) *rc = rc::kRangeOutside;
    return nullptr;
  }
  // Cursors count from the master's first frame. With a master from 1000 and a copy from 1500 the
  // shift is 500, so 0..200 opens as 500..700.
  int shift = m_nBegin - m_pMaster->GetBegin();
  return m_pMaster->OpenCursor(flags, rc, bufferFrames, begin + shift, end + shift);
}
