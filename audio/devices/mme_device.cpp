/*
 * Opens a sound driver for a request, moves samples between stream or atom layout and device
 * layout, and turns driver notifications into buffer work. OpenRequest settles format, channels,
 * map and memory before it opens the driver and enters kRunning. From then on OnThreadMessage
 * feeds returned headers to ServiceBuffer, which the derived class supplies. Closing has two
 * steps: CloseDriver drops the driver, and the close notification brings OnDriverClosed, which
 * frees the buffers and ends the request.
 */
#include "audio/devices/mme_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "audio/formats/sample_format.h"
#include "audio/wave/shell_wave.h"
#include "shell/core/return_codes.h"

namespace {

constexpr int kMinBuffers = 2;
constexpr int kMinFrames = 128;
// The most the scratch holds: buffers pass through it in chunks of this
// size, so that its memory does not grow with the stream's channels times
// the buffer.
constexpr int kScratchBytes = 1 << 20;

}  // namespace

// Takes ownership of the request. On success it ends up in m_pRequest; on a refusal it is
// destroyed with the parameter.
int CMMEDevice::OpenRequest(std::unique_ptr<SDeviceRequest> request) {
  if (!request) return kNoRequest;
  m_bMapGiven = request->map != nullptr;
  if (m_bMapGiven) m_map.Copy(request->map.get());
  request->map.reset();
  m_nFormat = static_cast<int>(request->mode & 0xFF);
  int bufferCount = request->bufferCount;
  int frames = request->framesPerBuffer;
  if (request->mode & SDeviceRequest::kStream) {
    CWaveStream* stream = request->wave ? request->wave->GetStream() : nullptr;
    if (!stream || !stream->IsValid()) return Refuse(kNoStream, L"the WAVE item has no valid stream");
    if (m_nFormat < 1 || m_nFormat > 4) return Refuse(kNoStream, L"the sample format option is not 1 to 4");
    m_fRate = static_cast<float>(stream->GetPlaySamplingRate());
    m_nStreamChannels = stream->GetChannels();
    int rc = 0;
    request->cursor = stream->OpenCursor(static_cast<int>(request->mode & 0xFFFF), &rc, 0, request->first, request->end);
    if (!request->cursor) return Refuse(kNoStream, CursorRefusal(rc));
    m_nTotalFrames = request->cursor->GetLength();
    // Only a count below 1 takes the default. A count of 1 is kept and then refused, since the
    // minimum is 2; likewise 0 frames takes the default, but 100 is refused.
    if (bufferCount < 1) bufferCount = kDefaultBufferCount;
    if (frames < 1) frames = DefaultBufferFrames(m_fRate);
    if (bufferCount < kMinBuffers || frames < kMinFrames)
      return Refuse(kNoStream, L"the device takes at least " + std::to_wstring(kMinBuffers) + L" buffers of " +
                                   std::to_wstring(kMinFrames) + L" frames, not " + std::to_wstring(bufferCount) +
                                   L" of " + std::to_wstring(frames));
  } else if (request->mode & SDeviceRequest::kBuffers) {
    m_fRate = static_cast<float>(static_cast<uint32_t>(request->rate));
    m_nStreamChannels = request->channels;
    // The atom conversions handle only two- and four-byte samples, so formats 1 and 3 stop here
    // although a stream may use them.
    if (m_fRate < 1.0f || m_nStreamChannels < 1 || (m_nFormat != 2 && m_nFormat != 4) || bufferCount < kMinBuffers ||
        frames < kMinFrames)
      return kBadParameters;
    m_nTotalFrames = 0;
  } else {
    return kUnsupported;
  }
  m_nSampleBytes = SampleBytes(m_nFormat);
  // A given map gets two device channels even for a mono stream, so one source can feed both.
  // Without one, a six-channel stream opens two, and its identity entries 3 to 6 are skipped when
  // copying.
  m_nDeviceChannels = m_bMapGiven ? 2 : std::min(m_nStreamChannels, 2);
  if (!m_bMapGiven) m_map.Init(m_nStreamChannels, true, 0);
  m_nCurrentFrame = 0;
  request->bufferCount = bufferCount;
  request->framesPerBuffer = frames;
  const int streamFrameBytes = m_nStreamChannels * m_nSampleBytes;
  // Eight channels of four bytes make 32-byte frames, so a chunk holds at most 32768 of them. The
  // lower bound of 1 keeps the chunk loops advancing when a single frame exceeds the scratch
  // limit.
  m_nChunkFrames = std::clamp(kScratchBytes / streamFrameBytes, 1, frames);
  // What the limits let through may still be more than the machine has.
  try {
    // The driver hands back addresses of headers inside this vector, so it must not be resized
    // while the driver is open.
    m_buffers = std::vector<SWaveBuffer>(static_cast<size_t>(bufferCount));
    for (SWaveBuffer& b : m_buffers) b.data.resize(static_cast<size_t>(frames) * DeviceFrameBytes());
    m_scratch.resize(static_cast<size_t>(m_nChunkFrames) * streamFrameBytes);
  } catch (const std::bad_alloc&) {
    m_buffers.clear();
    m_scratch.clear();
    return kNoMemory;
  }
  int driverResult = 0;
  if (!OpenDriver(driverResult)) {
    m_buffers.clear();
    return Refuse(kNoDriver, DriverRefusal(driverResult));
  }
  if (request->wave) m_pOwnerShell = request->wave->GetShell();
  // The request is in place before the state says running, because code that sees kRunning reads
  // m_pRequest.
  m_pRequest = std::move(request);
  SetState(kRunning);
  return kAccepted;
}

