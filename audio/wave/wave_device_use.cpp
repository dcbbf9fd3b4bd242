#include "audio/devices/audio_device.h"
#include "audio/wave/shell_wave.h"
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

bool CShellWave::OpenDevice(int flags, int begin, int end, int bufferCount, int bufferFrames, CTimedPort* timer,
                            const CChannelMap* map, float gain) {
  const int access = flags & 0x3000;
  if (m_pDevice || !m_pStream || (access != CWaveStream::kRead && access != CWaveStream::kWrite)) return false;
  CShellEnv* env = m_pShell ? m_pShell->GetEnvironment() : nullptr;
  if (!env) return false;
  env->InitAudioDevices(0);
  auto* device = static_cast<CAudioDevice*>(env->AcquireAudioDevice(access == CWaveStream::kWrite));
  if (!device) return false;
  device->SetGain(gain);
  if (!device->OpenStream(static_cast<uint32_t>(flags & 0xFFFF) | SDeviceRequest::kFromWaveItem, this, begin, end,
                          map, bufferCount, bufferFrames, timer)) {
    env->ReleaseAudioDevice(device);
    return false;
  }
  device->Hold();
  m_pDevice = device;
  m_nEndError = 0;
  return true;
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
