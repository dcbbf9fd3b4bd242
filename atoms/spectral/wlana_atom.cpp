// WLANA: a wavelet analysis of a WAVE item, one frame per cycle
// (CWaveletAnalyser): per bin the real and imaginary parts, or the amplitude
// (linear or in dB) and the phase.

#include <span>
#include <vector>

#include "atoms/spectral/analyser_atom.h"
#include "dsp/kit/wavelet_analyser.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"

namespace {

// The position of a word is its code: Setup shifts the index into the analyser's options, so the
// order here must match the analyser's numbering. The upper limit in the FTYP entry, 4.0, is the
// last index and has to grow with the list.
constexpr const wchar_t* kBinWords[] = {L"rangeDelta", L"rangeQuotient", L"delta", L"quotient", L"vector"};
// Also coded by position, with 6.0 as the last index in the WTYP entry.
constexpr const wchar_t* kWaveletWords[] = {L"morlet",     L"gaussgeneral", L"laplace", L"gaussNderiv",
                                            L"mexicanhat", L"gouppillaud",  L"morletii"};
// Setup tests these positions directly: 0 keeps real and imaginary parts, 2 adds the conversion to
// dB.
constexpr const wchar_t* kOutputForms[] = {L"RealImag", L"LinAmpPhase", L"LogAmpPhase"};
// The index of "vector" in kBinWords; the two must change together.
constexpr int kVectorBins = 4;

// Setup turns the inputs into an option word and initialises the analyser, whose queue the base
// class then works with. Compute fills that queue, takes one analysis step and scales the result
// in place in the outputs.
class WlanaAtom : public AtomOf<WlanaAtom, AnalyserAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      kAnalyserWave,
      kAnalyserHop,
      kAnalyserAlign,
      kAnalyserMaxSize,
      {L"FTYP", EInputKind::kWord, 0.0, 0.0, 4.0, kBinWords,
       L"the bins: FPAR1 to FPAR2 in equal steps (rangeDelta) or ratios (rangeQuotient), from FPAR1 by the step "
       L"(delta) or ratio (quotient) FPAR2, or the frequencies in FPAR1 (vector)"},
      {L"FCNT", EInputKind::kInteger, 1.0,
       L"number of bins; give 2 or more with rangeDelta and rangeQuotient (1 fails there); not read for vector"},
      {L"FPAR1", EInputKind::kNumeric, 80.0,
       L"lowest bin frequency in Hz, above 0; for vector the ascending bin frequencies, up to SR/2"},
      {L"FPAR2", EInputKind::kNumber, 8000.0,
       L"highest bin frequency in Hz (up to SR/2), the step in Hz (delta) or the ratio above 1 (quotient)"},
      {L"WTYP", EInputKind::kWord, 0.0, 0.0, 6.0, kWaveletWords,
       L"wavelet: morlet, gaussgeneral (exponent ORDER), laplace, gaussNderiv (derivative ORDER), mexicanhat, "
       L"gouppillaud, morletii"},
      {L"F0", EInputKind::kNumber, 5.0,
       L"cycles per wavelet scale, at least 0.5; gaussNderiv derives it, mexicanhat ignores it"},
      {L"ACUT", EInputKind::kNumber, 3.0, L"kernel half length in wavelet scales, at least 1"},
      {L"ORDER", EInputKind::kNumber, 2.0,
       L"exponent of gaussgeneral, derivative order of gaussNderiv (rounded); at least 1 for these"},
      {L"USEDS", EInputKind::kSwitch, 0.0,
       L"yes: the low bins run on the signal downsampled by octaves, which keeps their kernels short"},
      {L"OTYP", EInputKind::kWord, 0.0, 0.0, 2.0, kOutputForms,
       L"RealImag: real and imaginary parts; LinAmpPhase: amplitude and phase; LogAmpPhase: level in dB and phase"},
      kAnalyserAmax,
      kAnalyserAref};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y1", L"per bin: the real part or the amplitude times AMAX, or the level in dB re AREF (-1000 for 0)"},
      {L"Y2", L"per bin: the imaginary part times AMAX, or the phase in radians referred to the signal's start"},
      {L"F", L"bin frequencies in Hz"},
      kAnalyserLmax,
      kAnalyserI,
      kAnalyserN,
      kAnalyserSr};
  static constexpr SAtomDescription kDescription{
      L"WLANA", kInputs, kOutputs, L"wavelet analysis of a WAVE item, one frame per cycle: one complex value per "
      L"frequency bin"};
  static constexpr SAnalyserPorts kPorts = AnalyserPortsOf(kInputs, kOutputs);
  static constexpr InputId kFtyp = InputOf(kInputs, L"FTYP");
  static constexpr InputId kFcnt = InputOf(kInputs, L"FCNT");
  static constexpr InputId kFpar1 = InputOf(kInputs, L"FPAR1");
  static constexpr InputId kFpar2 = InputOf(kInputs, L"FPAR2");
  static constexpr InputId kWtyp = InputOf(kInputs, L"WTYP");
  static constexpr InputId kF0 = InputOf(kInputs, L"F0");
  static constexpr InputId kAcut = InputOf(kInputs, L"ACUT");
  static constexpr InputId kOrder = InputOf(kInputs, L"ORDER");
  static constexpr InputId kUseds = InputOf(kInputs, L"USEDS");
  static constexpr InputId kOtyp = InputOf(kInputs, L"OTYP");
  static constexpr OutputId kY1 = OutputOf(kOutputs, L"Y1");
  static constexpr OutputId kY2 = OutputOf(kOutputs, L"Y2");
  static constexpr OutputId kF = OutputOf(kOutputs, L"F");

  WlanaAtom() : AtomOf(kPorts) {}

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  CWaveletAnalyser m_analyser;
  // With m_bRealImag and m_bLog both false the output is linear amplitude and phase; they are
  // never both true.
  bool m_bRealImag = true;
  bool m_bLog = false;
};