std::wstring CMMEDevice::CursorRefusal(int code) const {
  switch (code) {
    case rc::kStreamWithoutSoundfile: return L"the sound file is open for reading only";
    case rc::kBadStreamCoding: return L"the device transfer takes PCM16, PCM24 or PCM32, not PCM8";
    case rc::kNoWritableBuffer: return L"the device stream has no buffers";
    case rc::kOutOfMemory: return L"no memory for the stream's cursor";
    default: return L"the stream refuses a cursor: " + std::wstring(GetRCMessage(code));
  }
}

std::wstring CMMEDevice::DriverRefusal(int result) const {
  const std::wstring format = std::to_wstring(m_nDeviceChannels) + L" channels of PCM" +
                              std::to_wstring(8 * m_nSampleBytes) + L" at " +
                              std::to_wstring(static_cast<int>(m_fRate)) + L" Hz";
  switch (result) {
    case platform::kWaveAllocated: return L"the sound device is open already, for another item or program";
    case platform::kWaveBadFormat: return L"the sound device cannot take " + format;
    case platform::kWaveBadDevice: return L"the sound device cannot be opened";
    case platform::kWaveNoThread: return L"the sound driver cannot start its thread";
    default: return L"the sound driver failed to open for " + format;
  }
}

bool CMMEDevice::OpenDriver(int& result) {
  const platform::WaveFormat format{m_nFormat, m_nDeviceChannels, static_cast<int>(m_fRate)};
  m_pDriver = platform::WaveDevice::Open(m_direction, m_nDeviceId, format, GetThreadId(), &result);
  return m_pDriver != nullptr;
}

void CMMEDevice::CloseDriver() {
  SetState(kClosing);
  m_pDriver.reset();  // posts the close notification
}

// The device is already idle when ReportEnd runs, and the request and owner are released only
// after it.
void CMMEDevice::OnDriverClosed() {
  m_buffers.clear();
  SetState(kIdle);
  ReportEnd();
  m_pRequest.reset();
  m_pOwnerShell = nullptr;
}

bool CMMEDevice::OnThreadMessage() {
  switch (m_message.message) {
    case platform::MM_WOM_CLOSE:
    case platform::MM_WIM_CLOSE:
      OnDriverClosed();
      break;
    case platform::MM_WOM_DONE:
    case platform::MM_WIM_DATA:
      ServiceBuffer(reinterpret_cast<platform::WaveHeader*>(m_message.lParam));
      break;
    default:
      break;
  }
  if (const SQueueBuffer* queued = CallOf<SQueueBuffer>()) {
    // One atom buffer is held at a time; a second gets kBusy until ExchangeAtomBuffer clears the
    // first.
    if (GetState() == kRunning && m_pRequest && !IsStreamRequest() && !m_pRequest->buffer) {
      m_pRequest->doneEvent = queued->doneEvent;
      m_pRequest->buffer = queued->buffer;
      // Acceptance means only that the buffer is queued; the done event tells the atom that its
      // samples have moved.
      Reply(kAccepted);
      ServiceBuffer(nullptr);
    } else {
      Reply(kBusy);
    }
    return true;
  }
  return CAudioDevice::OnThreadMessage();
}

void CMMEDevice::DeferMessage() {
  CAudioDevice::DeferMessage();
  // A device that is stopping already is not reset again. The call with a null header matches no
  // buffer, but lets the derived class finish and close when no notification is left to come.
  if (GetState() == kRunning || GetState() == kDraining) Reset(true);
  ServiceBuffer(nullptr);
}

CMMEDevice::SWaveBuffer* CMMEDevice::FindBuffer(const platform::WaveHeader* header) {
  for (SWaveBuffer& b : m_buffers)
    if (&b.header == header) return &b;
  return nullptr;
}

CMMEDevice::SWaveBuffer* CMMEDevice::FirstFree() {
  for (SWaveBuffer& b : m_buffers)
    if (b.frames == 0) return &b;
  return nullptr;
}

