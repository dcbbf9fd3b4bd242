#include "audio/devices/wave_in_device.h"

int CWaveInDevice::HandleOpen(std::unique_ptr<SDeviceRequest> request) {
  const int result = OpenRequest(std::move(request));
  if (result != kAccepted) return result;
  m_pRequest->mode += SDeviceRequest::kInputAccepted;
  m_returned.clear();
  for (size_t i = 0; i < m_buffers.size() && GetState() == kRunning; ++i) ServiceBuffer(nullptr);
  return kAccepted;
}

void CWaveInDevice::ServiceBuffer(platform::WaveHeader* header) {
  if (SWaveBuffer* done = FindBuffer(header)) {
    if (GetState() != kRunning) {
      done->frames = 0;
    } else if (header->failed) {
      done->frames = 0;
      Reset(true);
    } else {
      m_returned.push_back(done);
    }
  }
  if (GetState() == kRunning) Deliver();
  if (GetState() == kRunning) {
    if (SWaveBuffer* free = FirstFree()) {
      const auto frames = static_cast<uint32_t>(m_pRequest->framesPerBuffer);
      free->header = platform::WaveHeader{free->data.data(), frames};
      if (m_pDriver->Queue(&free->header))
        free->frames = frames;
      else
        Reset(true);
    }
  }
  if (GetState() == kStopping && !AnyHeld()) CloseDriver();
}

// Hands the oldest recorded buffer to the stream or the atom (one a call).
void CWaveInDevice::Deliver() {
  if (m_returned.empty() || (!IsStreamRequest() && !m_pRequest->buffer)) return;
  SWaveBuffer* b = m_returned.front();
  m_returned.pop_front();
  const int frames = static_cast<int>(b->header.recorded);
  MapFromDevice(m_scratch.data(), b->data.data(), frames);
  b->frames = 0;
  if (!IsStreamRequest()) {
    ExchangeAtomBuffer(m_scratch.data());
    return;
  }
  const int n = WriteRecordedBlock(m_scratch.data(), frames);
  if (n < 0)
    Reset(true);
  else if (n < m_pRequest->framesPerBuffer)
    Reset(false);  // the range is full
  else
    PostToOwner(device_msg::kShellProgress);
}

void CWaveInDevice::Reset(bool aborted) {
  SetState(kStopping);
  m_pDriver->Reset();
  for (SWaveBuffer* b : m_returned) b->frames = 0;
  m_returned.clear();
  FinishRequest(aborted);
}
