#include "audio/devices/wave_out_device.h"

int CWaveOutDevice::HandleOpen(std::unique_ptr<SDeviceRequest> request) {
  const int result = OpenRequest(std::move(request));
  if (result != kAccepted) return result;
  m_pRequest->mode += SDeviceRequest::kOutputAccepted;
  // A stream starts with two buffers queued; an atom with its first DATA.
  if (IsStreamRequest()) {
    ServiceBuffer(nullptr);
    if (GetState() == kRunning) ServiceBuffer(nullptr);
  }
  return kAccepted;
}

void CWaveOutDevice::ServiceBuffer(platform::WaveHeader* header) {
  const auto playing = [this] { return GetState() == kRunning || GetState() == kDraining; };
  if (SWaveBuffer* done = FindBuffer(header)) {
    if (playing()) m_nCurrentFrame += static_cast<int32_t>(done->frames);
    done->frames = 0;
    if (header->failed && playing()) Reset(true);
  }
  SWaveBuffer* free = playing() ? FirstFree() : nullptr;
  if (free) {
    const int frames = m_pRequest->framesPerBuffer;
    int n = 0;
    if (!IsStreamRequest()) {
      if (m_pRequest->buffer) {
        ExchangeAtomBuffer(m_scratch.data());
        n = frames;
      }
    } else {
      if (GetState() == kRunning) {
        m_pRequest->cursor->SetBuffer(frames, m_scratch.data());
        n = m_pRequest->cursor->TransferBlock();
        if (n < frames) SetState(kDraining);
      }
      PostToOwner(device_msg::kShellProgress);
    }
    if (n < 0) {
      Reset(true);
    } else if (n > 0) {
      MapToDevice(m_scratch.data(), free->data.data(), n);
      free->header = platform::WaveHeader{free->data.data(), static_cast<uint32_t>(n)};
      if (m_pDriver->Queue(&free->header))
        free->frames = static_cast<uint32_t>(n);
      else
        Reset(true);
    }
  }
  if ((GetState() == kDraining || GetState() == kStopping) && !AnyHeld()) {
    if (GetState() == kDraining) FinishRequest(false);
    CloseDriver();
  }
}

void CWaveOutDevice::Reset(bool aborted) {
  if (!IsStreamRequest()) {
    SetState(kDraining);  // the queued buffers play out
    if (aborted) FinishRequest(true);
    ServiceBuffer(nullptr);
    return;
  }
  SetState(kStopping);
  m_pDriver->Reset();  // every buffer comes back
  FinishRequest(aborted);
}
