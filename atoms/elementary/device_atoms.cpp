#include "atoms/elementary/elementary_atoms.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "audio/devices/audio_device.h"
#include "audio/formats/sample_format.h"
#include "audio/wave/shell_wave.h"
#include "shell/core/shell_env.h"
#include "spu/atom_registry.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

constexpr int kFormat = kPcm16;

// The selected device of one direction, held from start to stop, with the
// pair of channel buffers it fills or takes and the event it sets then.
class CDeviceLink {
 public:
  ~CDeviceLink() { Release(); }
  bool Acquire(CAtomOwner* owner, bool input) {
    m_pEnv = owner ? owner->GetEnvironment() : nullptr;
    if (!m_pEnv) return false;
    m_pEnv->InitAudioDevices(0);
    m_pDevice = static_cast<CAudioDevice*>(m_pEnv->AcquireAudioDevice(input));
    if (m_pDevice) m_pDevice->Hold();
    return m_pDevice != nullptr;
  }
  bool Open(double rate, int buffers, int frames) {
    m_channels.assign(2, std::vector<float>(static_cast<size_t>(frames)));
    m_pointers = {m_channels[0].data(), m_channels[1].data()};
    m_event.Set();
    return m_pDevice->OpenBuffered(kFormat, rate, 2, nullptr, buffers, frames);
  }
  // Hands the pair over; false when the device refuses it.
  bool Queue() {
    m_event.ResetEvent();
    return m_pDevice->QueueBuffer(m_pointers.data(), &m_event);
  }
  // Waits until the device has filled or taken the pair (or has ended).
  void Wait() { m_event.Wait(); }
  void Stop() {
    m_pDevice->Stop();
    m_event.Wait();
  }
  void Release() {
    if (!m_pDevice) return;
    m_pDevice->Unhold();
    m_pEnv->ReleaseAudioDevice(m_pDevice);
    m_pDevice = nullptr;
    m_channels.clear();
  }
  float* Channel(int c) { return m_channels[static_cast<size_t>(c)].data(); }

 private:
  CShellEnv* m_pEnv = nullptr;
  CAudioDevice* m_pDevice = nullptr;
  std::vector<std::vector<float>> m_channels;
  std::vector<float*> m_pointers;
  platform::Event m_event;
};

// What WAVEIN and WAVEOUT share: a run on the sound device of one direction,
// in NUM buffers of FPB cycles of one hop each, at the rate SR. A cycle waits
// for the device at the first hop of a buffer and hands the buffer over after
// the last.
class DeviceAtom : public KitAtom {
 public:
  // What the derived atom declares: its direction and its inputs SR, FPB and NUM.
  struct SDevice {
    bool m_bInput;
    InputId m_rate, m_framesPerBuffer, m_buffers;
  };
  static consteval SDevice DeviceOf(bool input, std::span<const SInputDecl> inputs) {
    return {input, InputOf(inputs, L"SR"), InputOf(inputs, L"FPB"), InputOf(inputs, L"NUM")};
  }

  explicit DeviceAtom(const SDevice& device) : m_device(device) {}

  // Opens the device for buffers of FPB hops; false, with the reason, when
  // the atom is not prepared, no device can be had or it refuses the buffers.
  bool Start() final {
    const wchar_t* direction = m_device.m_bInput ? L"input" : L"output";
    if (GetState() != kPrepared) return Fail(L"cannot start unprepared");
    if (!m_link.Acquire(GetOwner(), m_device.m_bInput))
      return Fail(L"no sound " + std::wstring(direction) + L" device can be had");
    if (!m_link.Open(m_dRate, m_nNum, m_nFpb * m_nHop)) {
      m_link.Release();
      return Refuse(L"the sound {} device refuses {} {} with {} {} buffers of {} x {} = {} frames", direction,
                    m_device.m_rate, m_dRate, m_device.m_buffers, m_nNum, m_device.m_framesPerBuffer, m_strHop,
                    m_nFpb * m_nHop);
    }
    if (!Prime()) return false;
    m_nCount = 0;
    SetState(kRunning);
    return true;
  }

