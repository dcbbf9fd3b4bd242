#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/asio/asio_driver.h"

// One block of an ASIO device's ring: interleaved frames of the stream's
// channels in the request's sample width; `filled` 0 means free.
struct SAsioBlock {
  std::vector<uint8_t> data;
  int frames = 0;
  int channels = 0;
  int sampleBytes = 0;
  int filled = 0;
};

// The usable ASIO drivers (probed at start), the one open driver and its
// half-buffers.
class CAsioDriverList {
 public:
  enum DriverState { kClosed, kOpen, kPrepared, kRunning };
  struct SDriver {
    int number = 0;
    std::wstring name;
    std::function<std::unique_ptr<platform::AsioDriver>()> create;
    DriverState state = kClosed;
    int inputs = 0, outputs = 0;
    double lowestRate = 0, highestRate = 0;
    int bufferMin = 0, bufferMax = 0, bufferSize = 0, bufferPreferred = 0, bufferGranularity = 0;
    int caps = 0;
    std::vector<platform::AsioBufferInfo> bufferInfos;  // inputs first
    std::vector<platform::AsioChannelInfo> channelInfos;
    bool outputReadySupported = false;
    void (*relay)(long half) = nullptr;
  };

  // With `probe`, every listed driver is created and probed; without, the
  // list stays empty.
  explicit CAsioDriverList(bool probe);
  ~CAsioDriverList();

  int GetDriverCount() const { return static_cast<int>(m_drivers.size()); }
  // The record of that number, the current one for -1; null when absent.
  SDriver* FindDriver(int number);
  bool OpenDriver(int number);
  bool PrepareDriver(double rate, int* frames, void (*relay)(long half));
  bool StartDriver();
  void StopDriver();
  void CloseDriver();
  // The sample type of a channel of the current driver (inputs first), -1
  // for none; its bytes, 0 for a type the host cannot convert.
  int GetSampleType(int channel) const;
  int GetSampleBytes(int channel) const;
  // Frames converted between a block channel and a driver half-buffer; -1
  // for an invalid call, 0 when the block is larger than the driver buffer.
  int WriteOutput(int half, int outChannel, const SAsioBlock* block, int blockChannel);
  int ReadInput(int half, int inChannel, SAsioBlock* block, int blockChannel);

  // The buffer size a driver gives for the asked one.
  static int ChooseBufferSize(int asked, int minimum, int maximum, int preferred, int granularity);
  // The host's answer to a driver's message.
  static long Message(long selector, long value);

 private:
  std::vector<SDriver> m_drivers;
  SDriver* m_pCurrent = nullptr;
  std::unique_ptr<platform::AsioDriver> m_pDriver;
};

// The one driver list of the program (none before the first device list).
CAsioDriverList* GetAsioDriverList();
void CreateAsioDriverList(bool probe);
void DeleteAsioDriverList();
