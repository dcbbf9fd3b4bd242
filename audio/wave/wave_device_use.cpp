/*
 * Lends a WAVE item one sound device at a time for playing or recording. OpenDevice acquires a
 * device from the shell's environment, opens the item's stream on it and keeps it in m_pDevice,
 * which also marks the item as busy. StopDevice ends the sound but leaves the device with the
 * item; the end message in OnMessage, or the destructor, hands it back through ReleaseDevice.
 */
#include <string>

#include "audio/devices/audio_device.h"
#include "audio/wave/shell_wave.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_messages.h"

namespace {

// "lost or padded 2400 frames in 1 gap, the first after 249840 frames"; a
// device that cannot tell the frames of a gap names only the gaps.
std::wstring DeviceLossText(const platform::WaveLosses& losses) {
  // With frames 0, gaps 2 and first 4800 the text reads "lost or padded frames in 2 gaps, the
  // first after 4800 frames".
  const std::wstring frames = losses.frames ? std::to_wstring(losses.frames) + L" frames" : L"frames";
  return L"lost or padded " + frames + L" in " + std::to_wstring(losses.gaps) + (losses.gaps == 1 ? L" gap" : L" gaps") +
         L", the first after " + std::to_wstring(losses.first) + L" frames";
}

}  // namespace

CShellWave::~CShellWave() {
  StopDevice();  // waits until the device lets go of the stream
  ReleaseDevice();
}

// Reverses the end of OpenDevice: Unhold comes before the environment gets the device back.
// Clearing the pointer makes a second call harmless, as when the destructor runs after an end
// message.
void CShellWave::ReleaseDevice() {
  if (!m_pDevice) return;
  m_pDevice->Unhold();
  if (CShellEnv* env = m_pShell ? m_pShell->GetEnvironment() : nullptr) env->ReleaseAudioDevice(m_pDevice);
  m_pDevice = nullptr;
}

int CShellWave::OpenDevice(int flags, int begin, int end, int bufferCount, int bufferFrames, CTimedPort* timer,
                           const CChannelMap* map, float gain, std::wstring& why) {
  const int access = flags & 0x3000;
  // Access is seen from the stream: recording writes into it, playing reads from it.
  const bool record = access == CWaveStream::kWrite;
  const auto refuse = [&why](std::wstring text) {
    why = std::move(text);
    return rc::kNotExecuted;
  };
  if (m_pDevice) return refuse(L"the item already plays or records");
  if (!m_pStream || (access != CWaveStream::kRead && !record))
    return refuse(L"the item has no stream to play or record");
  CShellEnv* env = m_pShell ? m_pShell->GetEnvironment() : nullptr;
  if (!env) return refuse(L"the item has no shell");
  env->InitAudioDevices(0);
  auto* device = static_cast<CAudioDevice*>(env->AcquireAudioDevice(record));
  if (!device) return refuse(record ? L"no sound input device can be had" : L"no sound output device can be had");
  device->SetGain(gain);
  if (!device->OpenStream(static_cast<uint32_t>(flags & 0xFFFF) | SDeviceRequest::kFromWaveItem, this, begin, end,
                          map, bufferCount, bufferFrames, timer)) {
    // The result and the refusal text are fetched while the device is still ours. m_pDevice is not
    // yet set here, so a failed open leaves the item free for another try.
    const bool noMemory = device->GetResult() == CAudioDevice::kNoMemory;
    why = device->GetRefusal();
    env->ReleaseAudioDevice(device);
    return noMemory ? rc::kOutOfMemory : rc::kNotExecuted;
  }
  device->Hold();
  m_pDevice = device;
  m_nEndError = 0;
  return 0;
}

void CShellWave::StopDevice() {
  if (m_pDevice) m_pDevice->Stop();
}

// Returns false even for the end messages it handles. The end error and the losses must be read
// before ReleaseDevice clears the pointer.
bool CShellWave::OnMessage(CShell& shell, const platform::ThreadMessage& msg) {
  if (msg.message != shell_msg::kDeviceExit && msg.message != shell_msg::kDeviceStop) return false;
  if (m_pDevice) {
    m_nEndError = m_pDevice->GetEndError();
    // The end message counts the frames moved; a gap in them is named here.
    if (const platform::WaveLosses losses = m_pDevice->GetLosses(); losses.gaps > 0) {
      const SItemNode* node = shell.FindItemByValue(this);
      shell.LogLine(L"WAVE " + (node ? std::wstring(node->GetKey()) : std::wstring()) + L": the sound device " +
                    DeviceLossText(losses));
    }
  }
  ReleaseDevice();
  return false;
}
