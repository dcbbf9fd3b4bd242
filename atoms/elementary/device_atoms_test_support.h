#pragma once

#include "audio/devices/audio_device_hooks.h"
#include "shell/core/shell_env.h"
#include "spu/atom_test_harness.h"

constexpr int kLoopbackIndex = 1;  // entry 1 of both device lists

// An environment whose selected devices are the virtual loop-back pair
// (or another entry of both lists).
struct LoopbackEnvironment {
  explicit LoopbackEnvironment(int index = kLoopbackIndex) : env(0, nullptr, &hooks) {
    env.InitAudioDevices(0);
    for (bool input : {false, true})
      static_cast<CAudioDeviceList*>(env.GetDeviceNameList(input))->SelectDevice(index);
  }
  CAudioDeviceHooks<CShellEnvHooks> hooks;
  CShellEnv env;
};

// A device atom in the harness, its devices those of the environment.
class DeviceHarness : public CAtomHarness {
 public:
  DeviceHarness(const wchar_t* keyword, CShellEnv& env) : CAtomHarness(keyword), m_env(env) {}
  CShellEnv* GetEnvironment() const override { return &m_env; }

 private:
  CShellEnv& m_env;
};
