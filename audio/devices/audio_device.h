#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "audio/devices/channel_map.h"
#include "audio/streams/wave_stream_cursor.h"
#include "platform/messages/thread_messages.h"
#include "platform/sync/critical_section.h"
#include "platform/sync/event.h"
#include "platform/wave/wave_device.h"

class CShell;
class CShellWave;
class CTimedPort;

// Messages of a device thread.
namespace device_msg {
inline constexpr uint32_t kStop = 0x1013;
inline constexpr uint32_t kCall = 0x1014;  // a DeviceCall payload
// To the owning shell, wParam the current frame, the WAVE item as sender.
inline constexpr uint32_t kShellExit = 0x1012;
inline constexpr uint32_t kShellStop = 0x1013;
inline constexpr uint32_t kShellProgress = 0x1014;
}  // namespace device_msg

// An open request. A stream request moves a WAVE item's frames through a
// cursor; an atom-buffer request exchanges float channel buffers.
struct SDeviceRequest {
  enum : uint32_t {
    kStream = 0x10000,
    kBuffers = 0x20000,
    kFromWaveItem = 0x100000,
    kOutputAccepted = 0x10000000,
    kInputAccepted = 0x20000000,
  };
  uint32_t mode = 0;
  CShellWave* wave = nullptr;
  int32_t first = 0, end = 0;      // stream: the frame range
  int32_t rate = 0, channels = 0;  // atom buffers
  int32_t bufferCount = 0;
  int32_t framesPerBuffer = 0;
  std::unique_ptr<CChannelMap> map;
  platform::Event* doneEvent = nullptr;  // the queued atom buffer and its event
  float** buffer = nullptr;
  std::unique_ptr<CWaveStreamCursor> cursor;
};

// What a stream request takes for a buffer count or size below 1: four
// buffers of a quarter second each.
inline constexpr int kDefaultBufferCount = 4;
inline int DefaultBufferFrames(double rate) { return static_cast<int>(rate) / 4; }

struct SDeviceStatus {
  uint32_t mode = 0;
  int32_t total = 0;
  int32_t current = 0;
};

// What a client asks of the device thread, as the payload of a kCall
// message; the thread answers through the device's reply.
struct SOpenDevice {
  std::unique_ptr<SDeviceRequest> request;
};
struct SQueryStatus {};  // the answer goes to the device's status
struct SQueueBuffer {
  float** buffer = nullptr;
  platform::Event* doneEvent = nullptr;
};
using DeviceCall = std::variant<SOpenDevice, SQueryStatus, SQueueBuffer>;

// A sound device object with a thread of its own. Clients drive it only by
// posting requests to its thread and waiting for the reply; the thread
// alone touches the driver, the buffers and the request.
class CAudioDevice {
 public:
  enum State { kNoThread, kIdle, kRunning, kDraining, kStopping, kClosing };
  // Open result codes.
  enum Result : int {
    kAccepted = 0, kNoRequest = 1, kBusy = 2, kBadParameters = 3, kNoStream = 4, kNoDriver = 5, kUnsupported = 6,
    kNoMemory = 7,
  };

  explicit CAudioDevice(int deviceId) : m_nDeviceId(deviceId) {}
  virtual ~CAudioDevice();
  CAudioDevice(const CAudioDevice&) = delete;
  CAudioDevice& operator=(const CAudioDevice&) = delete;

  // Starts the thread and waits until it is ready; throws std::system_error
  // where the system has no thread to give, for the statement to answer.
  bool StartThread();

  // Client operations (any thread but the device's).
  bool OpenStream(uint32_t mode, CShellWave* wave, int first, int end, const CChannelMap* map, int bufferCount,
                  int framesPerBuffer, CTimedPort* timer = nullptr);
  bool OpenBuffered(int format, double rate, int channels, const CChannelMap* map, int bufferCount,
                    int framesPerBuffer);
  bool QueueBuffer(float** buffer, platform::Event* doneEvent);
  bool Stop();
  bool GetProgress(uint32_t* mode, int* total, int* current, int* percent);
  int GetResult() const { return m_nResult; }
  // Why the last open was refused, in words for a macro's EMSG.
  std::wstring GetRefusal() const;
  bool IsBusy() const { return m_nState.load() > kIdle; }
  // A WAVE item or a device stream that refers to the device holds it, so
  // that the environment does not delete it under them.
  void Hold() { ++m_nHolders; }
  void Unhold() { --m_nHolders; }
  bool IsInUse() const { return IsBusy() || m_nHolders.load() > 0; }
  // The code of the write that ended the last recording (0: none failed).
  // Read by the owner once it has the end message.
  int GetEndError() const { return m_nEndError.load(); }
  // What the sound driver lost or padded in the last stream, known from
  // its end message on.
  platform::WaveLosses GetLosses() const;
  void SetGain(float gain) { m_fGain = gain; }
  float GetGain() const { return m_fGain; }

