// TESTARRAY: fills a multichannel WAVE item with what a planar microphone
// array (NX x NY microphones at DX, DY, channel i + NX j) records of a
// point source of frequency FREQ at (-X0, -Y0, Z0): per microphone a
// cosine delayed by the travel time and scaled by the inverse distance.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/array_atom_support.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// Frames computed and written at a time, which bounds the buffer whatever the item's length.
constexpr int kTestArrayBlockFrames = 4096;

// Setup takes and opens the item and sizes the distances; each Compute then reads the geometry
// anew, works out one distance per channel and rewrites the whole item. The source can thus move
// or change frequency between cycles, while NX and NY hold from Setup on.
class TestArrayAtom : public AtomOf<TestArrayAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SIGNAL", EInputKind::kWave, L"the name of the WAVE item written, of NX x NY channels (channel i + NX j)"},
      {L"NX", EInputKind::kInteger, kRequired, 1.0, L"the microphones along x"},
      {L"NY", EInputKind::kInteger, kRequired, 1.0, L"the microphones along y"},
      // Read by every cycle, which needs them.
      {L"DX", EInputKind::kNumber, kByAtom, L"the spacing of the microphones along x in m"},
      {L"DY", EInputKind::kNumber, kByAtom, L"the spacing of the microphones along y in m"},
      {L"FREQ", EInputKind::kNumber, kByAtom, L"the frequency of the source in Hz"},
      {L"X0", EInputKind::kNumber, kByAtom, L"the source lies at -X0 along x from the array's centre, in m"},
      {L"Y0", EInputKind::kNumber, kByAtom, L"the source lies at -Y0 along y from the array's centre, in m"},
      {L"Z0", EInputKind::kNumber, kByAtom, L"the distance of the source from the array's plane in m"},
      {L"C", EInputKind::kNumber, kByAtom, L"the speed of sound in m/s (e.g. 343)"},
      {L"TYP", EInputKind::kNumber, L"read, without effect; it must be given (e.g. 0)"}};
  static constexpr SAtomDescription kDescription{
      L"TESTARRAY", kInputs, {}, L"Fills a WAVE item with what a planar microphone array records of a point source."};
  static constexpr InputId kSignal = InputOf(kInputs, L"SIGNAL");
  static constexpr InputId kNx = InputOf(kInputs, L"NX");
  static constexpr InputId kNy = InputOf(kInputs, L"NY");
  static constexpr InputId kDx = InputOf(kInputs, L"DX");
  static constexpr InputId kDy = InputOf(kInputs, L"DY");
  static constexpr InputId kFreq = InputOf(kInputs, L"FREQ");
  static constexpr InputId kX0 = InputOf(kInputs, L"X0");
  static constexpr InputId kY0 = InputOf(kInputs, L"Y0");
  static constexpr InputId kZ0 = InputOf(kInputs, L"Z0");
  static constexpr InputId kC = InputOf(kInputs, L"C");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  CArrayRecording m_recording{{kSignal, kNx, kNy}};
  // One per channel in channel order, filled by each cycle before the samples that use them.
  std::vector<double> m_distances;
  double m_rate = 0.0;
  int32_t m_nx = 1, m_ny = 1;
};

bool TestArrayAtom::Setup() {
  if (IsTrial()) return true;
  m_nx = Integer(kNx);
  m_ny = Integer(kNy);
  // Take comes first: the rate, the buffer and the channel count below are those of the item it
  // took.
  if (!m_recording.Take(*this, Value(kSignal), m_nx, m_ny, true)) return false;
  m_rate = m_recording.Rate();
  if (!m_recording.Open(*this, kTestArrayBlockFrames)) return false;
  m_distances.assign(static_cast<size_t>(m_recording.Channels()), 0.0);
  return true;
}

bool TestArrayAtom::Compute() {
  double dx = 0.0, dy = 0.0, frequency = 0.0, x0 = 0.0, y0 = 0.0, z0 = 0.0, c = 0.0;
  if (!ReadStepNumbers(*this, {{In(kDx), dx},
                               {In(kDy), dy},
                               {In(kFreq), frequency},
                               {In(kX0), x0},
                               {In(kY0), y0},
                               {In(kZ0), z0},
                               {In(kC), c}}))
    return false;
  // All distances are worked out and checked before a sample is written, so a source on a
  // microphone leaves the item as it was.
  for (int32_t j = 0; j < m_ny; ++j)
    for (int32_t i = 0; i < m_nx; ++i) {
      // Indices are centred on the array, then shifted by x0 since the source is at -X0. With NX 4
      // and DX 0.1 the offsets are -0.15, -0.05, 0.05 and 0.15 before the shift.
      const double x = (i - 0.5 * (m_nx - 1)) * dx + x0, y = (j - 0.5 * (m_ny - 1)) * dy + y0;
      const int32_t nChannel = i + m_nx * j;
      // A NaN coordinate makes the distance NaN, which fails the test below just as 0 does.
      m_distances[static_cast<size_t>(nChannel)] = std::sqrt(x * x + y * y + z0 * z0);
      // The level falls with 1/r: at the source itself it has no value.
      if (!(m_distances[static_cast<size_t>(nChannel)] > 0.0))
        return Fail(L"the source sits on the microphone of channel " + std::to_wstring(nChannel));
    }
  CWaveFrames& recording = m_recording.Frames();
  const int64_t length = recording.Length();
  const auto channels = static_cast<size_t>(recording.Channels());
  const double omega = 2.0 * std::numbers::pi * frequency;
  // 10000 frames go as 4096, 4096 and 1808; an empty item writes nothing and succeeds.
  for (int64_t begin = 0; begin < length; begin += kTestArrayBlockFrames) {
    const int frames = static_cast<int>(std::min<int64_t>(length - begin, kTestArrayBlockFrames));
    const std::span<float> block = recording.Block();
    for (size_t m = 0; m < channels; ++m) {
      const double r = m_distances[m];
      // Samples are interleaved by frame. Time comes from begin + f, the frame's place in the
      // item, so the phase runs on across blocks. With r 3.43 and c 343 the cosine lags 0.01 s and
      // its level is 1 / 3.43, about 0.29.
      for (int f = 0; f < frames; ++f)
        block[static_cast<size_t>(f) * channels + m] =
            static_cast<float>(std::cos(omega * (static_cast<double>(begin + f) / m_rate - r / c)) / r);
    }
    // A short write ends the cycle; blocks written before it stay.
    if (recording.Write(begin, frames) < frames) return Fail(L"signal read failed");
  }
  return true;
}

}  // namespace

void RegisterTestArrayAtom() { RegisterAtom<TestArrayAtom>(); }
