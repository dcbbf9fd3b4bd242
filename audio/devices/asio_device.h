#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "audio/devices/asio_driver_list.h"
#include "audio/devices/audio_device.h"

// Plays or records a WAVE item's stream through an ASIO driver. The
// driver's buffer switch (on the driver's thread) exchanges its half-buffers
// with a ring of blocks and wakes the device thread, which moves blocks
// between the ring and the stream. One ASIO device is active at a time.
class CAsioDevice final : public CAudioDevice {
 public:
  CAsioDevice(bool input, int driverNumber) : CAudioDevice(driverNumber), m_bInput(input) {}
  ~CAsioDevice() override { EndThread(); }

  // The buffer switch, on the driver's thread.
  void OnBufferSwitch(long half);

 protected:
  bool OnThreadMessage() override;
  void DeferMessage() override;
  int HandleOpen(std::unique_ptr<SDeviceRequest> request) override;
  void AbandonRequest() override { Close(true); }

 private:
  bool StartDriver();
  void StopDriver();
  void Close(bool aborted);
  void ServiceBuffer();
  // Reads the next stream block into a free ring block; false when the
  // stream has no more frames.
  bool FillBlock(SAsioBlock& block);
  SAsioBlock& At(int64_t counter) { return m_ring[static_cast<size_t>(counter % static_cast<int64_t>(m_ring.size()))]; }

  const bool m_bInput;
  std::mutex m_ringLock;
  std::vector<SAsioBlock> m_ring;
  int64_t m_nDriverSide = 0;
  int64_t m_nThreadSide = 0;
  std::atomic<int32_t> m_nPlayed{0};  // frames the driver took (output)
  bool m_bStreamEnded = false;
};
