#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "audio/streams/wave_stream.h"
#include "audio/streams/wave_stream_cursor.h"
#include "audio/wave/shell_wave.h"
#include "shell/values/shell_data.h"

class AtomBase;

// A WAVE item of the circuit's shell that a signal atom reads or writes: it
// counts as the item's reader while the atom may open cursors on its stream,
// and shares the count and the stream, so that the item may go first.
class CWaveAccess {
 public:
  CWaveAccess() = default;
  ~CWaveAccess() { Release(); }
  CWaveAccess(const CWaveAccess&) = delete;
  CWaveAccess& operator=(const CWaveAccess&) = delete;

  // Finds the item named by the text value through the atom's owner; its
  // stream must be valid with at least one channel. False otherwise.
  bool Open(const AtomBase& atom, const CShellData* pName);
  // Opens a float cursor over the whole stream (flags: kRead or kWrite,
  // plus kReverse); none when refused. The cursor goes before the item.
  std::unique_ptr<CWaveStreamCursor> OpenCursor(int flags) const;
  // Closes the cursor and lets the item go.
  void Release();

  CWaveStream& Stream() const { return *m_pStream; }
  int Channels() const { return m_pStream->GetChannels(); }

 private:
  std::shared_ptr<std::atomic<int>> m_pReaders;
  std::shared_ptr<CWaveStream> m_pStream;
};
