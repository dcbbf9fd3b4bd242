// ORDERSPEK: amplitudes and phases of a table of shaft orders, one analysis
// per cycle at a position that advances by SAMPLES: by the transform of a
// block resampled in the angle domain from the tracking-lowpassed signal
// (WSIZE 0), or by least squares fits of the orders' sines and cosines,
// square and solved by LU (WSIZE < 0, samples -WSIZE apart) or over a window
// of WSIZE samples solved by a damped SVD. The shaft angle comes from the
// tacho at the first cycle, which also leaves it in angle.txt in TEMPDIR.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/order_line_format.h"
#include "atoms/analysis/order_recording.h"
#include "dsp/kit/angle_block_fft.h"
#include "dsp/kit/angle_resampling.h"
#include "dsp/kit/order_fit.h"
#include "dsp/kit/tacho_angle.h"
#include "dsp/kit/tracking_lowpass.h"
#include "platform/files/file_io.h"
#include "platform/files/replace_file.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/core/shell_env.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

namespace {

// The angle per sample as text, one "%e" line each, replacing the file whole
// (a failed write leaves the old one).
bool WriteAngleFile(const std::string& path, std::span<const double> angle) {
  return platform::ReplaceFileWith(path, [&](int fd) {
    std::string chunk;
    char line[32];
    for (size_t i = 0; i < angle.size(); ++i) {
      const int length = std::snprintf(line, sizeof line, "%e\n", angle[i]);
      chunk.append(line, static_cast<size_t>(std::max(length, 0)));
      if (chunk.size() < 65536 && i + 1 < angle.size()) continue;
      if (!platform::WriteAll(fd, chunk)) return false;
      chunk.clear();
    }
    return true;
  });
}

// Steps and windows beyond any fit, and fits beyond a dense system of this
// many columns, refused before they exhaust memory.
constexpr double kMaxStep = 1 << 30;
constexpr int kMaxColumns = 4096;
constexpr int kMaxFftLines = 1 << 20;

class OrderSpekAtom : public AtomOf<OrderSpekAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"WAVORD", EInputKind::kText, L"name of the mono WAVE item of the tacho signal"},
      {L"TICKORD", EInputKind::kNumber, L"tacho pulses per shaft revolution"},
      {L"WAVSIG", EInputKind::kText, L"name of the mono WAVE item of the signal, as long as WAVORD"},
      {L"SAMPLES", EInputKind::kInteger, L"samples the analysis position advances per cycle"},
      {L"ORDTAB", EInputKind::kText,
       L"name of an extended TABLE item of two fields, a row per order: the order, its number of harmonics"},
      {L"WSIZE", EInputKind::kNumber, kRequired, -kMaxStep, kMaxStep,
       L"mode: 0 angle-domain FFT; below 0 exact fit of the orders with sample step -WSIZE; above 0 least-squares "
       L"fit over WSIZE samples"},
      {L"MCOND", EInputKind::kNumber, L"WSIZE above 0: relative rank tolerance of the fit (at least 2^-22)"},
      {L"SIGMA", EInputKind::kNumber, L"WSIZE above 0: damping added to every singular value kept"},
      {L"ORDEPS", EInputKind::kNumber, L"orders closer than this share their lines"},
      {L"DELTA", EInputKind::kNumber, L"WSIZE 0: ripple of the order-tracking lowpass; 0 or less: no lowpass"},
      {L"WIDTH", EInputKind::kNumber, L"WSIZE 0: lowpass transition width as a fraction of the sampling rate"},
      {L"FJIT", EInputKind::kNumber,
       L"WSIZE 0: speed change, as a fraction of the transition width, that makes a new lowpass"},
      {L"OUTTYP", EInputKind::kNumber,
       L"output form (P power, ph phase, ph' phase to the position's angle), WC / WS: 1 P / ph, 2 cosine, 3 sine, 4 "
       L"P, 5 ph, 6 P / ph', 7 dB / ph, 8 dB / ph', 9 ph', 10 as 1, other cosine / sine"},
      // The phase mask: amplitudes from MAMI to MAMX keep their phase, others
      // take MPV. It is set by scalars only: anything else gives 0, 1 and 0.
      SInputDecl{L"MAMI", EInputKind::kNumber, 0.0, 0.0, L"phases are kept where the power is at least MAMI squared"}
          .ScalarOnly(),
      SInputDecl{L"MAMX", EInputKind::kNumber, 1.0, -kUnbounded, 1.0, L"and at most MAMX squared, at most 1"}
          .ScalarOnly(),
      SInputDecl{L"MPV", EInputKind::kNumber, 0.0, L"value written in place of a phase outside MAMI to MAMX"}
          .ScalarOnly()};
  static constexpr SOutputDecl kOutputs[] = {
      {L"WS", L"a value per line, the second of the pair OUTTYP chooses (the sine part by default)"},
      {L"WC", L"a value per line, the first of the pair OUTTYP chooses (the cosine part by default)"},
      {L"WORD", L"the order of each line, 0 for line 0"}};
  static constexpr SAtomDescription kDescription{
      L"ORDERSPEK", kInputs, kOutputs,
      L"amplitude and phase of listed shaft orders at a position advancing each cycle, from a tacho and a signal"};
  static constexpr InputId kWavord = InputOf(kInputs, L"WAVORD");
  static constexpr InputId kTickord = InputOf(kInputs, L"TICKORD");
  static constexpr InputId kWavsig = InputOf(kInputs, L"WAVSIG");
  static constexpr InputId kSamples = InputOf(kInputs, L"SAMPLES");
  static constexpr InputId kOrdtab = InputOf(kInputs, L"ORDTAB");
  static constexpr InputId kWsize = InputOf(kInputs, L"WSIZE");
  static constexpr InputId kMcond = InputOf(kInputs, L"MCOND");
  static constexpr InputId kSigma = InputOf(kInputs, L"SIGMA");
  static constexpr InputId kOrdeps = InputOf(kInputs, L"ORDEPS");
  static constexpr InputId kDelta = InputOf(kInputs, L"DELTA");
  static constexpr InputId kWidth = InputOf(kInputs, L"WIDTH");
  static constexpr InputId kFjit = InputOf(kInputs, L"FJIT");
  static constexpr InputId kOuttyp = InputOf(kInputs, L"OUTTYP");
  static constexpr InputId kMami = InputOf(kInputs, L"MAMI");
  static constexpr InputId kMamx = InputOf(kInputs, L"MAMX");
  static constexpr InputId kMpv = InputOf(kInputs, L"MPV");
  static constexpr OutputId kWs = OutputOf(kOutputs, L"WS");
  static constexpr OutputId kWc = OutputOf(kOutputs, L"WC");
  static constexpr OutputId kWord = OutputOf(kOutputs, L"WORD");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // The orders and harmonic counts of the table; false when it is unusable.
  bool ReadOrderTable();
  bool IsFftMode() const { return m_nWsize == 0; }
  // The tacho's angle and speed (and the file), and in FFT mode the filtered
  // signal: once per preparation, at the first cycle.
  void Convert();

  SWholeSignal m_tacho, m_signal;
  std::vector<double> m_orders, m_sine, m_cosine;
  platform::LargeVector<double> m_angle, m_speed, m_filtered;
  std::vector<int> m_counts;
  CAngleBlockFft m_spectrum;
  COrderFit m_fit;
  SOrderLineFormat m_format;
  std::string m_anglePath;
  int32_t m_nWsize = 0, m_nLines = 0;
  int64_t m_nBlock = 0;
  bool m_bConverted = false;
};