 protected:
  // Device-thread side. The subclasses handle their own messages first.
  virtual bool OnThreadMessage();
  virtual void DeferMessage();
  virtual int HandleOpen(std::unique_ptr<SDeviceRequest> request);
  // After a fault in the device thread: ends the running request as an
  // aborting STOP would, so that the device comes back to idle.
  virtual void AbandonRequest() {}
  // Ends the thread; every final subclass calls it first in its destructor.
  void EndThread();
  void Reply(int value);
  // An open refused, and why; returns `result`.
  int Refuse(int result, std::wstring why);
  // Ends the request: closes a stream's cursor, or hands an atom its
  // buffer back. A stream's end message waits for ReportEnd, which the
  // subclass calls once the driver is closed, so that the owner may open
  // the device again as soon as it hears of the end.
  void FinishRequest(bool aborted);
  // The end message: "EXIT" or "STOP" with the frames moved, after a
  // failed write "EXIT frames ERROR code".
  void ReportEnd();
  // Writes a recorded block through the stream's cursor; the frames that
  // reach the stream count as recorded, also those of a write that fails,
  // whose code the end reports. The cursor's result.
  int WriteRecordedBlock(void* frames, int count);
  void PostToOwner(uint32_t message) const;
  // The gaps of a buffer that begins at frame `offset` of the stream, for
  // GetLosses; ResetLosses at the start of a stream.
  void AddLosses(const platform::WaveLosses& losses, int32_t offset);
  void ResetLosses();
  State GetState() const { return m_nState.load(); }
  // A STOP or the end of the thread is on its way: long work in the device
  // thread stops early, so that the stop is not kept waiting.
  bool IsStopPending() const { return m_bStopPending.load(std::memory_order_relaxed); }
  void SetState(State state) { m_nState = state; }
  platform::ThreadId GetThreadId() const { return m_nThreadId; }
  // The current message's call when it is a T, else null.
  template <class T>
  T* CallOf() const {
    auto* call = m_message.message == device_msg::kCall ? m_message.PayloadAs<DeviceCall>() : nullptr;
    return call ? std::get_if<T>(call) : nullptr;
  }

  platform::ThreadMessage m_message;
  std::unique_ptr<SDeviceRequest> m_pRequest;
  CShell* m_pOwnerShell = nullptr;
  const int m_nDeviceId;
  bool m_bMapGiven = false;
  int m_nDeviceChannels = 0;
  CChannelMap m_map;
  float m_fRate = 0.0f;
  int m_nStreamChannels = 0;
  int m_nSampleBytes = 0;
  int32_t m_nTotalFrames = 0;
  int32_t m_nCurrentFrame = 0;
  uint32_t m_nEndMessage = 0;  // EXIT or STOP, not yet reported
  std::atomic<int> m_nEndError{0};
  std::atomic<float> m_fGain{1.0f};

 private:
  // Posts a message (a kCall with its call) and waits for the reply.
  bool Request(uint32_t id, std::unique_ptr<DeviceCall> call = nullptr);
  bool Open(std::unique_ptr<SDeviceRequest> request);
  void ThreadProc();
  // Serves m_message. What its handling throws (memory refused, as a rule)
  // ends the request it serves and answers a caller that waits: the
  // device thread goes on.
  bool ServeMessage();
  void OnFault(bool noMemory);
  // Takes back a deferred message once the device is idle.
  bool TakeDeferred();
  void TakeStatus();

  platform::ThreadMessage m_deferred;
  bool m_bDeferredPending = false;
  bool m_bReplyOwed = false;  // a client waits for the answer to m_message
  platform::Event m_reply;
  std::atomic<int> m_nResult{0};
  std::wstring m_strRefusal;  // written by the device thread before its reply
  SDeviceStatus m_status;  // the answer to SQueryStatus
  std::atomic<State> m_nState{kNoThread};
  std::atomic<int> m_nHolders{0};
  std::atomic<bool> m_bStopPending{false};
  platform::CriticalSection m_requestLock;
  mutable std::mutex m_lossMutex;
  platform::WaveLosses m_losses;
  platform::ThreadId m_nThreadId = 0;
  std::thread m_thread;
};