 protected:
  // Reads SR, FPB and NUM.
  void SetupDevice() {
    m_dRate = Number(m_device.m_rate);
    m_nFpb = Integer(m_device.m_framesPerBuffer);
    m_nNum = Integer(m_device.m_buffers);
  }
  // The hop's length in samples, and how a refusal names it.
  void SetHop(int hop, std::wstring text) {
    m_nHop = hop;
    m_strHop = std::move(text);
  }
  // Readies the open device for the run; false, with the reason and the
  // device released, to refuse it.
  virtual bool Prime() { return true; }
  // The offset of this cycle's hop in the buffer, once the device is done with it.
  int BeginCycle() {
    if (m_nCount % m_nFpb == 0) m_link.Wait();
    return (m_nCount % m_nFpb) * m_nHop;
  }
  // Counts the cycle and hands a full buffer over; false when the device refuses it.
  bool EndCycle() {
    ++m_nCount;
    return m_nCount % m_nFpb != 0 || m_link.Queue() || Fail(L"the sound device stopped");
  }
  void EndRun() {
    m_link.Stop();
    SetState(kPrepared);
    m_link.Release();
  }

  CDeviceLink m_link;
  double m_dRate = 44100;
  int m_nFpb = 1, m_nNum = 4;
  int m_nCount = 0;

 private:
  const SDevice& m_device;
  int m_nHop = 0;
  std::wstring m_strHop;
};