bool OrderSpekAtom::ReadOrderTable() {
  ItemShare<CShellTable> table;
  if (!table.Take(*this, Value(kOrdtab)) || table->GetFieldCount(false) != 2) return false;
  CTableLock lock(*table, *GetOwner());
  const int rows = table->GetEntryCount();
  m_orders.assign(static_cast<size_t>(std::max(rows, 0)), 0.0);
  m_counts.assign(m_orders.size(), 0);
  for (int i = 0; i < rows; ++i) {
    double count = 0.0;
    if (!table->GetCellNumber(i, 0, &m_orders[static_cast<size_t>(i)]) || !table->GetCellNumber(i, 1, &count))
      return false;
    m_counts[static_cast<size_t>(i)] = static_cast<int>(SaturatedTrunc(count + 0.5));
  }
  return true;
}

bool OrderSpekAtom::Setup() {
  if (Number(kWsize) != std::trunc(Number(kWsize))) return Refuse(L"{} is no integer", kWsize);
  if (Number(kOuttyp) != std::trunc(Number(kOuttyp))) return Refuse(L"{} is no integer", kOuttyp);
  m_nWsize = static_cast<int32_t>(SaturatedTrunc(Number(kWsize)));
  if (!ReadOrderTable()) return Refuse(L"{} names no extended TABLE item of two numeric fields", kOrdtab);
  std::vector<double> lineOrders;
  if (IsFftMode()) {
    if (m_counts.empty() || m_counts[0] < 1) return Refuse(L"{} has no first row of 1 or more harmonics", kOrdtab);
    if (m_counts[0] > kMaxFftLines) return Refuse(L"{} asks for more than 1048576 harmonics", kOrdtab);
    m_nLines = m_counts[0];
    for (int k = 0; k < m_nLines; ++k) lineOrders.push_back(k * m_orders[0]);
    m_spectrum.Init(m_orders[0], 2 * m_nLines + 1, 0);
  } else {
    if (!m_fit.Init(m_orders, m_counts, Number(kOrdeps)))
      return Refuse(L"{} holds an order within {} of 0", kOrdtab, kOrdeps);
    if (m_fit.Columns() > kMaxColumns) return Refuse(L"{} asks for more than 4096 columns", kOrdtab);
    m_nLines = m_fit.Lines();
    for (int v = 0; v < m_nLines; ++v) lineOrders.push_back(m_fit.LineOrder(v));
  }
  ShapeVector(kWs, m_nLines);
  ShapeVector(kWc, m_nLines);
  const std::span<double> word = ShapeVector(kWord, m_nLines);
  std::copy_n(lineOrders.begin(), std::min(word.size(), lineOrders.size()), word.begin());
  m_sine.assign(static_cast<size_t>(m_nLines) + 1, 0.0);
  m_cosine.assign(m_sine.size(), 0.0);

  const double mami = ScalarOrDefault(kMami), mamx = ScalarOrDefault(kMamx);
  // Without a scalar MAMX the mask ends at 1, whatever MAMI.
  if (IsScalarValue(Value(kMamx)) && mamx < mami) return Refuse(L"{} is below {}", kMamx, kMami);
  m_format = {Integer(kOuttyp), true, mami * mami, mamx * mamx, ScalarOrDefault(kMpv)};
  if (IsTrial()) return true;

  if (!ReadShaftAndSignal(*this, {kWavord, Value(kWavord)}, {kWavsig, Value(kWavsig)}, m_tacho, m_signal))
    return false;
  // A window longer than the signal would only add rows of zeros.
  if (m_nWsize > static_cast<int64_t>(m_signal.m_samples.size()))
    return Refuse(L"{} is longer than {}", kWsize, kWavsig);
  if (m_nWsize < 0) m_fit.UseLu(-m_nWsize);
  else if (m_nWsize > 0) m_fit.UseSvd(m_nWsize, Number(kMcond), Number(kSigma));
  const size_t n = m_signal.m_samples.size();
  // Written whole at the first step.
  m_angle.resize(n);
  m_speed.resize(n);
  m_filtered.resize(IsFftMode() ? n : 0);
  std::wstring folder;
  CShellEnv* pEnv = GetOwner()->GetEnvironment();
  if (!pEnv || !pEnv->GetGlobalVariable(L"TEMPDIR", &folder) || folder.empty()) folder = L"/tmp";
  m_anglePath = platform::NativeFormOf(folder) + "/angle.txt";
  m_nBlock = 0;
  m_bConverted = false;
  return true;
}

