/*
 * Keeps driver buffers cycling: queued for recording, returned with frames, delivered in order,
 * then queued again. A nonzero frames count marks a buffer as held by the driver or by m_returned,
 * and the driver closes only when none is held. Reset lets a stream take what is still coming
 * back, while Halt drops it and ends the request at once.
 */
#include "audio/devices/wave_in_device.h"

#include <algorithm>

int CWaveInDevice::HandleOpen(std::unique_ptr<SDeviceRequest> request) {
  const int result = OpenRequest(std::move(request));
  if (result != kAccepted) return result;
  m_pRequest->mode += SDeviceRequest::kInputAccepted;
  m_returned.clear();
  m_bFinished = false;
  m_returned.reserve(m_buffers.size());
  // Each call queues one free buffer, so this hands the driver all of them; a failed queue changes
  // the state and ends the loop.
  for (size_t i = 0; i < m_buffers.size() && GetState() == kRunning; ++i) ServiceBuffer(nullptr);
  return kAccepted;
}

void CWaveInDevice::ServiceBuffer(platform::WaveHeader* header) {
  if (SWaveBuffer* done = FindBuffer(header)) {
    if (header->failed) {
      done->frames = 0;
      Halt(true);
    } else if (!m_bFinished && header->recorded > 0) {
      m_returned.push_back(done);
    } else {
      done->frames = 0;
    }
  }
  if (GetState() == kRunning) {
    // Delivering first frees a buffer that can be queued again in the same call.
    Deliver();
    if (SWaveBuffer* free = FirstFree()) {
      const auto frames = static_cast<uint32_t>(m_pRequest->framesPerBuffer);
      free->header = platform::WaveHeader{free->data.data(), frames};
      // The frames count is set only after Queue succeeds, or AnyHeld would wait for a buffer that
      // never returns.
      if (m_pDriver->Queue(&free->header))
        free->frames = frames;
      else
        Halt(true);
    }
  }
  if (GetState() != kStopping) return;
  while (Deliver()) {
  }
  if (!AnyHeld()) {
    Finish(m_bAborted);
    CloseDriver();
  }
}

// Hands the oldest recorded buffer to the stream or the atom; false when
// none can go.
bool CWaveInDevice::Deliver() {
  if (m_bFinished || m_returned.empty() || (!IsStreamRequest() && !m_pRequest->buffer)) return false;
  SWaveBuffer* b = m_returned.front();
  m_returned.erase(m_returned.begin());
  b->frames = 0;
  if (!IsStreamRequest()) {
    ExchangeAtomBuffer(b->data.data());
    return true;
  }
  const int frames = static_cast<int>(b->header.recorded);
  const int32_t start = m_nCurrentFrame;
  bool whole = true;
  for (int first = 0; first < frames && whole; first += m_nChunkFrames) {
    const int n = std::min(m_nChunkFrames, frames - first);
    MapFromDevice(m_scratch.data(), b->data.data() + static_cast<size_t>(first) * DeviceFrameBytes(), n);
    const int written = WriteRecordedBlock(m_scratch.data(), n);
    if (written < n) {
      Halt(written < 0);  // the write failed, or the range is full
      whole = false;
    }
  }
  // A gap counts where it reached the recording.
  if (b->header.losses.first < static_cast<uint64_t>(m_nCurrentFrame - start)) AddLosses(b->header.losses, start);
  if (!whole) return false;
  if (GetState() == kRunning) PostToOwner(device_msg::kShellProgress);
  return true;
}

void CWaveInDevice::Reset(bool aborted) {
  SetState(kStopping);
  m_bAborted = aborted;
  m_pDriver->Reset();  // every buffer comes back, the one in progress with the frames it holds
  // The state is kStopping by now, so Halt does not reset the driver twice.
  if (!IsStreamRequest()) Halt(aborted);  // an atom reads no more
}

void CWaveInDevice::Halt(bool aborted) {
  if (GetState() == kRunning) {
    SetState(kStopping);
    m_pDriver->Reset();
  }
  // Buffers still with the driver keep their count, so closing waits for them.
  for (SWaveBuffer* b : m_returned) b->frames = 0;
  m_returned.clear();
  Finish(aborted);
}

void CWaveInDevice::Finish(bool aborted) {
  // Several paths end a request; the flag lets only the first call FinishRequest.
  if (m_bFinished) return;
  m_bFinished = true;
  FinishRequest(aborted);
}

void CWaveInDevice::AbandonRequest() {
  if (GetState() != kRunning && GetState() != kStopping) return;
  Halt(true);
  if (!AnyHeld()) CloseDriver();
}
