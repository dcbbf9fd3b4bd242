/*
 * Runs one sound device on a thread of its own and lets other threads drive it by message. Request
 * posts a client's call and blocks on m_reply until the device thread calls Reply; answers come
 * back in m_nResult, m_status and m_strRefusal. ThreadProc feeds each message through ServeMessage
 * to the virtual OnThreadMessage. A stop, quit or open that has to wait for a running request is
 * parked by DeferMessage and resumed by TakeDeferred at kIdle. StartThread comes before the first
 * request, and EndThread before the subclass is torn down.
 */
#include "audio/devices/audio_device.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "audio/files/sound_file_error.h"
#include "audio/wave/shell_wave.h"
#include "platform/sync/thread_start.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_messages.h"
#include "shell/values/timed_port.h"

CAudioDevice::~CAudioDevice() = default;

bool CAudioDevice::StartThread() {
  m_nThreadId = platform::CreateMessageQueue();
  m_reply.ResetEvent();
  try {
    platform::StartThreadOrThrow(m_thread, [this] { ThreadProc(); });
  } catch (...) {
    // The statement answers the refusal; no queue stays behind for it.
    platform::DropMessageQueue(m_nThreadId);
    m_nThreadId = 0;
    throw;
  }
  // ThreadProc answers after it has set kIdle, so a request made right after this call no longer
  // meets kNoThread.
  m_reply.Wait();
  return true;
}

void CAudioDevice::EndThread() {
  if (!m_thread.joinable()) return;
  // On a busy device the quit is deferred, so this blocks until the running request has ended and
  // the thread has answered.
  Request(platform::WM_QUIT);
  m_thread.join();
}

void CAudioDevice::ThreadProc() {
  platform::BindMessageQueue(m_nThreadId);
  m_nState = kIdle;
  Reply(0);
  for (;;) {
    if (!platform::GetMessage(m_message)) m_message = {platform::WM_QUIT, 0, 0};
    // What Request posts is waited for; the driver's notices are not.
    const uint32_t id = m_message.message;
    m_bReplyOwed = id == device_msg::kCall || id == device_msg::kStop || id == platform::WM_QUIT;
    if (!ServeMessage()) break;
  }
  platform::ReleaseMessageQueue();
}

bool CAudioDevice::ServeMessage() {
  try {
    return OnThreadMessage();
  } catch (const std::bad_alloc&) {
    OnFault(true);
  } catch (...) {
    OnFault(false);
  }
  // The end may have let a deferred STOP, open or end through.
  return TakeDeferred() ? ServeMessage() : true;
}

void CAudioDevice::OnFault(bool noMemory) {
  const bool opening = m_bReplyOwed && CallOf<SOpenDevice>();
  if (m_pRequest) {
    // An open answered as refused leaves its owner nothing to hear of;
    // a running request ends with the failure's code, as a failed write.
    if (opening)
      m_pOwnerShell = nullptr;
    else if (m_nEndError.load() == 0)
      m_nEndError = noMemory ? rc::kOutOfMemory : rc::kNotExecuted;
    try {
      AbandonRequest();
    } catch (...) {
      // Nothing more can be done here; the answer below still goes.
    }
  }
  // Setting m_reply with nobody owed could wake a client whose own message is still in the queue.
  if (!m_bReplyOwed) return;
  m_strRefusal.clear();  // GetRefusal's own words need no memory here
  Reply(noMemory ? kNoMemory : kNoDriver);
}

// One slot is enough: Request holds its lock until the reply, so a parked message keeps other
// clients from posting.
bool CAudioDevice::TakeDeferred() {
  if (m_nState.load() != kIdle || !m_bDeferredPending) return false;
  m_message = std::move(m_deferred);
  m_bDeferredPending = false;
  m_bReplyOwed = true;
  return true;
}

bool CAudioDevice::Request(uint32_t id, std::unique_ptr<DeviceCall> call) {
  platform::CriticalSectionLock lock(m_requestLock);
  // The reset comes before the post; after it, a quick reply could be wiped out and the wait would
  // not end.
  m_reply.ResetEvent();
  const bool stop = id == device_msg::kStop || id == platform::WM_QUIT;
  // Raised before the post, so that long work on the device thread sees the stop while the message
  // is still queued.
  if (stop) m_bStopPending = true;
  if (m_nState.load() == kNoThread ||
      !platform::PostThreadMessage(m_nThreadId, id, 0, 0,
                                   call ? std::make_unique<platform::TypedPayload<DeviceCall>>(std::move(*call))
                                        : nullptr)) {
    if (stop) m_bStopPending = false;
    return false;
  }
  m_reply.Wait();
  return true;
}

