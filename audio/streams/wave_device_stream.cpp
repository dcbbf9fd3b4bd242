/*
 * Exchanges interleaved float frames with an audio device through one set of per-channel buffers.
 * The first AddUser allocates the set and opens the device, Transfer fills or drains it at
 * m_nFill, and the last RemoveUser ends the exchange. m_bufferEvent is reset when the set goes to
 * the device and waited for before the stream touches the set again. Empty m_buffers mean that no
 * exchange is running, which cursors and transfers check first.
 */
#include "audio/streams/wave_device_stream.h"

#include <algorithm>
#include <climits>

#include "audio/devices/audio_device.h"
#include "audio/formats/sample_format.h"
#include "audio/streams/wave_stream_cursor.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"

CWaveDeviceStream::CWaveDeviceStream(CShell& shell, int channels, double rate, int length, int flags,
                                     int bufferCount, int bufferFrames)
    : m_shell(shell), m_nDeviceFlags(flags) {
  m_nChannels = channels;
  m_dRate = rate;
  m_channelSet.SelectAll();
  m_nEnd = length > 0 ? length : INT_MAX;
  m_nBufferCount = bufferCount < 2 ? 4 : bufferCount;
  // A block shorter than 50 ms is replaced by a quarter second: at 44100 Hz the least is 2205
  // frames, so a request for 1000 becomes 11025.
  m_nBufferFrames = bufferFrames >= 0.05 * rate ? bufferFrames : static_cast<int>(rate) / 4;
  const int access = flags & kAccessMask;
  if (access != kRead && access != kWrite) return;
  m_nType = access == kRead ? kAdc : kDac;
  if (CShellEnv* env = shell.GetEnvironment()) {
    env->InitAudioDevices(0);
    m_pDevice = static_cast<CAudioDevice*>(env->AcquireAudioDevice(access == kRead));
    if (m_pDevice) m_pDevice->Hold();
  }
}

CWaveDeviceStream::~CWaveDeviceStream() {
  // EndExchange stops the device, so it has to run before the device is unheld and released.
  if (m_nUsers == 1) EndExchange();
  if (!m_pDevice) return;
  m_pDevice->Unhold();
  if (CShellEnv* env = m_shell.GetEnvironment()) env->ReleaseAudioDevice(m_pDevice);
}

bool CWaveDeviceStream::Accepts(int flags) const {
  return (flags & kAccessMask) == (m_nDeviceFlags & kAccessMask) && (flags & kFormatMask) == kFloat &&
         !(flags & kReverse);
}

bool CWaveDeviceStream::HandOver() {
  // The reset comes before queueing; done afterwards it could wipe out the signal of a device that
  // finished at once, and the next wait would hang.
  m_bufferEvent.ResetEvent();
  return m_pDevice->QueueBuffer(m_pointers.data(), &m_bufferEvent);
}

void CWaveDeviceStream::AddUser() {
  platform::CriticalSectionLock lock(m_lock);
  if (m_nUsers++ > 0 || !m_pDevice) return;
  m_buffers.assign(static_cast<size_t>(m_nChannels), std::vector<float>(static_cast<size_t>(m_nBufferFrames)));
  m_pointers.clear();
  // The device works through these raw pointers, so the channel vectors must not be resized while
  // the exchange runs.
  for (auto& channel : m_buffers) m_pointers.push_back(channel.data());
  m_bufferEvent.Set();
  if (!m_pDevice->OpenBuffered(m_nDeviceFlags & kFormatMask, m_dRate, m_nChannels, nullptr, m_nBufferCount,
                               m_nBufferFrames)) {
    m_buffers.clear();
    m_pointers.clear();
    return;
  }
  m_nFill = 0;
  // Recording needs the empty set at the device from the start; playback hands it over once
  // Transfer has filled it.
  if (m_nType == kAdc) HandOver();
}

void CWaveDeviceStream::RemoveUser() {
  platform::CriticalSectionLock lock(m_lock);
  if (--m_nUsers == 0) EndExchange();
}

// The last user left: a partly written set is played out with silence
// after it, then the device stops and the buffers go.
void CWaveDeviceStream::EndExchange() {
  if (m_buffers.empty()) return;
  if (m_nType == kDac) {
    // A full set was already handed over by Transfer, so a partial one alone needs padding: 4000
    // frames in a set of 11025 get 7025 of silence.
    if (m_nFill > 0 && m_nFill < m_nBufferFrames) {
      for (auto& channel : m_buffers) std::fill(channel.begin() + m_nFill, channel.end(), 0.0f);
      HandOver();
    }
    if (m_nFill > 0) m_bufferEvent.Wait();
    m_pDevice->Stop();
  } else {
    // Input stops first and then waits, so that the buffers are not freed while the device may
    // still be filling them.
    m_pDevice->Stop();
    m_bufferEvent.Wait();
  }
  m_buffers.clear();
  m_pointers.clear();
  m_nFill = 0;
}

std::unique_ptr<CWaveStreamCursor> CWaveDeviceStream::OpenCursor(int flags, int* rc, int bufferFrames, int begin,
                                                                 int end) {
  if (!Accepts(flags)) {
    if (rc) *rc = rc::kBadStreamFlag;
    return nullptr;
  }
  // The new cursor's own AddUser comes too late to help: somebody must already count as a user,
  // with the device opened, before a cursor can be had.
  if (m_buffers.empty()) {
    if (rc) *rc = rc::kNoWritableBuffer;
    return nullptr;
  }
  return CWaveStream::OpenCursor(flags, rc, bufferFrames, begin, end);
}

int CWaveDeviceStream::Transfer(int flags, int /*offset*/, int count, void* buffer) {
  if (!Accepts(flags) || m_buffers.empty()) return kRefused;
  if (count < 1) return count;
  auto* frames = static_cast<float*>(buffer);
  // With sets of 11025 frames, a first write of 30000 goes in chunks of 11025, 11025 and 7950; the
  // last stays in the set with m_nFill at 7950 until the next call or EndExchange.
  for (int done = 0; done < count;) {
    if (m_nType == kAdc && m_nFill == 0) m_bufferEvent.Wait();
    if (m_nType == kDac && m_nFill == m_nBufferFrames) {
      m_nFill = 0;
      m_bufferEvent.Wait();
    }
    const int chunk = std::min(count - done, m_nBufferFrames - m_nFill);
    for (int c = 0; c < m_nChannels; ++c) {
      float* channel = m_buffers[static_cast<size_t>(c)].data() + m_nFill;
      float* frame = frames + static_cast<size_t>(done) * m_nChannels + c;
      for (int i = 0; i < chunk; ++i, frame += m_nChannels) {
        if (m_nType == kAdc)
          *frame = channel[i];
        else
          channel[i] = *frame;
      }
    }
    done += chunk;
    m_nFill += chunk;
    if (m_nFill == m_nBufferFrames) {
      // Input returns to 0, which makes the next turn wait for new frames. Output stays at the
      // full mark, so its wait is put off until there is more to write.
      if (m_nType == kAdc) m_nFill = 0;
      // A device that no longer takes the set ends the transfer.
      if (!HandOver()) return kRefused;
    }
  }
  return count;
}
