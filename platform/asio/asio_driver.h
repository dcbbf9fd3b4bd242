#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Our ASIO-style driver interface. A driver moves audio in two half-buffers
// per channel and calls the host's buffer-switch callback from its own
// thread each time one half is due. Plug-in drivers are shared objects that
// export `zeq_create_asio_driver` (AsioCreateFunction).

// Results of the driver operations.
enum AsioResult : int { kAsioOk = 0, kAsioNotPresent = -1000, kAsioHardwareMalfunction = -999,
                        kAsioInvalidParameter = -998, kAsioInvalidMode = -997, kAsioNoClock = -995,
                        kAsioNoMemory = -994 };

// Sample types of a channel, big-endian (MSB) and little-endian (LSB):
// 16, 24 and 32-bit integers, 32 and 64-bit floats (full scale 1.0), and
// 32-bit containers holding 16, 18, 20 or 24-bit integers in their low bits.
enum AsioSampleType : int {
  kAsioInt16Msb = 0, kAsioInt24Msb = 1, kAsioInt32Msb = 2, kAsioFloat32Msb = 3, kAsioFloat64Msb = 4,
  kAsioInt32Msb16 = 8, kAsioInt32Msb18 = 9, kAsioInt32Msb20 = 10, kAsioInt32Msb24 = 11,
  kAsioInt16 = 16, kAsioInt24 = 17, kAsioInt32 = 18, kAsioFloat32 = 19, kAsioFloat64 = 20,
  kAsioInt32Lsb16 = 24, kAsioInt32Lsb18 = 25, kAsioInt32Lsb20 = 26, kAsioInt32Lsb24 = 27,
};

struct AsioChannelInfo {
  int channel = 0;
  bool isInput = false;
  bool isActive = false;
  int group = -1;
  int sampleType = 0;
  char name[32] = "None";
};

struct AsioBufferInfo {
  bool isInput = false;
  int channel = 0;
  void* buffers[2] = {nullptr, nullptr};
};

struct AsioCallbacks {
  void (*bufferSwitch)(long index, long directProcess) = nullptr;
  void (*sampleRateChanged)(double rate) = nullptr;
  long (*message)(long selector, long value) = nullptr;
};

class AsioDriver {
 public:
  virtual ~AsioDriver() = default;
  virtual bool Init(void* owner) = 0;
  virtual int Start() = 0;
  virtual int Stop() = 0;
  virtual int GetChannels(int* inputs, int* outputs) = 0;
  virtual int GetBufferSize(int* minimum, int* maximum, int* preferred, int* granularity) = 0;
  virtual int CanSampleRate(double rate) = 0;
  virtual int SetSampleRate(double rate) = 0;
  virtual int GetChannelInfo(AsioChannelInfo* info) = 0;
  virtual int CreateBuffers(AsioBufferInfo* infos, int count, int frames, const AsioCallbacks* callbacks) = 0;
  virtual int DisposeBuffers() = 0;
  virtual int OutputReady() = 0;
};

using AsioCreateFunction = AsioDriver* (*)();

// A driver the host can create: the built-in virtual driver first, then
// the plug-ins listed (one path a line, '#' starts a comment) in
// $XDG_CONFIG_HOME/zeq/asio-drivers (~/.config/zeq/asio-drivers).
struct AsioDriverEntry {
  std::wstring name;
  std::function<std::unique_ptr<AsioDriver>()> create;
};
std::vector<AsioDriverEntry> ListAsioDrivers();
// The built-in loop-back driver: two inputs and two outputs of 32-bit
// samples; what is written to output n comes back on input n one buffer
// later. A timer thread on absolute deadlines drives the buffer switches.
std::unique_ptr<AsioDriver> CreateVirtualAsioDriver();

}  // namespace platform