// "WAVEIN": a sliding frame of L samples of both device channels, moved on
// by S samples a step, and optionally everything recorded into a WAVE item.
class WaveInAtom : public AtomOf<WaveInAtom, DeviceAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SR", EInputKind::kNumber, 44100.0, 1.0, L"the sampling rate asked of the sound input device, in Hz"},
      {L"L", EInputKind::kInteger, 1024.0, 16.0, 1 << 24, L"the frame length in samples"},
      {L"S", EInputKind::kInteger, 0.0, 0.0, L"the samples the frame moves on per cycle, 4 to L; 0: L"},
      {L"FPB", EInputKind::kInteger, 1.0, 1.0, L"the cycles (hops of S) per device buffer"},
      {L"NUM", EInputKind::kInteger, 4.0, 2.0, L"the number of device buffers"},
      SInputDecl{L"WI", EInputKind::kText, 0.0,
                 L"the name of a WAVE item (of one or two channels) that records what comes in; empty, a number, or "
                 L"a name of no WAVE item with a stream: none"}
          .ReadsUnreadableAs(kNotGiven)};
  static constexpr SOutputDecl kOutputs[] = {
      {L"X1", L"the frame of device channel 1, L samples"},
      {L"X2", L"the frame of device channel 2, L samples"},
      {L"N", L"the cycles delivered"},
      {L"L", L"the frames recorded into WI, when the run stopped"}};
  static constexpr SAtomDescription kDescription{
      L"WAVEIN", kInputs, kOutputs,
      L"A sliding frame of the sound input device's two channels, moved on by S a cycle."};
  static constexpr InputId kLength = InputOf(kInputs, L"L");
  static constexpr InputId kStep = InputOf(kInputs, L"S");
  static constexpr InputId kFramesPerBuffer = InputOf(kInputs, L"FPB");
  static constexpr InputId kBuffers = InputOf(kInputs, L"NUM");
  static constexpr InputId kRecording = InputOf(kInputs, L"WI");
  static constexpr OutputId kChannels[] = {OutputOf(kOutputs, L"X1"), OutputOf(kOutputs, L"X2")};
  static constexpr OutputId kCount = OutputOf(kOutputs, L"N");
  static constexpr OutputId kRecorded = OutputOf(kOutputs, L"L");
  static constexpr SDevice kDevice = DeviceOf(true, kInputs);

  WaveInAtom() : AtomOf(kDevice) {}
  ~WaveInAtom() override { Stop(); }

 protected:
  bool Setup() override {
    m_recording.Release();
    SetupDevice();
    m_nL = Integer(kLength);
    m_nS = Integer(kStep) ? Integer(kStep) : m_nL;
    SetHop(m_nS, std::wstring(Name(kStep)));
    if (m_nS < 4 || m_nS > m_nL) return Refuse(L"{} out of range 4 to {}", kStep, kLength);
    if (static_cast<double>(m_nFpb) * m_nS * m_nNum > 1 << 24)
      return Refuse(L"{} x {} x {} is above 16777216", kFramesPerBuffer, kStep, kBuffers);
    for (OutputId channel : kChannels) ShapeVector(channel, m_nL);
    ShapeScalar(kCount);
    ShapeScalar(kRecorded);
    m_nCap = 0;
    // What is no text names nothing (the kit has said so).
    if (!IsGiven(kRecording) || Value(kRecording)->GetType() != CShellData::TypeString) return true;
    // A name of no item with a usable stream records nothing.
    if (!m_recording.Take(*this, Value(kRecording))) {
      LogFallback(kRecording, std::wstring(Name(kRecording)) + L" names no WAVE item with a stream", L"no recording");
      return true;
    }
    CWaveStream& stream = m_recording.Stream();
    if (stream.GetLength() < m_nL || stream.GetChannels() > 2)
      return Refuse(L"the WAVE item is shorter than {} or has more than two channels", kLength);
    m_nCap = stream.GetLength() / m_nS + 1;
    return true;
  }

  // The ring for the whole recording, then the device starts filling. The
  // ring is left unset: only the hops recorded are written out, so its
  // memory is taken as the run reaches it, not all before the first cycle.
  bool Prime() override {
    const int channels = m_recording ? m_recording.Stream().GetChannels() : 0;
    try {
      if (channels > 0) m_ring = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(channels) * m_nCap * m_nS);
    } catch (const std::bad_alloc&) {
      GiveUpDevice();
      return Refuse(L"not enough memory to record into {}: {} channel(s) x {} hops of {} {} = {} samples", kRecording,
                    channels, m_nCap, kStep, m_nS, static_cast<double>(channels) * m_nCap * m_nS);
    }
    if (m_link.Queue()) return true;
    GiveUpDevice();
    return Refuse(L"the sound input device takes no buffer of {}", kBuffers);
  }

  bool Compute() override {
    const int hop = BeginCycle();
    for (int c = 0; c < 2; ++c) {
      double* frame = WriteVector(Out(kChannels[c]), m_nL).data();
      if (!frame) return Fail(L"the frame outputs cannot be written");
      std::memmove(frame, frame + m_nS, sizeof(double) * static_cast<size_t>(m_nL - m_nS));
      const float* fresh = m_link.Channel(c) + hop;
      for (int i = 0; i < m_nS; ++i) frame[m_nL - m_nS + i] = fresh[i];
    }
    if (m_ring) Record(hop);
    if (!EndCycle()) return false;
    WriteScalar(Out(kCount), m_nCount);
    return true;
  }

 public:
  bool Stop() override {
    if (GetState() == kRunning) {
      EndRun();
      WriteRecording();
    }
    return GetState() == kPrepared;
  }

 private:
  void GiveUpDevice() {
    m_link.Stop();
    m_link.Release();
    m_ring.reset();
  }

  void Record(int hop) {
    const int channels = m_recording.Stream().GetChannels();
    float* at = m_ring.get() + static_cast<size_t>(m_nCount % m_nCap) * m_nS * channels;
    const float* left = m_link.Channel(0) + hop;
    const float* right = m_link.Channel(1) + hop;
    for (int i = 0; i < m_nS; ++i) {
      if (channels == 1) {
        at[i] = left[i] + right[i];
      } else {
        at[2 * i] = left[i];
        at[2 * i + 1] = right[i];
      }
    }
  }

  // The ring into the item, oldest hop first, at most the stream's length.
  void WriteRecording() {
    if (!m_ring) return;
    CWaveStream* stream = &m_recording.Stream();
    const int channels = stream->GetChannels();
    int written = 0;
    if (m_nCount > 0) {
      const int hops = std::min(m_nCount, m_nCap);
      const int oldest = m_nCount <= m_nCap ? 0 : m_nCount % m_nCap;
      const int frames = static_cast<int>(std::min<int64_t>(int64_t{hops} * m_nS, stream->GetLength()));
      int rc = 0;
      if (auto cursor = stream->OpenCursor(CWaveStream::kWrite | kFloat, &rc, 0, 0, frames)) {
        // Straight from the ring: its oldest hop to its end, then its start.
        for (const auto& [first, end] : {std::pair{oldest, hops}, std::pair{0, oldest}}) {
          const int64_t piece = std::min<int64_t>(int64_t{end - first} * m_nS, frames - cursor->GetPosition());
          if (piece < 1) continue;
          cursor->SetBuffer(static_cast<int>(piece), m_ring.get() + static_cast<size_t>(first) * m_nS * channels);
          // A write that fails part of the way has written its frames so far.
          if (cursor->TransferBlock() < 0) break;
        }
        written = cursor->GetPosition();
      }
    }
    ShapeScalar(kRecorded, written);
    m_ring.reset();  // its memory goes too
  }

  ItemShare<CShellWave> m_recording;
  std::unique_ptr<float[]> m_ring;
  int m_nL = 1024, m_nS = 1024;
  int m_nCap = 0;
};

