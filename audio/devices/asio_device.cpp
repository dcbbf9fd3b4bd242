/*
 * Moves audio between a stream cursor and an ASIO driver through a ring that two threads share
 * under m_ringLock. HandleOpen checks the request and opens the cursor, then StartDriver prepares
 * the driver, builds the ring and, for output, fills it before the first buffer switch. After that
 * OnBufferSwitch works at m_nDriverSide and posts a message, which OnThreadMessage answers with
 * ServiceBuffer at m_nThreadSide or with Close. A block's filled count alone tells whose turn it
 * is, so the two counters are not compared.
 */
#include "audio/devices/asio_device.h"

#include "audio/wave/shell_wave.h"
#include "platform/wave/wave_device.h"

namespace {

std::atomic<CAsioDevice*> g_active{nullptr};

// The driver list takes a plain function pointer with no context argument, so the device is found
// through g_active; a switch that arrives while it is null does nothing.
void RelayBufferSwitch(long half) {
  if (CAsioDevice* device = g_active.load()) device->OnBufferSwitch(half);
}

}  // namespace

int CAsioDevice::HandleOpen(std::unique_ptr<SDeviceRequest> request) {
  if (!request || g_active.load()) return kNoRequest;
  if (!(request->mode & SDeviceRequest::kStream)) return kUnsupported;
  // The low byte of mode is the sample width in bytes; OpenCursor below gets the low 16 bits.
  const int format = static_cast<int>(request->mode & 0xFF);
  if (format != 2 && format != 4) return kBadParameters;
  m_nSampleBytes = format;
  CWaveStream* stream = request->wave ? request->wave->GetStream() : nullptr;
  if (!stream || !stream->IsValid()) return kNoStream;
  m_fRate = static_cast<float>(stream->GetSamplingRate());
  m_nStreamChannels = stream->GetChannels();
  m_bMapGiven = request->map != nullptr;
  if (m_bMapGiven)
    m_map.Copy(request->map.get());
  else
    m_map.Init(m_nStreamChannels, true, m_bInput ? 1 : 0);
  int rc = 0;
  request->cursor = stream->OpenCursor(static_cast<int>(request->mode & 0xFFFF), &rc, 0, request->first, request->end);
  if (!request->cursor) return kNoStream;
  m_nTotalFrames = request->cursor->GetLength();
  m_nCurrentFrame = 0;
  m_nPlayed = 0;
  m_bStreamEnded = false;
  m_pOwnerShell = request->wave->GetShell();
  // StartDriver reads the buffer settings and the cursor through m_pRequest, so the request has to
  // be stored before the call.
  m_pRequest = std::move(request);
  m_pRequest->mode += m_bInput ? SDeviceRequest::kInputAccepted : SDeviceRequest::kOutputAccepted;
  if (!StartDriver()) {
    m_pRequest.reset();
    m_pOwnerShell = nullptr;
    return kNoDriver;
  }
  return kAccepted;
}

bool CAsioDevice::StartDriver() {
  CAsioDriverList* list = GetAsioDriverList();
  if (!list || !list->OpenDriver(m_nDeviceId)) return false;
  int frames = m_pRequest->framesPerBuffer;
  if (!list->PrepareDriver(m_fRate, &frames, RelayBufferSwitch)) {
    list->CloseDriver();
    return false;
  }
  {
    std::lock_guard lock(m_ringLock);
    // A bufferCount of 2 still gives 4 blocks. The counters run on without wrapping and At reduces
    // them: counter 5 in a ring of 4 is block 1.
    m_ring.assign(static_cast<size_t>(std::max(m_pRequest->bufferCount, 4)), SAsioBlock{});
    for (SAsioBlock& b : m_ring) {
      b.frames = frames;
      b.channels = m_nStreamChannels;
      b.sampleBytes = m_nSampleBytes;
      b.data.resize(static_cast<size_t>(frames) * b.channels * b.sampleBytes);
    }
    m_nDriverSide = m_nThreadSide = 0;
    // Filling stops when the counter comes round to the first filled block or the stream ends.
    if (!m_bInput) {
      while (At(m_nThreadSide).filled == 0 && FillBlock(At(m_nThreadSide))) ++m_nThreadSide;
    }
  }
  // Set once the ring is ready but before the start, because the driver may switch buffers as soon
  // as it runs.
  g_active = this;
  SetState(kRunning);
  if (list->StartDriver()) return true;
  SetState(kIdle);
  StopDriver();
  return false;
}

// A short read marks the end but still counts: 200 of 512 frames give filled 200 and true, and the
// next call returns false. The caller holds m_ringLock, and the block must be free.
bool CAsioDevice::FillBlock(SAsioBlock& block) {
  if (m_bStreamEnded) return false;
  m_pRequest->cursor->SetBuffer(block.frames, block.data.data());
  const int n = m_pRequest->cursor->TransferBlock();
  block.filled = n > 0 ? n : 0;
  if (n < block.frames) m_bStreamEnded = true;
  return n > 0;
}

