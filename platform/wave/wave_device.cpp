#include "platform/wave/wave_device.h"

#include "platform/sync/thread_start.h"
#include "platform/wave/alsa_wave.h"
#include "platform/wave/loopback_wave.h"

namespace platform {

void WaveLosses::Add(uint64_t at, uint64_t count) {
  WaveLosses gap;
  gap.gaps = 1;
  gap.frames = count;
  gap.first = at;
  gap.end = at + count;
  Add(gap, 0);
}

void WaveLosses::Add(const WaveLosses& later, uint64_t offset) {
  if (later.gaps == 0) return;
  const uint64_t at = offset + later.first;
  const bool goesOn = gaps > 0 && frames > 0 && later.frames > 0 && at == end;
  if (gaps == 0) first = at;
  gaps += later.gaps - (goesOn ? 1 : 0);
  frames += later.frames;
  end = offset + later.end;
}

int WaveDeviceCount(WaveDirection direction) { return 1 + AlsaDeviceCount(direction); }

bool GetWaveDeviceCaps(WaveDirection direction, int device, WaveDeviceCaps& caps) {
  if (device == 0) {
    LoopbackCaps(caps);
    return true;
  }
  return GetAlsaDeviceCaps(direction, device < 0 ? -1 : device - 1, caps);
}

std::unique_ptr<WaveDevice> WaveDevice::Open(WaveDirection direction, int device, const WaveFormat& format,
                                             ThreadId notify, int* result) {
  int dummy = 0;
  int& code = result ? *result : dummy;
  if (format.channels < 1 || format.rate < 1 ||
      (format.format != 1 && format.format != 2 && format.format != 3 && format.format != 4 && format.format != 20)) {
    code = kWaveBadFormat;
    return nullptr;
  }
  if (device == 0) return OpenLoopback(direction, format, notify, code);
  if (device < -1 || device >= WaveDeviceCount(direction)) {
    code = kWaveBadDevice;
    return nullptr;
  }
  return OpenAlsa(direction, device < 0 ? -1 : device - 1, format, notify, code);
}

WaveDevice::WaveDevice(WaveDirection direction, const WaveFormat& format, ThreadId notify)
    : m_direction(direction), m_format(format), m_notify(notify) {}

WaveDevice::~WaveDevice() {
  Shutdown();
  // A device whose thread never ran was never open: nothing to tell.
  if (m_bStarted) PostThreadMessage(m_notify, m_direction == WaveDirection::kOut ? MM_WOM_CLOSE : MM_WIM_CLOSE, 0, 0);
}

void WaveDevice::Start() {
  std::wstring why;
  m_bStarted = StartThread(m_thread, [this] { Run(); }, why);
}

void WaveDevice::Shutdown() {
  if (!m_thread.joinable()) return;
  Reset();
  {
    std::lock_guard lock(m_mutex);
    m_quit = true;
  }
  m_cond.notify_all();
  m_thread.join();
}

bool WaveDevice::Queue(WaveHeader* header) {
  if (!header || !header->data || header->frames == 0) return false;
  {
    std::lock_guard lock(m_mutex);
    if (m_failed || m_quit) return false;
    header->recorded = 0;
    header->failed = false;
    header->losses = {};
    m_queue.push_back(header);
  }
  m_cond.notify_all();
  return true;
}

// Hands back what waits in the queue, oldest first, under the lock: an
// empty deque of its own to swap with would need memory (libstdc++'s takes
// a block), which may be what ran out.
void WaveDevice::HandBackQueuedLocked(bool failed) {
  for (WaveHeader* header : m_queue) {
    header->failed = header->failed || failed;
    Finish(header);
  }
  m_queue.clear();
}

void WaveDevice::Reset() {
  std::unique_lock lock(m_mutex);
  m_abort = true;
  m_cond.notify_all();
  m_cond.wait(lock, [this] { return !m_busy; });
  m_abort = false;
  HandBackQueuedLocked(false);
}

WaveLosses WaveDevice::Losses() const {
  std::lock_guard lock(m_lossMutex);
  return m_losses;
}

void WaveDevice::CountLost(uint64_t frames, uint64_t offset) {
  m_pCurrent->losses.Add(offset, frames);
  std::lock_guard lock(m_lossMutex);
  m_losses.Add(m_moved + offset, frames);
}

void WaveDevice::Finish(WaveHeader* header) {
  PostThreadMessage(m_notify, m_direction == WaveDirection::kOut ? MM_WOM_DONE : MM_WIM_DATA, 0,
                    reinterpret_cast<intptr_t>(header));
}

void WaveDevice::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_bStarved = m_queue.empty();
    m_cond.wait(lock, [this] { return m_quit || !m_queue.empty(); });
    if (m_quit) return;
    WaveHeader* header = m_queue.front();
    m_queue.pop_front();
    m_busy = true;
    m_pCurrent = header;
    lock.unlock();
    int64_t moved = -1;
    try {
      if (!m_failed) moved = Transfer(header->data, header->frames);
    } catch (...) {
      // Memory the transfer needed (the loop-back's wire): the device fails
      // as on an I/O error, and its client hears of it.
    }
    if (moved < 0) {
      header->failed = true;
      m_failed = true;
    } else {
      header->recorded = static_cast<uint32_t>(moved);
      m_moved += static_cast<uint64_t>(moved);
    }
    // Posted before a waiting Reset hands back the queued buffers, so that
    // buffers come back in the order they were queued.
    Finish(header);
    lock.lock();
    m_busy = false;
    // A failed device hands back everything it still holds.
    if (m_failed) HandBackQueuedLocked(true);
    m_cond.notify_all();
  }
}

}  // namespace platform
