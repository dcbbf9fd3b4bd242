/*
 * Numbers the sound devices of one direction in a single index range and makes a started device
 * object for the selected one. The wave entries gathered by the constructor come first, and the
 * ASIO drivers follow, so an index of at least m_devices.size() means driver index - size in the
 * shared driver list. SelectDevice sets the index that CreateDevice uses and that GetDeviceName
 * falls back on.
 */
#include "audio/devices/audio_device_list.h"

#include <algorithm>
#include <cwchar>

#include "audio/devices/asio_device.h"
#include "audio/devices/wave_in_device.h"
#include "audio/devices/wave_out_device.h"
#include "platform/wave/wave_device.h"

namespace {

platform::WaveDirection DirectionOf(bool input) {
  return input ? platform::WaveDirection::kIn : platform::WaveDirection::kOut;
}

// The flag of each standard rate, 8000 Hz first.
constexpr int kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

int AsioCount() {
  CAsioDriverList* drivers = GetAsioDriverList();
  return drivers ? drivers->GetDriverCount() : 0;
}

}  // namespace

CAudioDeviceList::CAudioDeviceList(bool input, bool withAsio) : m_bInput(input) {
  if (!GetAsioDriverList()) CreateAsioDriverList(withAsio);
  m_devices.push_back({L"wave mapper", -1});
  const platform::WaveDirection direction = DirectionOf(input);
  const int count = platform::WaveDeviceCount(direction);
  for (int i = 0; i < count; ++i) {
    platform::WaveDeviceCaps caps;
    // The number is stored because it can't be derived from the position: a device whose
    // capabilities can't be read is left out. With device 1 of three unreadable, entries 0, 1 and
    // 2 hold the numbers -1, 0 and 2.
    if (platform::GetWaveDeviceCaps(direction, i, caps)) m_devices.push_back({caps.name, i});
  }
}

CAudioDeviceList::~CAudioDeviceList() { DeleteAsioDriverList(); }

int CAudioDeviceList::GetDeviceCount() const { return static_cast<int>(m_devices.size()) + AsioCount(); }

int CAudioDeviceList::ResolveDeviceIndex(int index) const {
  return index >= 0 && index < GetDeviceCount() ? index : m_nSelected;
}

int CAudioDeviceList::GetDeviceName(int index, std::wstring& name) const {
  index = ResolveDeviceIndex(index);
  const int m = static_cast<int>(m_devices.size());
  if (index < m) {
    name = m_devices[static_cast<size_t>(index)].name;
  } else if (CAsioDriverList::SDriver* driver = GetAsioDriverList()->FindDriver(index - m)) {
    name = driver->name;
  } else {
    wchar_t text[64];
    // The text shows the list index, not the driver's number: behind three wave entries, driver 1
    // appears as 4.
    std::swprintf(text, 64, L"!! unknown ASIO device %d !!", index);
    name = text;
  }
  return index;
}

bool CAudioDeviceList::GetDeviceCaps(int index, std::wstring& name, int* flags, int* channels, float* lowestRate,
                                     float* highestRate) const {
  // Unlike GetDeviceName, this refuses an invalid index and does not fall back to the selected
  // device.
  if (index < 0 || index >= GetDeviceCount()) return false;
  const int m = static_cast<int>(m_devices.size());
  if (index >= m) {
    CAsioDriverList::SDriver* driver = GetAsioDriverList()->FindDriver(index - m);
    GetDeviceName(index, name);
    if (flags) *flags = driver->caps;
    if (channels) *channels = m_bInput ? driver->inputs : driver->outputs;
    if (lowestRate) *lowestRate = static_cast<float>(driver->lowestRate);
    if (highestRate) *highestRate = static_cast<float>(driver->highestRate);
    return true;
  }
  const SEntry& entry = m_devices[static_cast<size_t>(index)];
  platform::WaveDeviceCaps caps;
  platform::GetWaveDeviceCaps(DirectionOf(m_bInput), entry.number, caps);
  name = entry.name;
  int f = kChannelsKnown | kWaveDevice;
  for (int format : caps.formats) {
    f |= format == 1 ? kPcm8 : format == 2 ? kPcm16 : format == 4 ? kPcm32 : format == 20 ? kFloat : 0;
  }
  float lowest = 0.0f;
  float highest = 0.0f;
  for (size_t i = 0; i < std::size(kRates); ++i) {
    if (std::find(caps.rates.begin(), caps.rates.end(), kRates[i]) == caps.rates.end()) continue;
    // The bit follows the position in kRates: 44100 is at 5 and sets 0x200000. As kRates ascends,
    // the first match is the lowest rate and the last the highest; without a match both stay 0 and
    // their flags unset.
    f |= (0x10000 << i) | kLowestKnown | kHighestKnown;
    if (lowest == 0.0f) lowest = static_cast<float>(kRates[i]);
    highest = static_cast<float>(kRates[i]);
  }
  if (flags) *flags = f;
  if (channels) *channels = std::max(caps.channels, 1);
  if (lowestRate) *lowestRate = lowest;
  if (highestRate) *highestRate = highest;
  return true;
}

bool CAudioDeviceList::SelectDevice(int index) {
  if (index < 0 || index >= GetDeviceCount()) return false;
  m_nSelected = index;
  return true;
}

std::unique_ptr<CAudioDevice> CAudioDeviceList::CreateDevice() const {
  std::unique_ptr<CAudioDevice> device;
  const int m = static_cast<int>(m_devices.size());
  // The 0 is a filler for ASIO, where the driver number is m_nSelected - m.
  const int number = m_nSelected < m ? m_devices[static_cast<size_t>(m_nSelected)].number : 0;
  if (m_nSelected >= m)
    device = std::make_unique<CAsioDevice>(m_bInput, m_nSelected - m);
  else if (m_bInput)
    device = std::make_unique<CWaveInDevice>(number);
  else
    device = std::make_unique<CWaveOutDevice>(number);
  // This waits until the thread is ready; if it throws, the unique_ptr deletes the device on the
  // way out.
  device->StartThread();
  return device;
}
