#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages/thread_messages.h"

namespace platform {

// Wave-out and wave-in devices. Device number -1 is the system's default
// device, 0 the virtual loop-back pair (always there), 1..n the sound
// card devices. An open device owns one I/O thread that moves queued
// buffers in order and posts each finished buffer to the notify thread.

// Notifications to the notify thread (lParam: the WaveHeader).
constexpr uint32_t MM_WOM_CLOSE = 0x3BC;
constexpr uint32_t MM_WOM_DONE = 0x3BD;
constexpr uint32_t MM_WIM_CLOSE = 0x3BF;
constexpr uint32_t MM_WIM_DATA = 0x3C0;

// Result codes of Open.
enum WaveResult : int {
  kWaveOk = 0,
  kWaveError = 1,
  kWaveBadDevice = 2,
  kWaveAllocated = 4,
  kWaveNoThread = 7,  // the system had no thread to give the device
  kWaveBadFormat = 32,
};

enum class WaveDirection { kOut, kIn };

// Sample format codes as everywhere in the program: 1 PCM8, 2 PCM16,
// 3 PCM24, 4 PCM32, 20 FLOAT; frames interleaved, channel 0 first.
struct WaveFormat {
  int format = 2;
  int channels = 2;
  int rate = 48000;
  int FrameBytes() const { return (format & 15) * channels; }
};

// What a device lost (an input overrun, an output that ran dry) or padded
// (the loop-back's input reading what its output had not sent), in a
// buffer or since it opened: the gaps, their frames (0 when the device
// cannot tell) and the frames before the first gap and before the end of
// the last one.
struct WaveLosses {
  uint64_t gaps = 0;
  uint64_t frames = 0;
  uint64_t first = 0;
  uint64_t end = 0;
  // A gap of `count` frames (0: not known) at frame `at`; one that goes on
  // where the last one ended is one with it.
  void Add(uint64_t at, uint64_t count);
  // The gaps of a later stretch that begins at frame `offset`.
  void Add(const WaveLosses& later, uint64_t offset);
  friend bool operator==(const WaveLosses&, const WaveLosses&) = default;
};

// One buffer handed to a device. The device fills `recorded` (frames moved)
// and sets `failed` when the device could not move it.
struct WaveHeader {
  uint8_t* data = nullptr;
  uint32_t frames = 0;
  uint32_t recorded = 0;
  bool failed = false;
  uintptr_t user = 0;
  // Gaps in this buffer's frames, or just before them (an output that ran dry).
  WaveLosses losses = {};
};

struct WaveDeviceCaps {
  std::wstring name;
  int channels = 0;        // most channels the device takes
  std::vector<int> formats;  // sample format codes it takes
  std::vector<int> rates;    // standard rates it takes
};

// Devices of a direction, loop-back included (numbers 0 .. count-1).
int WaveDeviceCount(WaveDirection direction);
// False for an unknown device number.
bool GetWaveDeviceCaps(WaveDirection direction, int device, WaveDeviceCaps& caps);

class WaveDevice {
 public:
  // Opens a device for the format; null with the reason in `result`.
  static std::unique_ptr<WaveDevice> Open(WaveDirection direction, int device, const WaveFormat& format,
                                          ThreadId notify, int* result);
  // Resets and closes; posts the close notification.
  virtual ~WaveDevice();
  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;

  WaveDirection Direction() const { return m_direction; }
  const WaveFormat& Format() const { return m_format; }
  // Queues a buffer; false when the header is empty or the device failed
  // (the header then comes back by no notification).
  bool Queue(WaveHeader* header);
  // Stops at once: the buffer in progress and all queued buffers come back
  // (posted) with what they hold so far. Returns when the I/O has stopped.
  void Reset();
  // What the device lost or padded since it opened; each buffer also
  // carries its own.
  WaveLosses Losses() const;
  bool Failed() const { return m_failed.load(); }
  // False when the I/O thread could not be started: the device is of no use.
  bool Started() const { return m_bStarted; }

 protected:
  WaveDevice(WaveDirection direction, const WaveFormat& format, ThreadId notify);
  // Starts the I/O thread; the subclass calls it at the end of its setup.
  // Where the system has no thread to give, Started() stays false.
  void Start();
  // Stops the I/O thread; the subclass calls it first in its destructor.
  void Shutdown();
  // Moves `frames` frames between the buffer and the device, in the I/O
  // thread; returns the frames moved, fewer when Aborting() turned true,
  // or -1 when the device failed.
  virtual int64_t Transfer(uint8_t* data, uint32_t frames) = 0;
  // Called in the I/O thread when the queue ran empty or a reset stopped it.
  virtual void Pause() {}
  bool Aborting() const { return m_abort.load(std::memory_order_relaxed); }
  // True when the buffer in hand was queued only after the previous one
  // had ended: the device ran dry.
  bool Starved() const { return m_bStarved; }
  // In the I/O thread: a gap of `frames` frames (0: not known) lost or
  // padded `offset` frames into the buffer in hand.
  void CountLost(uint64_t frames, uint64_t offset);

 private:
  void Run();
  void Finish(WaveHeader* header);
  void HandBackQueuedLocked(bool failed);

  const WaveDirection m_direction;
  const WaveFormat m_format;
  const ThreadId m_notify;
  std::mutex m_mutex;
  std::condition_variable m_cond;
  std::deque<WaveHeader*> m_queue;
  bool m_busy = false;  // the I/O thread holds a header
  bool m_bStarved = true;  // I/O thread only
  bool m_quit = false;
  std::atomic<bool> m_abort{false};
  std::atomic<bool> m_failed{false};
  // I/O thread only: the buffer in hand and the frames moved before it.
  WaveHeader* m_pCurrent = nullptr;
  uint64_t m_moved = 0;
  mutable std::mutex m_lossMutex;
  WaveLosses m_losses;
  bool m_bStarted = false;
  std::thread m_thread;
};

}  // namespace platform
