#include "audio/devices/wave_out_device.h"

#include <algorithm>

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
    if (playing()) {
      AddLosses(header->losses, m_nCurrentFrame);
      m_nCurrentFrame += static_cast<int32_t>(done->frames);
    }
    done->frames = 0;
    if (header->failed && playing()) Reset(true);
  }
  SWaveBuffer* free = playing() ? FirstFree() : nullptr;
  if (free) {
    int n = 0;
    if (!IsStreamRequest()) {
      if (m_pRequest->buffer) {
        ExchangeAtomBuffer(free->data.data());
        n = m_pRequest->framesPerBuffer;
      }
    } else {
      if (GetState() == kRunning) n = ReadStream(free->data.data());
      PostToOwner(device_msg::kShellProgress);
    }
    if (n < 0) {
      Reset(true);
    } else if (n > 0) {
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

// The stream's next buffer into the device buffer, a chunk at a time: the
// frames read, fewer at the stream's end (the device then drains), or the
// stream's negative result. A pending stop cuts the reading short.
int CWaveOutDevice::ReadStream(uint8_t* device) {
  const int frames = m_pRequest->framesPerBuffer;
  CWaveStreamCursor& cursor = *m_pRequest->cursor;
  int done = 0;
  while (done < frames && !IsStopPending()) {
    const int chunk = std::min(m_nChunkFrames, frames - done);
    cursor.SetBuffer(chunk, m_scratch.data());
    const int n = cursor.TransferBlock();
    if (n < 0) return n;
    MapToDevice(m_scratch.data(), device + static_cast<size_t>(done) * DeviceFrameBytes(), n);
    done += n;
    if (n < chunk) {
      SetState(kDraining);
      break;
    }
  }
  return done;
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

void CWaveOutDevice::AbandonRequest() {
  if (GetState() == kRunning || GetState() == kDraining) Reset(true);
  ServiceBuffer(nullptr);  // closes the driver once it holds no buffer
}
