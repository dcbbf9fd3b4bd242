// ARRAY: the analysis of a planar microphone array recorded in a
// multichannel WAVE item. TASK chooses the cycle's work: 0 forgets the
// averaged cross-spectral matrix, 1 adds FRAMES blocks of the recording to
// it, 2 decomposes bin ISPEC and moves principal component ICOMP by Z onto
// the output grid (DATR, DATI; the components in PSDR, PSDI), 3 writes the
// matrix of the bin (PSDR, PSDI).

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/array_atom_support.h"
#include "dsp/array/array_analyser.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// Setup fixes the sizes, opens the recording and builds the analyser; Compute then does one TASK
// per cycle. The averaged cross-spectra and the last decomposition stay in the analyser between
// cycles, so a result depends on the tasks run before it: usually 0, then 1 once or more, then 2
// or 3. TASK 2 before any TASK 1 succeeds but gives a field of 0.
class ArrayAtom : public AtomOf<ArrayAtom, KitAtom> {
 public:
  // Setup copies the sizes, HOPSIZE and FRAMES into members or the analyser, so a later change of
  // them does not reach Compute. TASK and the kByAtom inputs are read anew in the cycles that use
  // them, so OUTTYP, for one, may change between two cycles.
  static constexpr SInputDecl kInputs[] = {
      {L"TASK", EInputKind::kInteger,
       L"work of the cycle: 0 clear the averaged cross-spectra, 1 add FRAMES blocks, 2 reconstruct component ICOMP "
       L"of bin ISPEC on the output grid, 3 all components of bin ISPEC"},
      {L"SIGNAL", EInputKind::kWave,
       L"name of the WAVE item of NX x NY channels; channel c is the microphone (c mod NX, c div NX)"},
      {L"HOPSIZE", EInputKind::kInteger, kRequired, 1.0, L"sample frames from one block's start to the next"},
      {L"FRAMES", EInputKind::kInteger, L"blocks a TASK 1 cycle reads from the start of the recording"},
      {L"NX", EInputKind::kInteger, kRequired, 1.0, L"microphones along x"},
      {L"NY", EInputKind::kInteger, kRequired, 1.0, L"microphones along y"},
      {L"NKX", EInputKind::kInteger, kRequired, 1.0, L"points of the wavenumber grid along x"},
      {L"NKY", EInputKind::kInteger, kRequired, 1.0, L"points of the wavenumber grid along y"},
      {L"NOX", EInputKind::kInteger, kRequired, 1.0, L"points of the output grid along x"},
      {L"NOY", EInputKind::kInteger, kRequired, 1.0, L"points of the output grid along y"},
      {L"NSPEC", EInputKind::kInteger, kRequired, 1.0, kLargestCount, L"block and transform length in samples"},
      // Read by the cycles of TASK 2 and 3, which need them (ICOMP only TASK 2).
      {L"ISPEC", EInputKind::kInteger, kByAtom, L"TASK 2, 3: frequency bin decomposed, 1 to NSPEC/2 - 1"},
      {L"DX", EInputKind::kNumber, kByAtom, L"TASK 2, 3: microphone spacing along x in m"},
      {L"DY", EInputKind::kNumber, kByAtom, L"TASK 2, 3: microphone spacing along y in m"},
      {L"DKX", EInputKind::kNumber, kByAtom, L"TASK 2, 3: wavenumber spacing along x in rad/m"},
      {L"DKY", EInputKind::kNumber, kByAtom, L"TASK 2, 3: wavenumber spacing along y in rad/m"},
      {L"DOX", EInputKind::kNumber, kByAtom, L"TASK 2, 3: output grid spacing along x in m"},
      {L"DOY", EInputKind::kNumber, kByAtom, L"TASK 2, 3: output grid spacing along y in m"},
      {L"Z", EInputKind::kNumber, kByAtom, L"TASK 2, 3: distance in m from the array to the output plane"},
      {L"C", EInputKind::kNumber, kByAtom, L"TASK 2, 3: speed of sound in m/s"},
      {L"ICOMP", EInputKind::kInteger, kByAtom, L"TASK 2: principal component reconstructed, 1 the strongest"},
      {L"OUTTYP", EInputKind::kInteger, kByAtom,
       L"TASK 2, 3: form of the pairs: 2 dB of each part, 3 magnitude and phase, 4 dB and phase, other real and "
       L"imaginary parts"}};
  // PSDR and PSDI are shaped NSPEC x NSPEC, but the components fill only the leading M x M
  // elements, M being the channel count: 4 x 4 of 64 x 64 for a 2 x 2 array with NSPEC 64.
  static constexpr SOutputDecl kOutputs[] = {
      {L"DATR", L"NOX x NOY: the reconstructed field on the output grid, real part (or by OUTTYP)"},
      {L"DATI", L"NOX x NOY: its imaginary part (or by OUTTYP)"},
      {L"PSDR",
       L"the principal components of the bin, element (i, j) the root of eigenvalue i times element i of "
       L"eigenvector j: real part (or by OUTTYP)"},
      {L"PSDI", L"their imaginary part (or by OUTTYP)"}};
  static constexpr SAtomDescription kDescription{
      L"ARRAY", kInputs, kOutputs,
      L"microphone-array analysis: averaged cross-spectra, principal components and acoustic holography of one bin"};
  // The ids are looked up by name at compile time, so they follow the rows of kInputs when these
  // are reordered.
  static constexpr InputId kTask = InputOf(kInputs, L"TASK");
  static constexpr InputId kSignal = InputOf(kInputs, L"SIGNAL");
  static constexpr InputId kHopSize = InputOf(kInputs, L"HOPSIZE");
  static constexpr InputId kFrames = InputOf(kInputs, L"FRAMES");
  static constexpr InputId kNx = InputOf(kInputs, L"NX");
  static constexpr InputId kNy = InputOf(kInputs, L"NY");
  static constexpr InputId kNkx = InputOf(kInputs, L"NKX");
  static constexpr InputId kNky = InputOf(kInputs, L"NKY");
  static constexpr InputId kNox = InputOf(kInputs, L"NOX");
  static constexpr InputId kNoy = InputOf(kInputs, L"NOY");
  static constexpr InputId kNspec = InputOf(kInputs, L"NSPEC");
  static constexpr InputId kIspec = InputOf(kInputs, L"ISPEC");
  static constexpr InputId kDx = InputOf(kInputs, L"DX");
  static constexpr InputId kDy = InputOf(kInputs, L"DY");
  static constexpr InputId kDkx = InputOf(kInputs, L"DKX");
  static constexpr InputId kDky = InputOf(kInputs, L"DKY");
  static constexpr InputId kDox = InputOf(kInputs, L"DOX");
  static constexpr InputId kDoy = InputOf(kInputs, L"DOY");
  static constexpr InputId kZ = InputOf(kInputs, L"Z");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kIcomp = InputOf(kInputs, L"ICOMP");
  static constexpr InputId kOuttyp = InputOf(kInputs, L"OUTTYP");
  static constexpr OutputId kDatr = OutputOf(kOutputs, L"DATR");
  static constexpr OutputId kDati = OutputOf(kOutputs, L"DATI");
  static constexpr OutputId kPsdr = OutputOf(kOutputs, L"PSDR");
  static constexpr OutputId kPsdi = OutputOf(kOutputs, L"PSDI");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // The parameters of a decomposition and reconstruction, read in its cycle.
  struct SHolography {
    int32_t m_nBin = 0, m_nComponent = 0, m_nType = 0;
    double m_dx = 0.0, m_dy = 0.0, m_dkx = 0.0, m_dky = 0.0, m_dox = 0.0, m_doy = 0.0, m_z = 0.0, m_c = 0.0;
  };
  bool AddFrames();
  // bComponent says whether ICOMP is needed; without it h.m_nComponent becomes 0 and must not be
  // used.
  bool ReadHolography(bool bComponent, SHolography& h);
  // The outputs' column pointers for this cycle.
  bool OpenOutputs();