bool CAudioDevice::Open(std::unique_ptr<SDeviceRequest> request) {
  m_strRefusal.clear();
  return Request(device_msg::kCall, std::make_unique<DeviceCall>(SOpenDevice{std::move(request)})) &&
         m_nResult == kAccepted;
}

bool CAudioDevice::OpenStream(uint32_t mode, CShellWave* wave, int first, int end, const CChannelMap* map,
                              int bufferCount, int framesPerBuffer, CTimedPort* timer) {
  auto request = std::make_unique<SDeviceRequest>();
  request->mode = mode | SDeviceRequest::kStream;
  request->wave = wave;
  request->first = first;
  request->end = end;
  request->bufferCount = bufferCount;
  request->framesPerBuffer = framesPerBuffer;
  if (map) (request->map = std::make_unique<CChannelMap>())->Copy(map);
  if (timer) timer->SetTimer(false);
  const bool opened = Open(std::move(request));
  if (timer && opened) timer->SetTimer(true);
  return opened;
}

bool CAudioDevice::OpenBuffered(int format, double rate, int channels, const CChannelMap* map, int bufferCount,
                                int framesPerBuffer) {
  auto request = std::make_unique<SDeviceRequest>();
  request->mode = static_cast<uint32_t>(format) | SDeviceRequest::kBuffers;
  request->rate = static_cast<int32_t>(rate);
  request->channels = channels;
  request->bufferCount = bufferCount;
  request->framesPerBuffer = framesPerBuffer;
  if (map) (request->map = std::make_unique<CChannelMap>())->Copy(map);
  return Open(std::move(request));
}

// The caller keeps ownership of both arguments and must leave them alive until the event is set,
// which FinishRequest also does for a request cut short.
bool CAudioDevice::QueueBuffer(float** buffer, platform::Event* doneEvent) {
  if (!buffer || !doneEvent) return false;
  doneEvent->ResetEvent();
  if (Request(device_msg::kCall, std::make_unique<DeviceCall>(SQueueBuffer{buffer, doneEvent})) &&
      m_nResult == kAccepted)
    return true;
  doneEvent->Set();
  return false;
}

// The base handler answers an idle device's stop at once with success; on a busy one the reply
// waits for kIdle.
bool CAudioDevice::Stop() { return Request(device_msg::kStop) && m_nResult == kAccepted; }

bool CAudioDevice::GetProgress(uint32_t* mode, int* total, int* current, int* percent) {
  if (!Request(device_msg::kCall, std::make_unique<DeviceCall>(SQueryStatus{}))) return false;
  const SDeviceStatus status = m_status;
  if (mode) *mode = status.mode;
  if (total) *total = status.total;
  if (current) *current = status.current;
  // The product is taken in double, since current * 100 leaves the int range above 21474836
  // frames. 2000 of 3000 gives 66, and a total below 1 gives 0 instead of a division by zero.
  if (percent) *percent = status.total < 1 ? 0 : static_cast<int>(status.current * 100.0 / status.total);
  return true;
}

int CAudioDevice::Refuse(int result, std::wstring why) {
  m_strRefusal = std::move(why);
  return result;
}

std::wstring CAudioDevice::GetRefusal() const {
  if (!m_strRefusal.empty()) return m_strRefusal;
  switch (m_nResult.load()) {
    case kBusy: return L"the sound device is busy with another request";
    case kNoMemory: return L"no memory for the device buffers or the stream's frames";
    case kNoDriver: return L"the sound driver refused to open";
    default: return L"the sound device refused the request";
  }
}

void CAudioDevice::Reply(int value) {
  m_bReplyOwed = false;
  // The result is stored before the event is set, as the client reads it on waking. Each reply
  // overwrites it, a status query's 0 included, so GetResult tells of the latest answer.
  m_nResult = value;
  m_reply.Set();
}

void CAudioDevice::TakeStatus() {
  m_status = {};
  if (m_pRequest && m_nState.load() != kIdle) m_status = {m_pRequest->mode, m_nTotalFrames, m_nCurrentFrame};
}

void CAudioDevice::PostToOwner(uint32_t message) const {
  if (m_pOwnerShell && m_pRequest && m_pRequest->wave)
    m_pOwnerShell->PostMessage(static_cast<CItem*>(m_pRequest->wave), message,
                               static_cast<uintptr_t>(static_cast<uint32_t>(m_nCurrentFrame)));
}

platform::WaveLosses CAudioDevice::GetLosses() const {
  std::lock_guard lock(m_lossMutex);
  return m_losses;
}

