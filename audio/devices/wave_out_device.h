#pragma once

#include "audio/devices/mme_device.h"

// Plays a WAVE item's stream or an atom's buffers on a wave-out device.
class CWaveOutDevice final : public CMMEDevice {
 public:
  explicit CWaveOutDevice(int deviceNumber) : CMMEDevice(deviceNumber, platform::WaveDirection::kOut) {}
  ~CWaveOutDevice() override { EndThread(); }

 protected:
  int HandleOpen(std::unique_ptr<SDeviceRequest> request) override;
  void ServiceBuffer(platform::WaveHeader* header) override;
  void Reset(bool aborted) override;
  void AbandonRequest() override;

 private:
  int ReadStream(uint8_t* device);
};
