/*
 * Keeps the records of the drivers that passed a probe and takes one of them at a time through the
 * states closed, open, prepared and running. OpenDriver, PrepareDriver and StartDriver each
 * require the state before them, while StopDriver and CloseDriver undo whatever was reached. While
 * a driver runs, its callback enters BufferSwitch, which finds the current record through the
 * program's list and calls its relay; the relay's owner then moves samples with ReadInput and
 * WriteOutput. Records are added only in the constructor, so m_pCurrent can point into m_drivers.
 */
#include "audio/devices/asio_driver_list.h"

#include <algorithm>
#include <cstring>

#include "audio/devices/asio_sample_conversion.h"

namespace {

// Ascending order matters: Probe takes the first accepted rate as the lowest and the last as the
// highest, and the index selects the rate's bit in caps.
constexpr int kStandardRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
constexpr int kBaseCaps = 0x3227;

std::unique_ptr<CAsioDriverList>& TheList() {
  static std::unique_ptr<CAsioDriverList> list;
  return list;
}

void BufferSwitch(long half, long directProcess) {
  CAsioDriverList* list = GetAsioDriverList();
  CAsioDriverList::SDriver* current = list ? list->FindDriver(-1) : nullptr;
  // Relays only when directProcess is nonzero; a null relay is allowed and ignores the switch.
  if (directProcess && current && current->relay) current->relay(half);
}

void SampleRateChanged(double) {}

const platform::AsioCallbacks kCallbacks{BufferSwitch, SampleRateChanged, CAsioDriverList::Message};

// Probes a driver; false drops it.
bool Probe(CAsioDriverList::SDriver& d) {
  std::unique_ptr<platform::AsioDriver> driver = d.create();
  if (!driver || !driver->Init(nullptr)) return false;
  if (driver->GetChannels(&d.inputs, &d.outputs) != platform::kAsioOk || (d.inputs < 1 && d.outputs < 1)) return false;
  driver->GetBufferSize(&d.bufferMin, &d.bufferMax, &d.bufferPreferred, &d.bufferGranularity);
  d.outputReadySupported = driver->OutputReady() == platform::kAsioOk;
  int rateFlags = 0;
  for (size_t i = 0; i < std::size(kStandardRates); ++i) {
    if (driver->CanSampleRate(kStandardRates[i]) != platform::kAsioOk) continue;
    // Index 5, 44100, sets 0x200000 and index 6, 48000, sets 0x400000.
    rateFlags |= 0x10000 << i;
    if (d.lowestRate == 0) d.lowestRate = kStandardRates[i];
    d.highestRate = kStandardRates[i];
  }
  if (!rateFlags) return false;
  d.caps = rateFlags | kBaseCaps;
  // Channel numbers restart at 0 for the outputs, but the vectors run on: with 2 inputs, output 1
  // is at index 3. WriteOutput relies on this order.
  for (int i = 0; i < d.inputs + d.outputs; ++i) {
    const bool input = i < d.inputs;
    const int channel = input ? i : i - d.inputs;
    platform::AsioBufferInfo buffer;
    buffer.isInput = input;
    buffer.channel = channel;
    d.bufferInfos.push_back(buffer);
    platform::AsioChannelInfo info;
    info.isInput = input;
    info.channel = channel;
    d.channelInfos.push_back(info);
  }
  return true;
}

}  // namespace

CAsioDriverList* GetAsioDriverList() { return TheList().get(); }
void CreateAsioDriverList(bool probe) { TheList() = std::make_unique<CAsioDriverList>(probe); }
void DeleteAsioDriverList() { TheList().reset(); }

CAsioDriverList::CAsioDriverList(bool probe) {
  if (!probe) return;
  for (platform::AsioDriverEntry& entry : platform::ListAsioDrivers()) {
    SDriver d;
    d.name = std::move(entry.name);
    d.create = std::move(entry.create);
    if (!Probe(d)) continue;
    // Numbered after the probe, so dropped drivers leave no gaps and a record's number is its
    // index.
    d.number = GetDriverCount();
    m_drivers.push_back(std::move(d));
  }
}

CAsioDriverList::~CAsioDriverList() { CloseDriver(); }

CAsioDriverList::SDriver* CAsioDriverList::FindDriver(int number) {
  if (number == -1) return m_pCurrent;
  return number >= 0 && number < GetDriverCount() ? &m_drivers[static_cast<size_t>(number)] : nullptr;
}

bool CAsioDriverList::OpenDriver(int number) {
  // FindDriver takes -1 as the current driver, so negative numbers are turned away here.
  SDriver* d = number >= 0 ? FindDriver(number) : nullptr;
  if (m_pCurrent || !d) return false;
  m_pDriver = d->create();
  if (!m_pDriver || !m_pDriver->Init(nullptr)) {
    m_pDriver.reset();
    return false;
  }
  d->state = kOpen;
  m_pCurrent = d;
  return true;
}

// Rounds down to a size the driver allows. With limits 64 to 2048, asking 1000 at granularity 32
// gives 64 + 936 / 32 * 32 = 992. Without a positive granularity the minimum is doubled while it
// fits: 64, 128, 256, 512, as 1024 exceeds 1000. Below 1 means no wish and gives the preferred
// size.
int CAsioDriverList::ChooseBufferSize(int asked, int minimum, int maximum, int preferred, int granularity) {
  if (asked < 1) return preferred;
  if (asked <= minimum) return minimum;
  if (asked >= maximum) return maximum;
  if (granularity > 0) return minimum + (asked - minimum) / granularity * granularity;
  int size = minimum;
  while (size * 2 <= asked && size * 2 <= maximum) size *= 2;
  return size;
}

