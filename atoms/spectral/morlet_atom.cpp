// MORLET: analyses one frame per cycle at its centre sample with a bank of
// wavelets on a linear frequency grid (channel k at (FB + k) DF Hz) and
// gives two results per channel in one of eleven formats: the complex
// coefficient, power, level, phase, or phase referred to the signal's time
// origin (from SP, the frame's first sample), with phases masked outside the
// magnitudes MAMI .. MAMX.

#include <algorithm>
#include <cmath>
#include <span>

#include "atoms/spectral/spectral_atoms.h"
#include "dsp/kit/morlet_bank.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// Preparation checks the settings, builds the wavelet bank and writes FR, BW and TW, which depend
// on the settings alone. Each cycle then analyses one frame with that bank and writes WR and WI.
// Changes to any input other than X and SP are therefore not seen by Compute.
class MorletAtom : public AtomOf<MorletAtom, KitAtom> {
 public:
  // The limits declared for TYP do not make it a whole number, so Setup checks that separately, as
  // it does for FB, LB and FMT.
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the frame of samples; analysed at its centre sample, n / 2 rounded down"},
      {L"SP", EInputKind::kNumber,
       L"position of the frame's first sample in the signal, in samples: FMT 6, 8 and 9 refer the phase to the "
       L"signal's start with it (absolute phase); give 0 for the other formats"},
      {L"SR", EInputKind::kNumber, L"sampling rate in Hz, above 0"},
      {L"DF", EInputKind::kNumber, L"channel spacing in Hz"},
      {L"FB", EInputKind::kNumber, L"first channel, a whole number: its frequency FB x DF must be above 0"},
      {L"LB", EInputKind::kNumber, L"last channel, a whole number not below FB: frequency LB x DF"},
      {L"F0", EInputKind::kNumber,
       L"cycles per time spread, above 0 (TYP 0, 1, 2, 5, 6); derivative order 0.5 to 1000 (TYP 3); TYP 4 ignores "
       L"it, give any number"},
      {L"ACUT", EInputKind::kNumber, kRequired, 0.0, L"kernel half length in time spreads"},
      {L"TYP", EInputKind::kNumber, kRequired, 0.0, 6.0,
       L"wavelet: 0 Gaussian, 1 generalised Gaussian, 2 Laplace, 3 derivative of a Gaussian, 4 Mexican hat, 5 "
       L"Gaussian with correction term, 6 narrow Gaussian"},
      {L"O", EInputKind::kNumber, L"exponent of TYP 1, above 0; the other types ignore it, give any number"},
      {L"FMT", EInputKind::kNumber,
       L"WR / WI: 0 real / imaginary part, 1 power / phase, 2 real part, 3 imaginary part, 4 power, 5 phase, 6 "
       L"power / absolute phase, 7 level in dB / phase, 8 level / absolute phase, 9 absolute phase, 10 as 1; other "
       L"whole numbers as 0"},
      // The phase mask: magnitudes from MAMI to MAMX keep their phase, others
      // take MPV. It is set by numbers only: anything else gives 0, 1 and 0.
      SInputDecl{L"MAMI", EInputKind::kNumber, 0.0, 0.0, L"smallest magnitude whose phase is kept"}.ScalarOnly(),
      SInputDecl{L"MAMX", EInputKind::kNumber, 1.0, -kUnbounded, 1.0,
                 L"largest magnitude whose phase is kept, at most 1"}
          .ScalarOnly(),
      SInputDecl{L"MPV", EInputKind::kNumber, 0.0, L"value written for a phase outside MAMI to MAMX"}.ScalarOnly()};
  static constexpr SOutputDecl kOutputs[] = {
      {L"WR", L"first result per channel, by FMT"},
      {L"WI", L"second result per channel, by FMT (0 where FMT gives one result); phases in radians"},
      {L"FR", L"channel frequencies (FB + k) DF in Hz"},
      {L"BW", L"c f for each channel, c the cycles per time spread"},
      {L"TW", L"f / (2 pi c) for each channel: the frequency spread of its Gaussian in Hz"}};
  static constexpr SAtomDescription kDescription{
      L"MORLET", kInputs, kOutputs, L"wavelet coefficients of a frame at its centre, one channel per frequency of a "
      L"linear grid"};
  // The ids are looked up by name at compile time, so they follow the table when its entries are
  // reordered; a renamed entry must be renamed here too.
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kSp = InputOf(kInputs, L"SP");
  static constexpr InputId kSr = InputOf(kInputs, L"SR");
  static constexpr InputId kDf = InputOf(kInputs, L"DF");
  static constexpr InputId kFb = InputOf(kInputs, L"FB");
  static constexpr InputId kLb = InputOf(kInputs, L"LB");
  static constexpr InputId kF0 = InputOf(kInputs, L"F0");
  static constexpr InputId kAcut = InputOf(kInputs, L"ACUT");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kO = InputOf(kInputs, L"O");
  static constexpr InputId kFmt = InputOf(kInputs, L"FMT");
  static constexpr InputId kMami = InputOf(kInputs, L"MAMI");
  static constexpr InputId kMamx = InputOf(kInputs, L"MAMX");
  static constexpr InputId kMpv = InputOf(kInputs, L"MPV");
  static constexpr OutputId kWr = OutputOf(kOutputs, L"WR");
  static constexpr OutputId kWi = OutputOf(kOutputs, L"WI");
  static constexpr OutputId kFr = OutputOf(kOutputs, L"FR");
  static constexpr OutputId kBw = OutputOf(kOutputs, L"BW");
  static constexpr OutputId kTw = OutputOf(kOutputs, L"TW");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  bool WholeNumber(InputId id, int* pValue);
  bool RefuseFault(CMorletBank::EFault fault);

  // Holds the kernels and also the result arrays that Compute copies from after each analysis.
  CMorletBank m_bank;
  // The phase mask as read at preparation: lowest and highest magnitude that keep their phase, and
  // the value written for the others.
  double m_dLow = 0.0;
  double m_dHigh = 1.0;
  double m_dMasked = 0.0;
};