// The driver is closed before the lock is taken: OnBufferSwitch needs the same lock, so a driver
// that waits for its callback while stopping would deadlock.
void CAsioDevice::StopDriver() {
  if (CAsioDriverList* list = GetAsioDriverList()) list->CloseDriver();
  std::lock_guard lock(m_ringLock);
  m_ring.clear();
  g_active = nullptr;
  if (m_pRequest) m_pRequest->cursor.reset();
}

void CAsioDevice::OnBufferSwitch(long half) {
  std::lock_guard lock(m_ringLock);
  const auto post = [this](uint32_t message) { platform::PostThreadMessage(GetThreadId(), message, 0, 0); };
  CAsioDriverList* list = GetAsioDriverList();
  CAsioDriverList::SDriver* driver = list ? list->FindDriver(-1) : nullptr;
  if (!driver || m_ring.empty()) {
    post(m_bInput ? platform::MM_WIM_CLOSE : platform::MM_WOM_CLOSE);
    return;
  }
  SAsioBlock& block = At(m_nDriverSide);
  const int channels = m_bInput ? driver->inputs : driver->outputs;
  if (m_bInput) {
    if (block.filled != 0) {  // the device thread fell behind
      post(platform::MM_WIM_CLOSE);
      return;
    }
    ++m_nDriverSide;
    // Map entries count channels from 1. In both directions source is the stream's channel and
    // target the driver's; entries out of range are skipped.
    for (const CChannelMap::Entry& e : m_map.Entries())
      if (e.source >= 1 && e.source <= m_nStreamChannels && e.target >= 1 && e.target <= channels)
        list->ReadInput(static_cast<int>(half), e.target - 1, &block, e.source - 1);
    block.filled = block.frames;
    post(platform::MM_WIM_DATA);
    return;
  }
  if (block.filled == 0) {  // the stream ended or the device thread fell behind
    for (const CChannelMap::Entry& e : m_map.Entries())
      if (e.target >= 1 && e.target <= channels) list->WriteOutput(static_cast<int>(half), e.target - 1, nullptr, 0);
    post(platform::MM_WOM_CLOSE);
    return;
  }
  ++m_nDriverSide;
  for (const CChannelMap::Entry& e : m_map.Entries())
    if (e.source >= 1 && e.source <= m_nStreamChannels && e.target >= 1 && e.target <= channels)
      list->WriteOutput(static_cast<int>(half), e.target - 1, &block, e.source - 1);
  // Adds filled rather than frames, so the padding of a short last block is not counted as played.
  m_nPlayed += block.filled;
  block.filled = 0;
  post(platform::MM_WOM_DONE);
}

// Handles one block per message. For output the counter advances only when the block got frames,
// so it stays on the first empty one.
void CAsioDevice::ServiceBuffer() {
  if (!m_pRequest || GetState() != kRunning) return;
  bool finished = false, failed = false;
  {
    std::lock_guard lock(m_ringLock);
    if (m_ring.empty()) return;
    SAsioBlock& block = At(m_nThreadSide);
    if (m_bInput) {
      if (block.filled == 0) return;
      ++m_nThreadSide;
      const int n = WriteRecordedBlock(block.data.data(), block.filled);
      finished = n < block.filled;
      failed = n < 0;
      block.filled = 0;
    } else {
      m_nCurrentFrame = m_nPlayed;
      if (block.filled == 0) {
        if (FillBlock(block)) ++m_nThreadSide;
      }
    }
  }
  // Close takes m_ringLock again through StopDriver, and std::mutex is not recursive, so this must
  // come after the locked scope.
  if (finished)
    Close(failed);  // the range is full, or the write failed
  else
    PostToOwner(device_msg::kShellProgress);
}

// Does nothing without a request, so a second close message has no effect. The final position is
// set before FinishRequest, and the request is released last.
void CAsioDevice::Close(bool aborted) {
  if (!m_pRequest) return;
  SetState(kStopping);
  StopDriver();
  m_nCurrentFrame = m_bInput ? m_nCurrentFrame : m_nPlayed.load();
  FinishRequest(aborted);
  SetState(kIdle);
  ReportEnd();
  m_pRequest.reset();
  m_pOwnerShell = nullptr;
}

bool CAsioDevice::OnThreadMessage() {
  switch (m_message.message) {
    case platform::MM_WOM_CLOSE:
      // Played out when the stream had no more frames; otherwise the device
      // thread fell behind.
      Close(!m_bStreamEnded);
      break;
    case platform::MM_WIM_CLOSE:
      Close(true);  // the ring overflowed
      break;
    case platform::MM_WOM_DONE:
    case platform::MM_WIM_DATA:
      ServiceBuffer();
      break;
    default:
      break;
  }
  return CAudioDevice::OnThreadMessage();
}

void CAsioDevice::DeferMessage() {
  CAudioDevice::DeferMessage();
  if (GetState() == kRunning || GetState() == kDraining) Close(true);
}