bool CMMEDevice::AnyHeld() const {
  return std::any_of(m_buffers.begin(), m_buffers.end(), [](const SWaveBuffer& b) { return b.frames > 0; });
}

void CMMEDevice::MapToDevice(const uint8_t* scratch, uint8_t* device, int frames) {
  // Silence goes in first because the map may leave device channels unfed. Entries overwrite
  // rather than mix: of two with the same target, the later one is heard.
  std::memset(device, SilenceByte(m_nFormat), static_cast<size_t>(frames) * m_nDeviceChannels * m_nSampleBytes);
  const float gain = m_fGain.load();
  for (const CChannelMap::Entry& e : m_map.Entries()) {
    if (e.source < 1 || e.source > m_nStreamChannels || e.target < 1 || e.target > m_nDeviceChannels) continue;
    CopyWithGain(scratch, m_nStreamChannels, e.source - 1, device, m_nDeviceChannels, e.target - 1, m_nSampleBytes,
                 frames, gain);
  }
}

// Runs the map backwards: target is the device channel read, source the stream channel written.
// Entries 1 to 1 and 2 to 1 thus record device channel 1 into both stream channels.
void CMMEDevice::MapFromDevice(uint8_t* scratch, const uint8_t* device, int frames) {
  std::memset(scratch, SilenceByte(m_nFormat), static_cast<size_t>(frames) * m_nStreamChannels * m_nSampleBytes);
  for (const CChannelMap::Entry& e : m_map.Entries()) {
    if (e.source < 1 || e.source > m_nStreamChannels || e.target < 1 || e.target > m_nDeviceChannels) continue;
    CopyWithGain(device, m_nDeviceChannels, e.target - 1, scratch, m_nStreamChannels, e.source - 1, m_nSampleBytes,
                 frames, 1.0f);
  }
}

void CMMEDevice::ExchangeAtomBuffer(uint8_t* device) {
  const int frames = m_pRequest->framesPerBuffer;
  const bool output = (m_pRequest->mode & SDeviceRequest::kOutputAccepted) != 0;
  for (int first = 0; first < frames; first += m_nChunkFrames) {
    const int n = std::min(m_nChunkFrames, frames - first);
    uint8_t* at = device + static_cast<size_t>(first) * DeviceFrameBytes();
    if (output) {
      AtomToScratch(first, n);
      MapToDevice(m_scratch.data(), at, n);
    } else {
      MapFromDevice(m_scratch.data(), at, n);
      ScratchToAtom(first, n);
    }
  }
  // Once the event is set the arrays belong to the atom again, so the copying must be finished.
  m_pRequest->doneEvent->Set();
  m_pRequest->doneEvent = nullptr;
  m_pRequest->buffer = nullptr;
}

// One channel rounds to nearest, several truncate; both saturate.
void CMMEDevice::AtomToScratch(int first, int frames) {
  const bool wide = m_nSampleBytes == 4;
  const double scale = wide ? 2147483648.0 : 32768.0;
  for (int c = 0; c < m_nStreamChannels; ++c) {
    const float* channel = m_pRequest->buffer[c] + first;
    for (int f = 0; f < frames; ++f) {
      uint8_t* at = m_scratch.data() + (static_cast<size_t>(f) * m_nStreamChannels + c) * m_nSampleBytes;
      double v = channel[f] * scale;
      // At 16 bits 0.00005 scales to 1.6384, which gives 2 for one channel and 1 for several. Full
      // scale 1.0 becomes 32768 and is clamped to 32767 before the cast.
      v = m_nStreamChannels == 1 ? std::nearbyint(v) : std::trunc(v);
      v = std::clamp(v, -scale, scale - 1);
      if (wide) {
        const auto s = static_cast<int32_t>(v);
        std::memcpy(at, &s, 4);
      } else {
        const auto s = static_cast<int16_t>(v);
        std::memcpy(at, &s, 2);
      }
    }
  }
}

void CMMEDevice::ScratchToAtom(int first, int frames) {
  const bool wide = m_nSampleBytes == 4;
  const double scale = wide ? 2147483648.0 : 32768.0;
  for (int c = 0; c < m_nStreamChannels; ++c) {
    float* channel = m_pRequest->buffer[c] + first;
    for (int f = 0; f < frames; ++f) {
      const uint8_t* at = m_scratch.data() + (static_cast<size_t>(f) * m_nStreamChannels + c) * m_nSampleBytes;
      if (wide) {
        int32_t s;
        std::memcpy(&s, at, 4);
        // A float keeps 24 significant bits, so the low bits of a large sample are lost:
        // 2147483647 comes out as 1.0.
        channel[f] = static_cast<float>(s / scale);
      } else {
        int16_t s;
        std::memcpy(&s, at, 2);
        channel[f] = static_cast<float>(s / scale);
      }
    }
  }
}
