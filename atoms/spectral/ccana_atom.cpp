// CCANA: a time-frequency distribution of Cohen's class of a WAVE item, one
// frame per cycle (CCohenAnalyser): the pseudo Wigner-Ville distribution,
// smoothed in time, or the Choi-Williams distribution.

#include <span>
#include <string>

#include "atoms/spectral/analyser_atom.h"
#include "dsp/kit/cohen_analyser.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"

namespace {

// Word(kIflt) gives a position in this list, and Setup uses the same position in kFilterFlags, so
// both must keep one order: "halfbandwidth", at position 2, picks kHalfBandwidth.
constexpr const wchar_t* kFilterWords[] = {L"none", L"doublesrate", L"halfbandwidth", L"analyticsignal"};
constexpr const wchar_t* kDistributionWords[] = {L"wignerville", L"choiwilliams"};
// WSIG and WSMO share these words. Their positions go through kWindowTypes, as the analyser
// numbers the windows differently: "hanning" is position 1 here but type 2 there, "hamming"
// position 2 but type 1.
constexpr const wchar_t* kWindowWords[] = {L"rectangle", L"hanning", L"hamming"};
constexpr uint32_t kFilterFlags[] = {0, CFrameQueue::kDoubleRate, CFrameQueue::kHalfBandwidth,
                                     CFrameQueue::kAnalytic};
// "rectangle", "hanning", "hamming" as the analyser's window types.
constexpr int kWindowTypes[] = {0, 2, 1};
// WSMO with "wignerville": a window word.
constexpr SInputDecl kSmoothingWindow{L"WSMO", EInputKind::kWord, 0.0, 0.0, 2.0, kWindowWords, L"the smoothing window"};

class CcanaAtom : public AtomOf<CcanaAtom, AnalyserAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      kAnalyserWave,
      kAnalyserHop,
      kAnalyserAlign,
      {L"IFLT", EInputKind::kWord, 0.0, 0.0, 3.0, kFilterWords,
       L"input filter: none, doublesrate (the signal at twice the rate), halfbandwidth (low-pass at 0.45 of half "
       L"the rate), analyticsignal (complex analytic signal)"},
      kAnalyserMaxSize,
      {L"DTYP", EInputKind::kWord, 0.0, 0.0, 1.0, kDistributionWords,
       L"distribution: wignerville (pseudo Wigner-Ville, smoothed in time) or choiwilliams"},
      {L"LSIG", EInputKind::kInteger, kByAtom,
       L"frame length in samples, at least 64; not given: a tenth of the sampling rate"},
      {L"WSIG", EInputKind::kWord, 0.0, 0.0, 2.0, kWindowWords, L"lag window: rectangle, hanning or hamming"},
      {L"LSMO", EInputKind::kInteger, kByAtom,
       L"time smoothing length (wignerville; below 5 none) or kernel length (choiwilliams) in samples; not given: "
       L"LSIG / 20"},
      {L"WSMO", EInputKind::kAny,
       L"wignerville: the smoothing window, rectangle, hanning or hamming; choiwilliams: sigma, a number (1 when "
       L"not given)"},
      {L"EPS", EInputKind::kNumber, 1e-08, L"choiwilliams: smallest kernel value kept"},
      {L"DB", EInputKind::kSwitch, 0.0, L"yes: the distribution in dB re AREF"},
      kAnalyserAmax,
      kAnalyserAref};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the distribution of the current frame over frequency, times AMAX (in dB with DB, -1000 for 0)"},
      {L"DT", L"always 0"},
      {L"DF", L"always 0"},
      kAnalyserLmax,
      kAnalyserI,
      kAnalyserN,
      kAnalyserSr};
  static constexpr SAtomDescription kDescription{
      L"CCANA", kInputs, kOutputs, L"time-frequency distribution of Cohen's class (Wigner-Ville or Choi-Williams) of "
      L"a WAVE item, one frame per cycle"};
  static constexpr SAnalyserPorts kPorts = AnalyserPortsOf(kInputs, kOutputs);
  static constexpr InputId kIflt = InputOf(kInputs, L"IFLT");
  static constexpr InputId kDtyp = InputOf(kInputs, L"DTYP");
  static constexpr InputId kLsig = InputOf(kInputs, L"LSIG");
  static constexpr InputId kWsig = InputOf(kInputs, L"WSIG");
  static constexpr InputId kLsmo = InputOf(kInputs, L"LSMO");
  static constexpr InputId kWsmo = InputOf(kInputs, L"WSMO");
  static constexpr InputId kEps = InputOf(kInputs, L"EPS");
  static constexpr InputId kDb = InputOf(kInputs, L"DB");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kDt = OutputOf(kOutputs, L"DT");
  static constexpr OutputId kDf = OutputOf(kOutputs, L"DF");

  CcanaAtom() : AtomOf(kPorts) {}

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // Owns the queue that FillQueue feeds. The queue and the frame length are set by one of the two
  // Init calls in Setup, so Compute relies on a Setup that succeeded.
  CCohenAnalyser m_analyser;
  // DB as read in Setup; Compute looks only at this copy, so a later change of DB waits for the
  // next Setup.
  bool m_bLog = false;
};

