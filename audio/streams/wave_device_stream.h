#pragma once

#include <memory>
#include <vector>

#include "audio/streams/wave_stream.h"
#include "platform/sync/event.h"

class CAudioDevice;
class CShell;

// A live device as a stream: "ADC" reads what an input device records,
// "DAC" writes what an output device plays. Frames travel as FLOAT through
// one set of per-channel buffers that the stream and the device hand back
// and forth; the device exchanges them while the stream has users.
class CWaveDeviceStream final : public CWaveStream {
 public:
  // `flags`: kRead (ADC) or kWrite (DAC) and the device's sample format.
  // A length of 0 or less means no end.
  CWaveDeviceStream(CShell& shell, int channels, double rate, int length, int flags, int bufferCount,
                    int bufferFrames);
  ~CWaveDeviceStream() override;

  bool IsValid() override { return m_pDevice != nullptr; }
  int Transfer(int flags, int offset, int count, void* buffer) override;
  std::unique_ptr<CWaveStreamCursor> OpenCursor(int flags, int* rc, int bufferFrames, int begin, int end) override;
  void AddUser() override;
  void RemoveUser() override;

  int GetBufferCount() const { return m_nBufferCount; }
  int GetBufferFrames() const { return m_nBufferFrames; }

 private:
  bool Accepts(int flags) const;
  // Hands the buffer set to the device; false when it refuses.
  bool HandOver();
  void EndExchange();

  CShell& m_shell;
  CAudioDevice* m_pDevice = nullptr;  // held; the environment owns it
  const int m_nDeviceFlags;
  std::vector<std::vector<float>> m_buffers;  // one per channel while in use
  std::vector<float*> m_pointers;
  int m_nBufferFrames = 0;
  int m_nFill = 0;
  int m_nBufferCount = 0;
  platform::Event m_bufferEvent;
};
