// BEAM: a focused delay-and-sum map of one frequency bin from a block of a
// planar microphone array's recording (NX x NY microphones at DX, DY,
// channel i + NX j), on a NOX x NOY grid of points at distance Z. Without
// conversion DATR holds the imaginary and DATI the real part of the bin.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/array_atom_support.h"
#include "dsp/array/beamformer.h"
#include "dsp/array/convert_pair.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// Sizes, the block's place and the recording are fixed in Setup, while ISPEC, OUTTYP, WTYPE, the
// spacings, Z and C are read anew by Compute. A caller can thus move the plane of focus or change
// the bin between cycles without preparing again, but a new NOX, LENGTH or START needs a new
// preparation.
class BeamAtom : public AtomOf<BeamAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SIGNAL", EInputKind::kWave,
       L"name of the WAVE item of NX x NY channels; channel i + NX j is the microphone (i, j)"},
      {L"START", EInputKind::kInteger, L"first sample frame of the block read each cycle"},
      {L"LENGTH", EInputKind::kInteger, kRequired, 1.0, 1 << 24, L"sample frames of the block"},
      {L"OFFSET", EInputKind::kInteger, L"samples added to every delayed read position in the block"},
      {L"NX", EInputKind::kInteger, kRequired, 1.0, L"microphones along x"},
      {L"NY", EInputKind::kInteger, kRequired, 1.0, L"microphones along y"},
      {L"NOX", EInputKind::kInteger, kRequired, 1.0, L"points of the output grid along x"},
      {L"NOY", EInputKind::kInteger, kRequired, 1.0, L"points of the output grid along y"},
      {L"NSPEC", EInputKind::kInteger, kRequired, 1.0, kLargestCount,
       L"transform length in samples, LENGTH or less as a rule"},
      // Read by every cycle, which needs them.
      {L"ISPEC", EInputKind::kInteger, kByAtom, L"frequency bin mapped, read each cycle"},
      {L"DX", EInputKind::kNumber, kByAtom, L"microphone spacing along x in m"},
      {L"DY", EInputKind::kNumber, kByAtom, L"microphone spacing along y in m"},
      {L"DOX", EInputKind::kNumber, kByAtom, L"output grid spacing along x in m"},
      {L"DOY", EInputKind::kNumber, kByAtom, L"output grid spacing along y in m"},
      {L"Z", EInputKind::kNumber, kByAtom, L"distance in m from the array to the plane of focus"},
      {L"C", EInputKind::kNumber, kByAtom, L"speed of sound in m/s"},
      {L"OUTTYP", EInputKind::kInteger, kByAtom,
       L"form of the pairs: 2 dB of each part, 3 magnitude and phase, 4 dB and phase, other the parts"},
      {L"WTYPE", EInputKind::kInteger, kByAtom, L"microphone shading: 1 Gaussian, other none"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"DATR", L"NOX x NOY: imaginary part of the bin at each point (or by OUTTYP)"},
      {L"DATI", L"NOX x NOY: real part of the bin at each point (or by OUTTYP)"}};
  static constexpr SAtomDescription kDescription{
      L"BEAM", kInputs, kOutputs,
      L"focused delay-and-sum map of one frequency bin of a planar microphone array's block"};
  static constexpr InputId kSignal = InputOf(kInputs, L"SIGNAL");
  static constexpr InputId kStart = InputOf(kInputs, L"START");
  static constexpr InputId kLength = InputOf(kInputs, L"LENGTH");
  static constexpr InputId kOffset = InputOf(kInputs, L"OFFSET");
  static constexpr InputId kNx = InputOf(kInputs, L"NX");
  static constexpr InputId kNy = InputOf(kInputs, L"NY");
  static constexpr InputId kNox = InputOf(kInputs, L"NOX");
  static constexpr InputId kNoy = InputOf(kInputs, L"NOY");
  static constexpr InputId kNspec = InputOf(kInputs, L"NSPEC");
  static constexpr InputId kIspec = InputOf(kInputs, L"ISPEC");
  static constexpr InputId kDx = InputOf(kInputs, L"DX");
  static constexpr InputId kDy = InputOf(kInputs, L"DY");
  static constexpr InputId kDox = InputOf(kInputs, L"DOX");
  static constexpr InputId kDoy = InputOf(kInputs, L"DOY");
  static constexpr InputId kZ = InputOf(kInputs, L"Z");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kOuttyp = InputOf(kInputs, L"OUTTYP");
  static constexpr InputId kWtype = InputOf(kInputs, L"WTYPE");
  static constexpr OutputId kDatr = OutputOf(kOutputs, L"DATR");
  static constexpr OutputId kDati = OutputOf(kOutputs, L"DATI");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  CArrayRecording m_recording{{kSignal, kNx, kNy}};
  std::unique_ptr<CBeamformer> m_pBeamformer;
  CChannelColumns m_channels;               // LENGTH samples per channel
  // Sized in Setup and filled by the beamformer in each cycle. The point (p, q) lies at p + NOX q,
  // so the x index runs fastest.
  std::vector<double> m_real, m_imaginary;  // a bin per point
  // One pointer per output column, that is per y index. Compute fetches them again in each cycle
  // and writes the results through them.
  std::vector<double*> m_datr, m_dati;
  double m_rate = 0.0;
  int32_t m_nStart = 0, m_nLength = 1, m_nOffset = 0, m_nChannels = 0, m_nox = 1, m_noy = 1, m_nSpec = 1;
};

