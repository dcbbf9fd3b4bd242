#include "audio/devices/audio_device.h"
#include "audio/wave/shell_wave.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_messages.h"

CShellWave::~CShellWave() {
  StopDevice();  // waits until the device lets go of the stream
  ReleaseDevice();
}

void CShellWave::ReleaseDevice() {
  if (!m_pDevice) return;
  m_pDevice->Unhold();
  if (CShellEnv* env = m_pShell ? m_pShell->GetEnvironment() : nullptr) env->ReleaseAudioDevice(m_pDevice);
  m_pDevice = nullptr;
}

int CShellWave::OpenDevice(int flags, int begin, int end, int bufferCount, int bufferFrames, CTimedPort* timer,
                           const CChannelMap* map, float gain, std::wstring& why) {
  const int access = flags & 0x3000;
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

bool CShellWave::OnMessage(CShell&, const platform::ThreadMessage& msg) {
  if (msg.message != shell_msg::kDeviceExit && msg.message != shell_msg::kDeviceStop) return false;
  if (m_pDevice) m_nEndError = m_pDevice->GetEndError();
  ReleaseDevice();
  return false;
}
