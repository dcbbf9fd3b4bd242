// LINEARRAY: turns the recording of NA freely placed microphones (channels
// NOFF .. NOFF + NA - 1 of SIGIN, at XA, YA, ZA) into the signals at NO
// freely placed points (XO, YO, ZO; the channels of SIGOUT) by
// delay-and-sum focusing at the speed of sound C. Every cycle rewrites
// SIGOUT whole.

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/array/delay_sum.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

namespace {

// Frames focused and written at a time; m_point holds exactly this many values.
constexpr int kBlockFrames = 4096;

// Setup checks the inputs against both items, copies the geometry and reserves memory. Compute
// then loads the microphone channels whole and writes the points block by block. The recording is
// held whole because an output sample draws on later input samples: with C equal to the rate, a
// microphone 3 m away contributes sample n + 3 to output n.
class LineArrayAtom : public AtomOf<LineArrayAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SIGIN", EInputKind::kWave, L"name of the WAVE item of the microphones' recording"},
      {L"SIGOUT", EInputKind::kWave,
       L"name of the WAVE item of NO channels, as long as SIGIN and at its rate, rewritten whole each cycle"},
      {L"NOFF", EInputKind::kInteger, kRequired, 0.0, L"channel of SIGIN of the first microphone"},
      {L"NA", EInputKind::kInteger, kRequired, 1.0, L"number of microphones, channels NOFF to NOFF + NA - 1"},
      {L"XA", EInputKind::kNumeric, L"x of each microphone in m, NA values"},
      {L"YA", EInputKind::kNumeric, L"y of each microphone in m, NA values"},
      {L"ZA", EInputKind::kNumeric, L"z of each microphone in m, NA values"},
      {L"NO", EInputKind::kInteger, kRequired, 1.0, L"number of output points, the channels of SIGOUT"},
      {L"XO", EInputKind::kNumeric, L"x of each output point in m, NO values"},
      {L"YO", EInputKind::kNumeric, L"y of each output point in m, NO values"},
      {L"ZO", EInputKind::kNumeric, L"z of each output point in m, NO values; no point may lie on a microphone"},
      {L"C", EInputKind::kNumber, L"speed of sound in m/s"}};
  static constexpr SAtomDescription kDescription{
      L"LINEARRAY", kInputs, {},
      L"delay-and-sum focusing of freely placed microphones onto freely placed points, a WAVE item in, one out"};
  // The ids are looked up by name, so each string here must match its row in kInputs.
  static constexpr InputId kSigIn = InputOf(kInputs, L"SIGIN");
  static constexpr InputId kSigOut = InputOf(kInputs, L"SIGOUT");
  static constexpr InputId kNoff = InputOf(kInputs, L"NOFF");
  static constexpr InputId kNa = InputOf(kInputs, L"NA");
  static constexpr InputId kXa = InputOf(kInputs, L"XA");
  static constexpr InputId kYa = InputOf(kInputs, L"YA");
  static constexpr InputId kZa = InputOf(kInputs, L"ZA");
  static constexpr InputId kNo = InputOf(kInputs, L"NO");
  static constexpr InputId kXo = InputOf(kInputs, L"XO");
  static constexpr InputId kYo = InputOf(kInputs, L"YO");
  static constexpr InputId kZo = InputOf(kInputs, L"ZO");
  static constexpr InputId kC = InputOf(kInputs, L"C");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // The positions an input gives, exactly n of them; false otherwise.
  bool ReadPositions(InputId id, int32_t n, std::vector<double>& positions);

  // Declared before the frame cursors opened on them, so the cursors are destroyed first.
  ItemShare<CShellWave> m_in, m_out;
  CWaveFrames m_input, m_output;
  CDelaySum m_focus;
  // False from Setup until the first Compute has built m_focus.
  bool m_bFocusMade = false;
  std::vector<double> m_xa, m_ya, m_za, m_xo, m_yo, m_zo;
  CChannelColumns m_channels;   // NA whole channels
  std::vector<double> m_point;  // one block of one point
  double m_rate = 0.0, m_c = 0.0;
  int32_t m_nOffset = 0, m_nMicrophones = 1, m_nPoints = 1;
};

// The count must match exactly, since a longer vector is refused just like a short one. On a
// mismatch the target keeps its old contents.
bool LineArrayAtom::ReadPositions(InputId id, int32_t n, std::vector<double>& positions) {
  const std::span<const double> values = ElementsOf(*Value(id));
  if (values.size() != static_cast<size_t>(n)) return false;
  positions.assign(values.begin(), values.end());
  return true;
}

