#pragma once

#include <vector>

#include "audio/devices/mme_device.h"

// Records into a WAVE item's stream or an atom's buffers from a wave-in
// device. Buffers are delivered in the order the driver returns them; a
// stopped stream request still takes what the driver recorded before the
// stop, the buffer in progress with the frames it holds, and ends after.
class CWaveInDevice final : public CMMEDevice {
 public:
  explicit CWaveInDevice(int deviceNumber) : CMMEDevice(deviceNumber, platform::WaveDirection::kIn) {}
  ~CWaveInDevice() override { EndThread(); }

 protected:
  int HandleOpen(std::unique_ptr<SDeviceRequest> request) override;
  void ServiceBuffer(platform::WaveHeader* header) override;
  // Stops the driver; the buffers come back and a stream takes their frames.
  void Reset(bool aborted) override;
  void AbandonRequest() override;

 private:
  bool Deliver();
  // Ends the request at once: what the driver still hands back is dropped.
  void Halt(bool aborted);
  void Finish(bool aborted);

  // Recorded, not yet delivered, oldest first; room for every buffer is
  // taken at the open, so that a buffer coming back needs no memory.
  std::vector<SWaveBuffer*> m_returned;
  bool m_bFinished = false;  // the request ended; buffers that come back go
  bool m_bAborted = false;   // how a stop ends the request
};
