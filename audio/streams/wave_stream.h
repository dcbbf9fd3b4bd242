#pragma once

#include <cstdint>
#include <memory>

#include "audio/formats/channel_set.h"
#include "platform/sync/critical_section.h"

class CWaveStreamCursor;

// A stream of sample frames behind a WAVE item: a range of a sound file, a
// window on another stream, a generated sequence or a live device. Frames
// move only through cursors (OpenCursor); the stream lock serialises their
// block transfers, so cursors of several threads read one stream each at
// its own position.
class CWaveStream {
 public:
  enum Type : int { kStream = 1, kSequence = 2, kAdc = 3, kDac = 4 };
  // The access flags word of transfers and cursors.
  enum Flags : int {
    kFormatMask = 0xFF,  // sample format of the caller's buffer
    kRead = 0x1000,
    kWrite = 0x3000,
    kAccessMask = 0x3000,
    kReverse = 0x4000,  // a cursor walks its range backwards
  };
  // Results of Transfer and TransferBlock.
  enum Result : int { kRefused = -100, kNoMemory = -99, kReadFailed = -98, kWriteFailed = -97 };

  CWaveStream() = default;
  virtual ~CWaveStream() = default;
  CWaveStream(const CWaveStream&) = delete;
  CWaveStream& operator=(const CWaveStream&) = delete;

  virtual bool IsValid() { return false; }
  virtual bool Prepare() { return IsValid(); }
  virtual double GetSamplingRate() { return m_dRate; }
  virtual double SetPlaySamplingRate(double rate) { return m_dPlayRate = rate; }
  virtual double GetPlaySamplingRate() { return m_dPlayRate; }
  virtual int GetChannels() { return m_nChannels; }
  virtual const CChannelSet& GetChannelSet() { return m_channelSet; }
  virtual int GetLength() { return m_nEnd - m_nBegin; }
  // First and end frame in the source's coordinates.
  virtual int GetBegin() { return m_nBegin; }
  virtual int GetEnd() { return m_nEnd; }

  // Moves count interleaved frames between the stream and the buffer, in
  // the buffer's sample format, from the source frame `offset` (the
  // stream's first frame is GetBegin). The number moved, or a Result.
  // Callers hold the stream lock.
  virtual int Transfer(int flags, int offset, int count, void* buffer);
  // A cursor on frames begin..end-1 counted from the stream's first frame
  // (an invalid range covers the whole stream), with a block buffer of
  // `bufferFrames` when positive; null with the code in *rc.
  virtual std::unique_ptr<CWaveStreamCursor> OpenCursor(int flags, int* rc, int bufferFrames, int begin, int end);

  // Cursors, copy streams and sequence segments count themselves as users.
  virtual void AddUser();
  virtual void RemoveUser();
  // True when nobody uses the stream, so its owner may delete it.
  bool IsUnused();

  // After a Transfer answered kWriteFailed: the system's error number of
  // the failed write (0: none known) and the frames of that transfer that
  // reached the file before it, through *frames. Callers hold the lock.
  int GetWriteFailure(int* frames) const {
    *frames = m_nFramesBeforeFailure;
    return m_nWriteError;
  }

  int GetType() const { return m_nType; }
  // "Stream", "Sequence", "ADC", "DAC", or null.
  const wchar_t* GetTypeName() const;
  platform::CriticalSection& GetLock() { return m_lock; }

 protected:
  platform::CriticalSection m_lock;
  int m_nUsers = 0;
  int m_nType = 0;
  double m_dRate = 0.0;
  double m_dPlayRate = 0.0;
  int m_nBegin = 0;
  int m_nEnd = 0;
  int m_nChannels = 0;
  CChannelSet m_channelSet;
  int m_nWriteError = 0;
  int m_nFramesBeforeFailure = 0;
};