// Reads an input that must be a whole number fitting an int. On refusal the message is already set
// and *pValue is left as it was, so callers just return false.
bool MorletAtom::WholeNumber(InputId id, int* pValue) {
  const double value = Number(id);
  // NaN differs from itself and fails the first test; infinity equals its own truncation and is
  // caught by the second. 3.5 is refused, 2147483647 passes, and -2147483648 is refused although
  // an int could hold it.
  if (value != std::trunc(value) || !(std::fabs(value) < 2147483648.0)) return Refuse(L"{} is no whole number", id);
  *pValue = static_cast<int>(value);
  return true;
}

// Turns the bank's fault into a message naming the inputs behind it; true means there was no fault
// and Setup may go on. Faults traced to input values are refusals, while an overlong kernel or
// lack of memory is a failure.
bool MorletAtom::RefuseFault(CMorletBank::EFault fault) {
  using EFault = CMorletBank::EFault;
  switch (fault) {
    case EFault::kNone: return true;
    case EFault::kBadRate: return Refuse(L"{} is no rate above 0", kSr);
    case EFault::kBadType: return Refuse(L"{} out of range 0 to 6", kTyp);
    case EFault::kNoChannels: return Refuse(L"{} exceeds {}", kFb, kLb);
    // Names both ends of the grid, since the frequencies run from FB x DF to LB x DF. FB = 0 with
    // DF = 50, for instance, puts the first channel at 0 Hz.
    case EFault::kFrequencyNotPositive:
      return Refuse(L"a channel frequency {} x {} to {} x {} is not above 0", kFb, kDf, kLb, kDf);
    case EFault::kFactorNotPositive: return Refuse(L"{} is not above 0", kF0);
    case EFault::kOrderOutOfRange: return Refuse(L"{}, the order of {} 3, out of range 0.5 to 1000", kF0, kTyp);
    case EFault::kExponentNotPositive: return Refuse(L"{}, the exponent of {} 1, is not above 0", kO, kTyp);
    case EFault::kBadCut: return Refuse(L"{} out of range 0 to inf", kAcut);
    case EFault::kKernelTooLong: return Fail(L"the kernel of the lowest channel is longer than 2^24 samples");
    // Leaves the switch for the shared ending below, which would also take a fault value that has
    // no case of its own.
    case EFault::kNoMemory: break;
  }
  return Fail(L"no memory for the wavelet kernels");
}