bool LineArrayAtom::Setup() {
  // A trial ends here, before any item is taken, so none of the checks below apply to it.
  if (IsTrial()) return true;
  if (!m_in.Take(*this, Value(kSigIn))) return Refuse(L"{} names no WAVE item that can be read", kSigIn);
  if (!m_out.Take(*this, Value(kSigOut))) return Refuse(L"{} names no WAVE item that can be written", kSigOut);
  CWaveStream& input = m_in.Stream();
  CWaveStream& output = m_out.Stream();
  // Compute uses the input's length for both items and one rate for the delays, so both must agree
  // exactly.
  if (input.GetLength() != output.GetLength() || input.GetSamplingRate() != output.GetSamplingRate())
    return Refuse(L"{} and {} differ in length or sampling rate", kSigIn, kSigOut);
  m_nOffset = Integer(kNoff);
  m_nMicrophones = Integer(kNa);
  // Widened to 64 bits so that two large 32-bit values cannot overflow. With 4 channels, NOFF 1
  // and NA 3 just fit, while NOFF 2 is refused.
  if (int64_t{m_nOffset} + m_nMicrophones > input.GetChannels())
    return Refuse(L"{} + {} exceeds the channel count of {}", kNoff, kNa, kSigIn);
  if (!ReadPositions(kXa, m_nMicrophones, m_xa) || !ReadPositions(kYa, m_nMicrophones, m_ya) ||
      !ReadPositions(kZa, m_nMicrophones, m_za))
    return Refuse(L"{}, {} and {} must hold {} positions each", kXa, kYa, kZa, kNa);
  m_nPoints = Integer(kNo);
  // Compute uses the point count as the stride of the output frames, so it must equal the channel
  // count.
  if (m_nPoints != output.GetChannels()) return Refuse(L"{} differs from the channel count of {}", kNo, kSigOut);
  if (!ReadPositions(kXo, m_nPoints, m_xo) || !ReadPositions(kYo, m_nPoints, m_yo) ||
      !ReadPositions(kZo, m_nPoints, m_zo))
    return Refuse(L"{}, {} and {} must hold {} positions each", kXo, kYo, kZo, kNo);
  m_c = Number(kC);
  m_rate = input.GetSamplingRate();
  if (!m_input.Open(m_in, CWaveStream::kRead, kBlockFrames)) return Refuse(L"{} cannot be read", kSigIn);
  if (!m_output.Open(m_out, CWaveStream::kWrite, kBlockFrames)) return Refuse(L"{} cannot be written", kSigOut);
  const auto length = static_cast<size_t>(m_input.Length());
  // The channel store grows with NA times the whole recording length, so running out of memory is
  // reported as a refusal instead of escaping as an exception.
  try {
    m_channels.Assign(static_cast<size_t>(m_nMicrophones), length);
    m_point.assign(kBlockFrames, 0.0);
  } catch (const std::bad_alloc&) {
    return Refuse(L"not enough memory for {} channels of {}", kNa, kSigIn);
  }
  // The focusing follows the geometry of the first cycle.
  m_bFocusMade = false;
  return true;
}

bool LineArrayAtom::Compute() {
  if (!m_bFocusMade) {
    // Fails, for example, when an output point lies on a microphone, so that error appears in the
    // first cycle and not in Setup. The flag is set only after success.
    if (!m_focus.Init(m_xa, m_ya, m_za, m_xo, m_yo, m_zo, m_c, m_rate))
      return Fail(L"linearray initialization failed");
    m_bFocusMade = true;
  }
  const auto length = static_cast<int>(m_input.Length());
  // Reads the recording again from frame 0 in every cycle.
  if (!m_input.Read(0, length, m_nOffset, m_nMicrophones, m_channels.Columns()))
    return Refuse(L"{} cannot be read", kSigIn);
  const auto points = static_cast<size_t>(m_nPoints);
  for (int begin = 0; begin < length; begin += kBlockFrames) {
    // The last block may be short: 5000 frames give blocks of 4096 and 904.
    const int frames = std::min(length - begin, kBlockFrames);
    const std::span<float> block = m_output.Block();
    for (size_t o = 0; o < points; ++o) {
      // Gets the whole channels and an absolute start frame, so delays can reach beyond the
      // current block.
      m_focus.Focus(m_channels.Columns(), length, static_cast<int>(o), begin, frames, m_point.data());
      // Frames are interleaved by point: with 2 points, frame 3 of point 1 goes to index 3 * 2 + 1
      // = 7. Samples are narrowed to float only here.
      for (int f = 0; f < frames; ++f) block[static_cast<size_t>(f) * points + o] = static_cast<float>(m_point[static_cast<size_t>(f)]);
    }
    // A short write ends the cycle as a failure; the blocks before it have already been written.
    if (m_output.Write(begin, frames) < frames) return Fail(L"signal write failed");
  }
  return true;
}

}  // namespace

void RegisterLineArrayAtom() { RegisterAtom<LineArrayAtom>(); }
