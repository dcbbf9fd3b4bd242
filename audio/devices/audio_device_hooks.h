#pragma once

#include "audio/devices/audio_device.h"
#include "audio/devices/audio_device_list.h"
#include "shell/core/shell_env_hooks.h"

// Adds the sound devices and their lists to an environment hooks class
// (the environment holds them as opaque pointers).
template <class Base>
class CAudioDeviceHooks : public Base {
 public:
  void* CreateDeviceNameList(bool input, int flag) override { return new CAudioDeviceList(input, flag != 0); }
  void DeleteDeviceNameList(void* list) override { delete static_cast<CAudioDeviceList*>(list); }
  void* CreateDevice(void* list) override {
    return list ? static_cast<CAudioDeviceList*>(list)->CreateDevice().release() : nullptr;
  }
  bool IsDeviceInUse(void* device) override { return static_cast<CAudioDevice*>(device)->IsInUse(); }
  void StopDevice(void* device) override { static_cast<CAudioDevice*>(device)->Stop(); }
  void DeleteDevice(void* device) override { delete static_cast<CAudioDevice*>(device); }
};