// Shapes the outputs first, then takes the recording and allocates what Compute uses, so that a
// cycle works in buffers that already have their size.
bool BeamAtom::Setup() {
  m_nox = Integer(kNox);
  m_noy = Integer(kNoy);
  // The product is formed in 64 bits because it could wrap in 32: 65536 x 65536 would become 0 and
  // pass. The test stands first, so neither output is shaped with too large a grid.
  if (int64_t{m_nox} * m_noy > INT32_MAX || !ShapeMatrix(kDatr, m_nox, m_noy) || !ShapeMatrix(kDati, m_nox, m_noy))
    return Refuse(L"{} and {} cannot hold {} x {} values", kDatr, kDati, kNox, kNoy);
  // A trial needs no more than the output shapes, so it ends before the recording is taken and the
  // buffers are allocated.
  if (IsTrial()) return true;
  m_nStart = Integer(kStart);
  m_nLength = Integer(kLength);
  m_nOffset = Integer(kOffset);
  const int32_t nx = Integer(kNx), ny = Integer(kNy);
  // Must come before Channels() and Rate() are asked below, since both describe the recording
  // taken here.
  if (!m_recording.Take(*this, Value(kSignal), nx, ny, false)) return false;
  m_nChannels = m_recording.Channels();
  m_nSpec = Integer(kNspec);
  m_rate = m_recording.Rate();
  const auto points = static_cast<size_t>(m_nox) * static_cast<size_t>(m_noy);
  // LENGTH, NSPEC and the grid come from the user and can ask for more memory than there is. The
  // exception is turned into a refusal here, so it does not leave Setup.
  try {
    if (!m_recording.Open(*this, m_nLength)) return false;
    m_pBeamformer = std::make_unique<CBeamformer>(nx, ny, m_nox, m_noy, m_nSpec);
    m_channels.Assign(static_cast<size_t>(m_nChannels), static_cast<size_t>(m_nLength));
    m_real.assign(points, 0.0);
    m_imaginary.assign(points, 0.0);
  } catch (const std::bad_alloc&) {
    return Refuse(L"not enough memory for these grids, {} and {}", kLength, kNspec);
  }
  m_datr.resize(static_cast<size_t>(m_noy));
  m_dati.resize(static_cast<size_t>(m_noy));
  return true;
}

bool BeamAtom::Compute() {
  // The same frames, LENGTH of them from START, are read again in each cycle, one column per
  // channel. OFFSET plays no part here; it is handed to the beamformer, which applies it within
  // the block.
  if (!m_recording.Frames().Read(m_nStart, m_nLength, 0, m_nChannels, m_channels.Columns()))
    return Refuse(L"{} cannot be read", kSignal);
  double ispec = 0.0, outtyp = 0.0, wtype = 0.0, dx = 0.0, dox = 0.0, dy = 0.0, doy = 0.0, z = 0.0, c = 0.0;
  if (!ReadStepNumbers(*this, {{In(kIspec), ispec},
                               {In(kOuttyp), outtyp},
                               {In(kWtype), wtype},
                               {In(kDx), dx},
                               {In(kDox), dox},
                               {In(kDy), dy},
                               {In(kDoy), doy},
                               {In(kZ), z},
                               {In(kC), c}}))
    return false;
  // A fraction is dropped before the range check, so 5.9 maps bin 5 and 0.9 is refused as bin 0.
  const auto bin = static_cast<int32_t>(SaturatedTrunc(ispec));
  const auto type = static_cast<int32_t>(SaturatedTrunc(outtyp));
  const bool bGaussian = SaturatedTrunc(wtype) == 1.0;
  // The bin must lie inside the spectrum, below its last.
  if (bin < 1 || bin > m_nSpec / 2 - 1)
    return Refuse(L"invalid input value for input {} (must be 1 to {})", kIspec, m_nSpec / 2 - 1);
  if (!GridColumns(Out(kDatr), m_nox, m_noy, m_datr) || !GridColumns(Out(kDati), m_nox, m_noy, m_dati))
    return Fail(L"an output cannot be written");
  // The geometry has to be set before Map, as it may differ from the last cycle's. The rate is the
  // recording's own and turns distances and C into delays in samples.
  m_pBeamformer->SetGeometry(dx, dy, dox, doy, z, c, m_rate, bGaussian);
  // The results go to the two work buffers and not straight to the outputs, because the conversion
  // below needs both parts of a point at once.
  m_pBeamformer->Map(m_channels.Columns(), m_nLength, m_nOffset, bin, m_real.data(), m_imaginary.data());
  for (int32_t q = 0; q < m_noy; ++q)
    for (int32_t p = 0; p < m_nox; ++p) {
      // For NOX = 5 the point p = 2, q = 3 is element 2 + 5 x 3 = 17. The factors are widened
      // first, so the index is computed in size_t.
      const size_t point = static_cast<size_t>(p) + static_cast<size_t>(m_nox) * static_cast<size_t>(q);
      // The imaginary part is passed first and so lands in DATR when nothing is converted. With
      // OUTTYP 3 DATR gets the magnitude and DATI atan2(imaginary, real), so swapping the
      // arguments would alter the phase as well as the order.
      ConvertPair(type, m_imaginary[point], m_real[point], &m_datr[static_cast<size_t>(q)][p],
                  &m_dati[static_cast<size_t>(q)][p]);
    }
  return true;
}

}  // namespace

// The class is local to this source, so this function is the way for other code to make the atom
// known to the registry.
void RegisterBeamAtom() { RegisterAtom<BeamAtom>(); }