  CArrayRecording m_recording{{kSignal, kNx, kNy}};
  // Null until a Setup that is no trial gets this far. Each such Setup builds a new analyser, and
  // with it a new average.
  std::unique_ptr<CArrayAnalyser> m_pAnalyser;
  CChannelColumns m_channels;  // NSPEC samples per channel
  // One pointer per output column. Setup gives the vectors their size, so OpenOutputs only
  // overwrites entries and the cycles need no allocation for them.
  std::vector<double*> m_datr, m_dati, m_psdr, m_psdi;
  double m_rate = 0.0;
  int32_t m_nFrames = 0, m_nHop = 1, m_nChannels = 0, m_nSpec = 1, m_nox = 1, m_noy = 1;
};

// A trial settles only the output shapes and leaves before the recording is touched; everything
// Compute relies on is made after that point.
bool ArrayAtom::Setup() {
  m_nox = Integer(kNox);
  m_noy = Integer(kNoy);
  m_nSpec = Integer(kNspec);
  if (!ShapeMatrix(kDatr, m_nox, m_noy) || !ShapeMatrix(kDati, m_nox, m_noy))
    return Refuse(L"{} and {} cannot hold {} x {} values", kDatr, kDati, kNox, kNoy);
  if (!ShapeMatrix(kPsdr, m_nSpec, m_nSpec) || !ShapeMatrix(kPsdi, m_nSpec, m_nSpec))
    return Refuse(L"{} and {} cannot hold {} x {} values", kPsdr, kPsdi, kNspec, kNspec);
  if (IsTrial()) return true;
  const int32_t nx = Integer(kNx), ny = Integer(kNy);
  if (!m_recording.Take(*this, Value(kSignal), nx, ny, false)) return false;
  // Equal to NX x NY from here on, since Take refuses any other channel count.
  m_nChannels = m_recording.Channels();
  // The components fill M x M elements of PSDR and PSDI.
  if (m_nSpec < m_nChannels) return Refuse(L"{} is below the channel count of {}", kNspec, kSignal);
  // A count of 0 or less passes the check below and makes TASK 1 add nothing. With a HOPSIZE of 48
  // and 400 sample frames, 9 blocks pass (the last starts at 384) and 10 are refused (432).
  m_nFrames = Integer(kFrames);
  m_nHop = Integer(kHopSize);
  m_rate = m_recording.Rate();
  // The stream's block, the analyser's grids and the channel columns all grow with input values,
  // so running out of memory here becomes a refusal of the atom instead of an exception.
  try {
    if (!m_recording.Open(*this, m_nSpec)) return false;
    m_pAnalyser = std::make_unique<CArrayAnalyser>(nx, ny, Integer(kNkx), Integer(kNky), m_nox, m_noy, m_nSpec);
    // Four channels with NSPEC 64 take 256 doubles, reused for every block.
    m_channels.Assign(static_cast<size_t>(m_nChannels), static_cast<size_t>(m_nSpec));
  } catch (const std::bad_alloc&) {
    return Refuse(L"not enough memory for these grids and {}", kNspec);
  }
  // A frame that begins past the end would read nothing but zeros; this
  // also bounds the frames a cycle reads by the signal.
  if (m_nFrames > 1 && int64_t{m_nHop} * (m_nFrames - 1) >= m_recording.Frames().Length())
    return Refuse(L"{} frames {} apart reach past the end of {}", kFrames, kHopSize, kSignal);
  m_datr.resize(static_cast<size_t>(m_noy));
  m_dati.resize(static_cast<size_t>(m_noy));
  m_psdr.resize(static_cast<size_t>(m_nSpec));
  m_psdi.resize(static_cast<size_t>(m_nSpec));
  return true;
}