bool MorletAtom::Setup() {
  // A trial ends here with success, before any input is read, kernel built or output shaped.
  if (IsTrial()) return true;
  // Both limits are read before they are compared. MAMI 2 with MAMX 1 is refused, but MAMI 2 with
  // no number in MAMX is accepted and leaves the range 2 to 1.
  m_dLow = ScalarOrDefault(kMami);
  m_dHigh = ScalarOrDefault(kMamx);
  // Without a number MAMX the mask ends at 1, whatever MAMI.
  if (IsScalarValue(Value(kMamx)) && m_dHigh < m_dLow) return Refuse(L"{} below {}", kMamx, kMami);
  m_dMasked = ScalarOrDefault(kMpv);

  SMorletSettings settings;
  settings.m_dRate = Number(kSr);
  settings.m_dSpacing = Number(kDf);
  settings.m_dF0 = Number(kF0);
  settings.m_dCut = Number(kAcut);
  settings.m_dOrder = Number(kO);
  // Stops at the first input that is not whole, so the message names that one. This must come
  // before Build, which needs the four integers in the settings.
  if (!WholeNumber(kFb, &settings.m_nFirst) || !WholeNumber(kLb, &settings.m_nLast) ||
      !WholeNumber(kTyp, &settings.m_nType) || !WholeNumber(kFmt, &settings.m_nFormat))
    return false;
  if (!RefuseFault(m_bank.Build(settings))) return false;

  // The channel count is known only once Build has succeeded, and the five outputs are all shaped
  // to it.
  const int n = m_bank.Count();
  // An empty span means the output could not be shaped; after a failure on WR, WI is not tried.
  if (ShapeVector(kWr, n).empty() || ShapeVector(kWi, n).empty())
    return Refuse(L"{} and {} cannot be shaped", kWr, kWi);
  // Written once here and not touched by Compute. The pointers lead into the bank's own arrays and
  // are copied from at once.
  const std::pair<OutputId, const double*> constants[] = {
      {kFr, m_bank.Frequencies()}, {kBw, m_bank.Bandwidths()}, {kTw, m_bank.TimeWidths()}};
  for (const auto& [id, values] : constants) {
    const std::span<double> out = ShapeVector(id, n);
    if (out.empty()) return Refuse(L"{}, {} and {} cannot be shaped", kFr, kBw, kTw);
    std::copy_n(values, n, out.begin());
  }
  return true;
}

// The length of X is taken anew from each frame; Setup does not look at it, so the kernels do not
// depend on it.
bool MorletAtom::Compute() {
  const std::span<const double> x = ElementsOf(In(kX));
  const CShellData& sp = In(kSp);
  // Without a number in SP the frame counts as starting at sample 0, so absolute phases then refer
  // to the frame's own first sample.
  const double position = sp.GetType() == CShellData::TypeScalar ? sp.GetScalar() : 0.0;
  // Must run before Real and Imaginary are read, as those hold the results of the latest analysis.
  m_bank.Analyse(x.data(), static_cast<int>(x.size()), position, m_dLow, m_dHigh, m_dMasked);
  const std::span<double> wr = ElementsOf(Out(kWr));
  const std::span<double> wi = ElementsOf(Out(kWi));
  const size_t n = static_cast<size_t>(m_bank.Count());
  // Copies no more than the output has room for; should it be shorter than the channel count, the
  // lowest channel indices are the ones kept.
  std::copy_n(m_bank.Real(), std::min(n, wr.size()), wr.begin());
  std::copy_n(m_bank.Imaginary(), std::min(n, wi.size()), wi.begin());
  return true;
}

}  // namespace

void RegisterMorletAtom() { RegisterAtom<MorletAtom>(); }
