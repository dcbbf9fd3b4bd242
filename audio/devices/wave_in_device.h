#pragma once

#include <deque>

#include "audio/devices/mme_device.h"

// Records into a WAVE item's stream or an atom's buffers from a wave-in
// device. Buffers are delivered in the order the driver returns them.
class CWaveInDevice final : public CMMEDevice {
 public:
  explicit CWaveInDevice(int deviceNumber) : CMMEDevice(deviceNumber, platform::WaveDirection::kIn) {}
  ~CWaveInDevice() override { EndThread(); }

 protected:
  int HandleOpen(std::unique_ptr<SDeviceRequest> request) override;
  void ServiceBuffer(platform::WaveHeader* header) override;
  void Reset(bool aborted) override;

 private:
  void Deliver();
  std::deque<SWaveBuffer*> m_returned;  // recorded, not yet delivered
};