void CAudioDevice::AddLosses(const platform::WaveLosses& losses, int32_t offset) {
  if (losses.gaps == 0) return;
  std::lock_guard lock(m_lossMutex);
  // A negative offset counts as 0; cast as it is, -1 would become a frame number near 2^64.
  m_losses.Add(losses, static_cast<uint64_t>(std::max(offset, 0)));
}

void CAudioDevice::ResetLosses() {
  std::lock_guard lock(m_lossMutex);
  m_losses = {};
}

// m_pRequest itself stays, because ReportEnd still needs its WAVE item as the sender.
void CAudioDevice::FinishRequest(bool aborted) {
  if (!m_pRequest) return;
  if (m_pRequest->mode & SDeviceRequest::kStream) {
    m_nEndMessage = aborted ? device_msg::kShellExit : device_msg::kShellStop;
    m_pRequest->cursor.reset();
  } else {
    if (m_pRequest->doneEvent) m_pRequest->doneEvent->Set();
    m_pRequest->doneEvent = nullptr;
    m_pRequest->buffer = nullptr;
  }
}

void CAudioDevice::ReportEnd() {
  const uint32_t message = std::exchange(m_nEndMessage, 0);
  if (!message) return;
  // A failure goes out as text, such as "1200 ERROR 3" for code 3 after 1200 frames; if that post
  // fails or memory runs short, the plain frame number goes instead.
  if (const int error = m_nEndError.load(); error && m_pOwnerShell && m_pRequest && m_pRequest->wave) {
    try {
      if (m_pOwnerShell->PostMessage(
              static_cast<CItem*>(m_pRequest->wave), message,
              shell_msg::SText{std::to_wstring(m_nCurrentFrame) + L" ERROR " + std::to_wstring(error)}))
        return;
    } catch (const std::bad_alloc&) {
      // The plain end below needs no text; the item's RC names the failure.
    }
  }
  PostToOwner(message);
}

int CAudioDevice::WriteRecordedBlock(void* frames, int count) {
  CWaveStreamCursor& cursor = *m_pRequest->cursor;
  cursor.SetBuffer(count, frames);
  const int before = cursor.GetPosition();
  const int n = cursor.TransferBlock();
  // Progress is measured at the cursor because n is negative on failure: a move from 1000 to 1040
  // adds 40 frames even then.
  m_nCurrentFrame += cursor.GetPosition() - before;
  if (n < 0) m_nEndError = SoundFileErrorRC(cursor.GetWriteError(), rc::kNotExecuted);
  return n;
}

int CAudioDevice::HandleOpen(std::unique_ptr<SDeviceRequest>) { return kUnsupported; }

void CAudioDevice::DeferMessage() {
  m_deferred = std::move(m_message);
  m_bDeferredPending = true;
  m_bReplyOwed = false;  // it is answered once taken back
}

bool CAudioDevice::OnThreadMessage() {
  const bool idle = m_nState.load() == kIdle;
  if (m_message.message == device_msg::kStop || m_message.message == platform::WM_QUIT) m_bStopPending = false;
  switch (m_message.message) {
    case platform::WM_QUIT:
      if (idle) {
        // The state changes before the reply, so that the next Request is turned away, not posted
        // to a thread about to end.
        m_nState = kNoThread;
        Reply(0);
        return false;
      }
      DeferMessage();
      break;
    case device_msg::kStop:
      if (idle)
        Reply(0);
      else
        DeferMessage();
      break;
    case device_msg::kCall:
      if (CallOf<SQueryStatus>()) {
        TakeStatus();
        Reply(0);
      } else if (SOpenDevice* open = CallOf<SOpenDevice>()) {
        // Opening needs kIdle. Otherwise a running mode with 0x110000 set (kFromWaveItem and
        // kStream) makes the new open wait, while an atom-buffer request such as 0x20002 has it
        // answered kBusy.
        if (idle) {
          m_nEndError = 0;
          ResetLosses();
          Reply(HandleOpen(std::move(open->request)));
        } else if (m_pRequest && (m_pRequest->mode & SDeviceRequest::kFromWaveItem) &&
                   (m_pRequest->mode & SDeviceRequest::kStream)) {
          DeferMessage();  // the running stream stops, then this one opens
        } else {
          Reply(kBusy);  // the request goes with the message
        }
      } else {
        Reply(kBusy);  // a call this device does not take
      }
      break;
    default:
      break;
  }
  // The handling may have brought the device to kIdle. The virtual call then gives the parked
  // message to the most derived handler, and a parked quit returns false through it to end
  // ThreadProc's loop.
  return TakeDeferred() ? OnThreadMessage() : true;
}