// Each call starts again at the beginning of the recording, so a second TASK 1 adds the same
// blocks once more and only raises the number averaged over. When a read fails, the blocks already
// added stay in the average until TASK 0.
bool ArrayAtom::AddFrames() {
  for (int32_t f = 0; f < m_nFrames; ++f) {
    // Blocks overlap when the hop is below NSPEC: at 48 and 64, block 2 starts at frame 96 and
    // shares 16 frames with block 1. The product is taken in 64 bits so that a large hop cannot
    // overflow it.
    if (!m_recording.Frames().Read(int64_t{m_nHop} * f, m_nSpec, 0, m_nChannels, m_channels.Columns()))
      return Refuse(L"{} cannot be read", kSignal);
    m_pAnalyser->AddBlock(m_channels.Columns());
  }
  return true;
}

// The numbers go straight into h or into local doubles, so after a false return h may be partly
// filled. The three integers take the detour because ReadStepNumbers delivers doubles only.
bool ArrayAtom::ReadHolography(bool bComponent, SHolography& h) {
  double component = 0.0, bin = 0.0, type = 0.0;
  if ((bComponent && !ReadStepNumbers(*this, {{In(kIcomp), component}})) ||
      !ReadStepNumbers(*this, {{In(kIspec), bin},
                               {In(kOuttyp), type},
                               {In(kDx), h.m_dx},
                               {In(kDy), h.m_dy},
                               {In(kDkx), h.m_dkx},
                               {In(kDky), h.m_dky},
                               {In(kDox), h.m_dox},
                               {In(kDoy), h.m_doy},
                               {In(kZ), h.m_z},
                               {In(kC), h.m_c}}))
    return false;
  // Fractions are dropped: 1.9 selects component 1, and 0.5 becomes 0, which Compute refuses.
  h.m_nComponent = static_cast<int32_t>(SaturatedTrunc(component));
  h.m_nBin = static_cast<int32_t>(SaturatedTrunc(bin));
  h.m_nType = static_cast<int32_t>(SaturatedTrunc(type));
  return true;
}