// Takes the asked size in *frames and returns the chosen one there. A refused rate leaves *frames
// unchanged and the driver open, so the call can be repeated with another rate.
bool CAsioDriverList::PrepareDriver(double rate, int* frames, void (*relay)(long half)) {
  SDriver* d = m_pCurrent;
  if (!d || d->state != kOpen) return false;
  if (m_pDriver->CanSampleRate(rate) != platform::kAsioOk || m_pDriver->SetSampleRate(rate) != platform::kAsioOk)
    return false;
  const int size = ChooseBufferSize(*frames, d->bufferMin, d->bufferMax, d->bufferPreferred, d->bufferGranularity);
  *frames = size;
  for (platform::AsioBufferInfo& b : d->bufferInfos) b.buffers[0] = b.buffers[1] = nullptr;
  if (m_pDriver->CreateBuffers(d->bufferInfos.data(), static_cast<int>(d->bufferInfos.size()), size, &kCallbacks) !=
      platform::kAsioOk)
    return false;
  for (platform::AsioChannelInfo& info : d->channelInfos) {
    info.group = -1;
    info.sampleType = 0;
    std::strcpy(info.name, "None");
    if (m_pDriver->GetChannelInfo(&info) != platform::kAsioOk) {
      // The state is still kOpen, for which StopDriver disposes of nothing, so the buffers have to
      // be released here.
      m_pDriver->DisposeBuffers();
      return false;
    }
  }
  d->relay = relay;
  d->state = kPrepared;
  d->bufferSize = size;
  return true;
}

bool CAsioDriverList::StartDriver() {
  if (!m_pCurrent || m_pCurrent->state != kPrepared) return false;
  // Set before Start because a buffer switch may come during that call, and ReadInput refuses any
  // state but kRunning.
  m_pCurrent->state = kRunning;
  if (m_pDriver->Start() == platform::kAsioOk) return true;
  m_pCurrent->state = kPrepared;
  return false;
}

// Steps down one state at a time, so a driver that was prepared but never started only has its
// buffers released. The driver stays open and can be prepared again.
void CAsioDriverList::StopDriver() {
  if (!m_pCurrent) return;
  if (m_pCurrent->state == kRunning) {
    m_pDriver->Stop();
    m_pCurrent->state = kPrepared;
  }
  if (m_pCurrent->state == kPrepared) {
    m_pDriver->DisposeBuffers();
    m_pCurrent->state = kOpen;
    m_pCurrent->relay = nullptr;
  }
}

// Stops the driver before destroying it. Without a current driver it does nothing, so the
// destructor can call it at any time.
void CAsioDriverList::CloseDriver() {
  if (!m_pCurrent) return;
  StopDriver();
  m_pDriver.reset();
  m_pCurrent->state = kClosed;
  m_pCurrent = nullptr;
}

int CAsioDriverList::GetSampleType(int channel) const {
  if (!m_pCurrent || channel < 0 || channel >= static_cast<int>(m_pCurrent->channelInfos.size())) return -1;
  return m_pCurrent->channelInfos[static_cast<size_t>(channel)].sampleType;
}

int CAsioDriverList::GetSampleBytes(int channel) const { return AsioSampleBytes(GetSampleType(channel)); }

// Fills one channel's half-buffer completely. With bufferSize 992, 200 filled frames and 2-byte
// samples, 400 bytes are converted and the other 1584 zeroed, so no old sound is left after a
// short block. A null block gives silence; half must be 0 or 1.
int CAsioDriverList::WriteOutput(int half, int outChannel, const SAsioBlock* block, int blockChannel) {
  SDriver* d = m_pCurrent;
  if (!d || d->state < kPrepared || outChannel < 0 || outChannel >= d->outputs || (half & ~1)) return -1;
  const int index = d->inputs + outChannel;
  const int bytes = GetSampleBytes(index);
  if (!bytes) return -1;
  auto* out = static_cast<uint8_t*>(d->bufferInfos[static_cast<size_t>(index)].buffers[half]);
  const size_t total = static_cast<size_t>(d->bufferSize) * bytes;
  if (!block) {
    std::memset(out, 0, total);
    return 0;
  }
  if (block->filled > d->bufferSize) return 0;
  ConvertToAsio(GetSampleType(index), block->filled,
                block->data.data() + static_cast<size_t>(blockChannel) * block->sampleBytes, block->sampleBytes,
                block->channels, out);
  std::memset(out + static_cast<size_t>(block->filled) * bytes, 0, total - static_cast<size_t>(block->filled) * bytes);
  return block->filled;
}

// Converts block->frames frames and leaves filled alone, because the caller makes one call per
// channel and marks the block full after the last.
int CAsioDriverList::ReadInput(int half, int inChannel, SAsioBlock* block, int blockChannel) {
  SDriver* d = m_pCurrent;
  if (!d || d->state != kRunning || inChannel < 0 || inChannel >= d->inputs || (half & ~1)) return -1;
  if (!GetSampleBytes(inChannel)) return -1;
  if (!block || block->frames > d->bufferSize) return 0;
  ConvertFromAsio(GetSampleType(inChannel), block->frames,
                  static_cast<const uint8_t*>(d->bufferInfos[static_cast<size_t>(inChannel)].buffers[half]),
                  block->data.data() + static_cast<size_t>(blockChannel) * block->sampleBytes, block->sampleBytes,
                  block->channels);
  return block->frames;
}

// The second argument is ignored, and a selector without a case gets 0.
long CAsioDriverList::Message(long selector, long) {
  switch (selector) {
    case 1: case 3: case 5: case 6: case 7: return 1;
    case 2: return 2;
    default: return 0;
  }
}
