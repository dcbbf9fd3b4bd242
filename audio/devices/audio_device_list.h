#pragma once

#include <memory>
#include <string>
#include <vector>

class CAudioDevice;

// The devices a macro can choose for one direction: entry 0 the default
// device ("wave mapper"), then every wave device (entry 1 is always the
// virtual loop-back), then the ASIO drivers of the one driver list that
// both directions share.
class CAudioDeviceList {
 public:
  // Capability flags.
  enum : int {
    kChannelsKnown = 0x1, kLowestKnown = 0x2, kHighestKnown = 0x4, kWaveDevice = 0x10, kAsioDriver = 0x20,
    kPcm8 = 0x100, kPcm16 = 0x200, kPcm32 = 0x1000, kFloat = 0x2000,
  };

  // The first list made creates the ASIO driver list: probed with
  // `withAsio`, else empty.
  CAudioDeviceList(bool input, bool withAsio);
  ~CAudioDeviceList();
  CAudioDeviceList(const CAudioDeviceList&) = delete;
  CAudioDeviceList& operator=(const CAudioDeviceList&) = delete;

  int GetDeviceCount() const;
  // The index when valid, else the selected one.
  int ResolveDeviceIndex(int index) const;
  int GetDeviceName(int index, std::wstring& name) const;
  bool GetDeviceCaps(int index, std::wstring& name, int* flags, int* channels, float* lowestRate,
                     float* highestRate) const;
  bool SelectDevice(int index);
  // A started device object for the selected device, or none.
  std::unique_ptr<CAudioDevice> CreateDevice() const;

 private:
  struct SEntry {
    std::wstring name;
    int number;  // -1 the default device
  };
  const bool m_bInput;
  std::vector<SEntry> m_devices;
  int m_nSelected = 0;
};
