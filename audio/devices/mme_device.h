#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/devices/audio_device.h"
#include "platform/wave/wave_device.h"

// What wave-out and wave-in devices share: the open checks, the device
// buffers, the channel routing and the driver's notifications, which reach
// the device thread as thread messages.
class CMMEDevice : public CAudioDevice {
 protected:
  struct SWaveBuffer {
    platform::WaveHeader header;
    std::vector<uint8_t> data;
    uint32_t frames = 0;  // with the driver or waiting for delivery; 0 free
  };

  CMMEDevice(int deviceId, platform::WaveDirection direction) : CAudioDevice(deviceId), m_direction(direction) {}

  bool OnThreadMessage() override;
  void DeferMessage() override;
  virtual void ServiceBuffer(platform::WaveHeader* header) = 0;
  virtual void Reset(bool aborted) = 0;

  // The common part of an open; an open result code.
  int OpenRequest(std::unique_ptr<SDeviceRequest> request);
  bool IsStreamRequest() const { return m_pRequest && (m_pRequest->mode & SDeviceRequest::kStream); }
  // Closes the driver; its close notification makes the device idle.
  void CloseDriver();
  SWaveBuffer* FindBuffer(const platform::WaveHeader* header);
  SWaveBuffer* FirstFree();
  bool AnyHeld() const;
  // Channel-map copies between the scratch (stream layout) and a device
  // buffer; device channels that nothing feeds are silent.
  void MapToDevice(const uint8_t* scratch, uint8_t* device, int frames);
  void MapFromDevice(uint8_t* scratch, const uint8_t* device, int frames);
  // Moves the queued atom buffer into the device buffer (output) or the
  // device buffer into it (input), through the scratch, then hands the
  // buffer back to the atom.
  void ExchangeAtomBuffer(uint8_t* device);
  int DeviceFrameBytes() const { return m_nDeviceChannels * m_nSampleBytes; }

  std::unique_ptr<platform::WaveDevice> m_pDriver;
  std::vector<SWaveBuffer> m_buffers;
  // Frames in the stream's layout, m_nChunkFrames of them: a buffer passes
  // through it a chunk at a time.
  std::vector<uint8_t> m_scratch;
  int m_nChunkFrames = 0;
  int m_nFormat = 0;

 private:
  // Conversions of a chunk of the queued atom buffer, from its frame
  // `first` on, into and out of the scratch.
  void AtomToScratch(int first, int frames);
  void ScratchToAtom(int first, int frames);
  // False with the driver's result code.
  bool OpenDriver(int& result);
  // Why a stream refused its cursor, or the driver its format.
  std::wstring CursorRefusal(int code) const;
  std::wstring DriverRefusal(int result) const;
  void OnDriverClosed();

  const platform::WaveDirection m_direction;
};
