#pragma once

#include <atomic>
#include <memory>

#include "audio/streams/wave_stream.h"

class CShell;

// A WAVE item: the shell that made it and its stream (owned; none for an
// item made without one).
class CShellWave {
 public:
  CShellWave(CShell* shell, std::unique_ptr<CWaveStream> stream) : m_pShell(shell), m_pStream(std::move(stream)) {}
  CShellWave(const CShellWave&) = delete;
  CShellWave& operator=(const CShellWave&) = delete;

  CShell* GetShell() const { return m_pShell; }
  // The stream when type is 0 or the stream's type; null otherwise.
  CWaveStream* GetStream(int type = 0) const {
    return m_pStream && (type == 0 || m_pStream->GetType() == type) ? m_pStream.get() : nullptr;
  }

  // Readers from other threads (signal atoms of SPU circuits) hold the item
  // for as long as they may open cursors on its stream.
  void AddReader() { ++m_nReaders; }
  void RemoveReader() { --m_nReaders; }
  int GetReaders() const { return m_nReaders; }
  // True when no reader holds the item and nobody uses its stream (a
  // cursor, a copy stream built on it), so that it may be deleted.
  bool CanRelease() const { return m_nReaders == 0 && (!m_pStream || m_pStream->IsUnused()); }

 private:
  CShell* m_pShell;
  std::unique_ptr<CWaveStream> m_pStream;
  std::atomic<int> m_nReaders{0};
};