// "WAVEOUT": plays the vectors of X1 and X2 (n samples each step) on the
// two device channels; a channel without a vector plays silence.
class WaveOutAtom : public AtomOf<WaveOutAtom, DeviceAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SR", EInputKind::kNumber, 44100.0, 1.0, L"the sampling rate asked of the sound output device, in Hz"},
      {L"FPB", EInputKind::kInteger, 1.0, 1.0, L"the cycles per device buffer"},
      {L"NUM", EInputKind::kInteger, 4.0, 2.0, L"the number of device buffers"},
      // The two channels, one of them at least; a channel that is no vector plays silence.
      SInputDecl{L"X1", EInputKind::kVector, kByAtom,
                 L"the samples of channel 1 for this cycle; X1 or X2 must be a vector, both of one length"}
          .ReadsUnreadableAs(kNotGiven),
      SInputDecl{L"X2", EInputKind::kVector, kByAtom, L"the samples of channel 2 for this cycle; not a vector: silence"}
          .ReadsUnreadableAs(kNotGiven)};
  static constexpr SAtomDescription kDescription{
      L"WAVEOUT", kInputs, {},
      L"Plays the vectors of X1 and X2 on the sound output device's two channels."};
  static constexpr InputId kFramesPerBuffer = InputOf(kInputs, L"FPB");
  static constexpr InputId kBuffers = InputOf(kInputs, L"NUM");
  static constexpr InputId kChannels[] = {InputOf(kInputs, L"X1"), InputOf(kInputs, L"X2")};
  static constexpr SDevice kDevice = DeviceOf(false, kInputs);

  WaveOutAtom() : AtomOf(kDevice) {}
  ~WaveOutAtom() override { Stop(); }

 protected:
  bool Setup() override {
    SetupDevice();
    m_nN = 0;
    for (InputId channel : kChannels) {
      const CShellData* x = Value(channel);
      if (!x || x->GetType() != CShellData::TypeVector) continue;
      if (m_nN && x->GetRows() != m_nN) return Refuse(L"{} and {} differ in length", kChannels[0], kChannels[1]);
      m_nN = x->GetRows();
    }
    if (m_nN == 0) return Refuse(L"neither {} nor {} is a vector", kChannels[0], kChannels[1]);
    SetHop(m_nN, L"the length of " + std::wstring(Name(kChannels[0])));
    if (static_cast<double>(m_nFpb) * m_nN * m_nNum > 1 << 24)
      return Refuse(L"{} x {} x the length of {} is above 16777216", kFramesPerBuffer, kBuffers, kChannels[0]);
    return true;
  }

  bool Compute() override {
    const int hop = BeginCycle();
    for (int c = 0; c < 2; ++c) {
      const CShellData& x = In(kChannels[c]);
      float* out = m_link.Channel(c) + hop;
      const bool given = x.GetType() == CShellData::TypeVector && x.GetRows() == m_nN;
      const double* in = given ? x.GetColumnData(0) : nullptr;
      for (int i = 0; i < m_nN; ++i) out[i] = in ? static_cast<float>(in[i]) : 0.0f;
    }
    return EndCycle();
  }

 public:
  bool Stop() override {
    if (GetState() == kRunning) {
      if (const int hop = (m_nCount % m_nFpb) * m_nN) {
        for (int c = 0; c < 2; ++c)
          std::fill(m_link.Channel(c) + hop, m_link.Channel(c) + static_cast<size_t>(m_nFpb) * m_nN, 0.0f);
        m_link.Queue();
      }
      m_link.Wait();
      EndRun();
    }
    return GetState() == kPrepared;
  }

 private:
  int m_nN = 0;
};

}  // namespace

void RegisterDeviceAtoms() {
  RegisterAtom<WaveInAtom>();
  RegisterAtom<WaveOutAtom>();
}