bool WlanaAtom::Setup() {
  // A trial succeeds before any input is looked at, so it leaves the analyser uninitialised and
  // the outputs unshaped.
  if (IsTrial()) return true;
  double rate = 0;
  uint32_t options = 0;
  int step = 0;
  // This call may write options, so the bits below are OR-ed in after it.
  if (!PrepareInputs(&rate, &options, &step)) return false;
  const int definition = Word(kFtyp);
  // The bin definition goes into the hexadecimal digit above the lowest and the wavelet into the
  // next one, so they cannot collide: vector (4) with mexicanhat (4) adds 0x40 and 0x400.
  options |= static_cast<uint32_t>(definition) * 0x10;
  options |= static_cast<uint32_t>(Word(kWtyp)) * 0x100;
  if (Switch(kUseds)) options |= CWaveletAnalyser::kDownsampling;
  const int form = Word(kOtyp);
  m_bRealImag = form == 0;
  m_bLog = form == 2;
  // Both amplitude forms ask the analyser for the same thing; the step to dB is left to Compute.
  if (form != 0) options |= CWaveletAnalyser::kAmplitudePhase;

  bool bReady = false;
  if (definition == kVectorBins) {
    const CShellData* pBins = Value(kFpar1);
    // The default of FPAR1 is a number, so vector bins without a given FPAR1 are refused here too.
    if (!pBins || pBins->GetType() != CShellData::TypeVector) return Refuse(L"{} is no vector", kFpar1);
    // The frequencies as the float vector they have always been passed as.
    std::vector<double> bins;
    // Each frequency is rounded to float and widened again, so 1000.1 Hz goes on as about
    // 1000.09998 Hz. FCNT and FPAR2 play no part in this branch.
    for (double f : ElementsOf(*pBins)) bins.push_back(static_cast<float>(f));
    bReady = m_analyser.InitVector(options, step, rate, Number(kF0), Number(kAcut), Number(kOrder), bins,
                                   MaxSize(), 0.45, 0.4);
  } else {
    // A number input reads a vector as its length.
    const CShellData* pFirst = Value(kFpar1);
    const std::span<const double> first = pFirst ? ElementsOf(*pFirst) : std::span<const double>();
    // The test for a given input comes first, so pFirst is dereferenced only when FPAR1 was
    // supplied. A vector of 5 values would thus mean 5 Hz.
    const double f1 = !IsGiven(kFpar1) ? 80.0
                      : pFirst->GetType() == CShellData::TypeScalar ? first[0]
                                                                    : static_cast<double>(first.size());
    bReady = m_analyser.InitRange(options, step, rate, Number(kF0), Number(kAcut), Number(kOrder), Integer(kFcnt),
                                  f1, Number(kFpar2), MaxSize(), 0.45, 0.4);
  }
  if (!bReady) return FailSetUp(m_analyser.GetError());
  const std::span<const double> frequencies = m_analyser.Frequencies();
  // The analyser decides the number of bins, and the three output vectors follow it rather than
  // FCNT.
  const int32_t bins = static_cast<int32_t>(frequencies.size());
  if (ShapeVector(kY1, bins).empty() || ShapeVector(kY2, bins).empty()) return Fail(L"the outputs cannot be shaped");
  const std::span<double> f = ShapeVector(kF, bins);
  if (f.empty()) return Fail(L"the outputs cannot be shaped");
  std::copy(frequencies.begin(), frequencies.end(), f.begin());
  // This has to come after a successful initialisation, since it takes the queue from the
  // analyser.
  return PrepareOutputs(*m_analyser.GetQueue());
}

// The order is fixed: the queue must be filled before the step, and the frame is counted only once
// both have succeeded. Each failure returns early through its own report, before anything is
// scaled.
bool WlanaAtom::Compute() {
  if (!FillQueue(*m_analyser.GetQueue())) return FailFillQueue();
  const std::span<double> y1 = ElementsOf(Out(kY1));
  const std::span<double> y2 = ElementsOf(Out(kY2));
  if (!m_analyser.Step(y1.data(), y2.data())) return FailAnalyser();
  // AMAX is applied before the conversion to dB, so the level refers to the scaled amplitude: 0.5
  // with AMAX 2 and AREF 1 gives 0 dB.
  ScaleVector(y1, Amax());
  // The second output is scaled only as an imaginary part; in the other forms it is a phase in
  // radians, which AMAX must not touch.
  if (m_bRealImag) ScaleVector(y2, Amax());
  else if (m_bLog) AmplitudeToDb(y1, Aref());
  CountFrame();
  return true;
}

}  // namespace

// The class sits in an unnamed namespace, so other source files can reach it only through this
// function.
void RegisterWlanaAtom() { RegisterAtom<WlanaAtom>(); }