void OrderSpekAtom::Convert() {
  const int n = static_cast<int>(m_signal.m_samples.size());
  RampTachoAngle(m_tacho.m_samples.data(), n, Number(kTickord), m_signal.m_dRate, m_angle.data(), m_speed.data());
  // Without a readable folder the analysis goes on without the file.
  WriteAngleFile(m_anglePath, m_angle);
  if (IsFftMode()) {
    const double fs = m_signal.m_dRate, width = Number(kWidth) * fs;
    // The tolerance compares speeds with the width in Hz, as the tracking
    // lowpass of this analysis always has.
    CTrackingLowpass filter(fs, m_counts[0] * m_orders[0], Number(kDelta), width, Number(kFjit) * width);
    filter.Run(m_signal.m_samples.data(), n, [this](int i) { return m_speed[static_cast<size_t>(i)]; },
               m_filtered.data());
  }
  m_bConverted = true;
}

bool OrderSpekAtom::Compute() {
  if (!m_bConverted) Convert();
  const int n = static_cast<int>(m_signal.m_samples.size());
  const double p = static_cast<double>(Integer(kSamples)) * static_cast<double>(m_nBlock);
  double phi = 0.0;
  if (IsFftMode()) {
    const double centre = std::floor(p + 0.5);
    m_spectrum.Analyse(m_angle.data(), m_filtered.data(), n, centre);
    std::copy(m_spectrum.Re().begin(), m_spectrum.Re().end(), m_cosine.begin());
    std::copy(m_spectrum.Im().begin(), m_spectrum.Im().end(), m_sine.begin());
    phi = 2 * std::numbers::pi * AngleAt(m_angle.data(), n, centre);
  } else {
    m_fit.Fit(m_angle.data(), m_signal.m_samples.data(), n, p, m_sine.data(), m_cosine.data());
  }
  const std::span<double> ws = ElementsOf(Out(kWs)), wc = ElementsOf(Out(kWc));
  for (size_t v = 0; v < ws.size() && v < wc.size() && v < static_cast<size_t>(m_nLines); ++v)
    FormatOrderLine(m_format, m_cosine[v], m_sine[v], phi, &wc[v], &ws[v]);
  ++m_nBlock;
  return true;
}

}  // namespace

void RegisterOrderSpekAtom() { RegisterAtom<OrderSpekAtom>(); }