// The pointers are fetched again in every TASK 2 or 3 cycle, because GridColumns may have to
// reshape a value first; those of an earlier cycle must not be reused.
bool ArrayAtom::OpenOutputs() {
  if (!GridColumns(Out(kDatr), m_nox, m_noy, m_datr) || !GridColumns(Out(kDati), m_nox, m_noy, m_dati) ||
      !GridColumns(Out(kPsdr), m_nSpec, m_nSpec, m_psdr) || !GridColumns(Out(kPsdi), m_nSpec, m_nSpec, m_psdi))
    return Fail(L"an output cannot be written");
  return true;
}

// Everything that can fail comes before Decompose, so a refused cycle leaves the analyser's last
// decomposition as it was.
bool ArrayAtom::Compute() {
  int32_t nTask = -1;
  // An empty TASK is caught first, and -1 as the fallback lies outside 0 to 3, so neither can pass
  // for TASK 0 and clear the average.
  if (IsEmptyValue(&In(kTask)) || !ReadInteger(&In(kTask), -1, &nTask) || nTask < 0 || nTask > 3)
    return Refuse(L"invalid input value for input {} (must be 0,1,2 or 3)", kTask);
  // TASK 0 and 1 return before OpenOutputs, so the outputs are left alone.
  if (nTask == 0) {
    m_pAnalyser->Reset();
    return true;
  }
  if (nTask == 1) return AddFrames();
  SHolography h;
  if (!ReadHolography(nTask == 2, h)) return false;
  // Component q is eigenvector M - q: none outside 1 .. M.
  if (nTask == 2 && (h.m_nComponent < 1 || h.m_nComponent > m_nChannels))
    return Refuse(L"invalid input value for input {} (must be 1 to {})", kIcomp, m_nChannels);
  if (!OpenOutputs()) return false;
  // The bin is not checked here. One outside 1 to NSPEC/2 - 1 is not decomposed, and the steps
  // below then work with the previous decomposition.
  m_pAnalyser->Decompose(h.m_nBin);
  // The bin spacing in Hz: 8000 / 64 gives 125, so bin 8 lies at 1000 Hz.
  const double df = m_rate / m_nSpec;
  if (nTask == 2) {
    // Reconstruct works on what Decompose left in the analyser, and WriteResults on what both
    // left, so the three must keep this order.
    m_pAnalyser->Reconstruct(h.m_z, h.m_dx, h.m_dy, h.m_dkx, h.m_dky, h.m_dox, h.m_doy, df, h.m_c, h.m_nComponent);
    m_pAnalyser->WriteResults(m_datr.data(), m_dati.data(), m_psdr.data(), m_psdi.data(), h.m_nType);
  } else {
    // DATR and DATI are not passed, so TASK 3 computes no field for them. At Z = 0 the result is
    // the averaged cross-spectral matrix itself.
    m_pAnalyser->ReconstructAll(m_psdr.data(), m_psdi.data(), h.m_z, h.m_dx, h.m_dy, h.m_dkx, h.m_dky, h.m_dox,
                                h.m_doy, df, h.m_c, h.m_nType);
  }
  return true;
}

}  // namespace

// The class is local to this source file; this function is how other code gets it registered.
void RegisterArrayAtom() { RegisterAtom<ArrayAtom>(); }