// Reads the inputs, sets up the analyser for the distribution DTYP names, and only then shapes Y,
// whose length the analyser alone knows.
bool CcanaAtom::Setup() {
  // A trial ends here, before the inputs are read or the analyser is set up.
  if (IsTrial()) return true;
  double rate = 0;
  uint32_t flags = 0;
  int step = 0;
  // Has to come first: the filter flag is added to the flags obtained here, and the default frame
  // length needs the rate.
  if (!PrepareInputs(&rate, &flags, &step)) return false;
  flags |= kFilterFlags[Word(kIflt)];
  // The rate is cut to an integer before the integer division: 44100 Hz gives 4410 samples, 22050
  // Hz gives 2205.
  const int length = IntegerOr(kLsig, static_cast<int>(rate) / 10);
  const int lagWindow = kWindowTypes[Word(kWsig)];
  // Follows the length in use, given or default: 4410 samples give 220. A short frame of 64 gives
  // 3, which by the text of LSMO means no smoothing with "wignerville".
  const int smoothing = IntegerOr(kLsmo, length / 20);
  m_bLog = Switch(kDb);
  bool bReady = false;
  if (Word(kDtyp) == 1) {
    // WSMO is sigma here: a number, 1 when not given.
    const CShellData* pSigma = Value(kWsmo);
    double sigma = 1.0;
    // The type is checked only for a WSMO that was given; otherwise sigma stays 1 and pSigma is
    // not touched.
    if (IsGiven(kWsmo)) {
      if (pSigma->GetType() != CShellData::TypeScalar) return Refuse(L"{} is no number", kWsmo);
      sigma = pSigma->GetScalar();
    }
    bReady = m_analyser.InitChoiWilliams(flags, step, rate, MaxSize(), length, lagWindow, smoothing, sigma,
                                         Number(kEps));
  } else {
    double window = 0;
    std::wstring what;
    // WSMO is declared as kAny because its meaning depends on DTYP, so the word check that a kWord
    // input names in its declaration is made here. The position comes back as a double, hence the
    // cast before it indexes kWindowTypes.
    if (!CheckInput(kSmoothingWindow, Value(kWsmo), &window, &what)) return Fail(what);
    bReady = m_analyser.Init(flags, step, rate, MaxSize(), length, lagWindow, smoothing,
                             kWindowTypes[static_cast<int>(window)]);
  }
  if (!bReady) return FailSetUp(m_analyser.GetError());
  // GetOutputLength is asked after the Init call has succeeded; GetFrame later writes through a
  // bare pointer and relies on Y having this many elements.
  if (ShapeVector(kY, m_analyser.GetOutputLength()).empty()) return Fail(L"the outputs cannot be shaped");
  // DT and DF are shaped but not written in Compute.
  ShapeScalar(kDt);
  ShapeScalar(kDf);
  return PrepareOutputs(*m_analyser.GetQueue());
}

// One cycle: new samples go into the queue, one frame is taken from it straight into Y, then Y is
// scaled and, with DB, turned into levels in place.
bool CcanaAtom::Compute() {
  if (!FillQueue(*m_analyser.GetQueue())) return FailFillQueue();
  const std::span<double> y = ElementsOf(Out(kY));
  if (!m_analyser.GetFrame(y.data())) return FailAnalyser();
  // Scaling comes before the dB step, so a level refers to the value already multiplied by AMAX.
  // In the other order AMAX would multiply the decibels.
  ScaleVector(y, Amax());
  if (m_bLog) AmplitudeToDb(y, Aref());
  // Reached only when the frame was written, so a cycle that fails is not counted.
  CountFrame();
  return true;
}

}  // namespace

void RegisterCcanaAtom() { RegisterAtom<CcanaAtom>(); }
