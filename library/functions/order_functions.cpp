/*
 * Answers script calls by checking the argument shapes, turning them into plain vectors and
 * numbers, leaving the numeric work to the order analysis kit and the FFT, and filling result; a
 * false return means bad arguments or a failed step. The order spectrum functions share one reader
 * for step, points and floor, so these sit at the same argument positions in both. Spectra are
 * addressed by bin: order o at rotation frequency f1 lies at bin o * f1 / df. Sig2OSp first makes
 * its own magnitude spectrum and then samples it just as ASp2OSp samples a given one.
 */
#include "library/functions/order_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/kit/order_analysis.h"
#include "dsp/vec/fft.h"
#include "dsp/vec/status.h"

namespace {

// A 1 x 1 argument greater than 0.
bool Positive(const CNumMatrix& m, double& value) {
  // Written as a negated comparison so that NaN is refused along with 0 and negative values.
  if (!m.IsScalar() || !(ScalarValue(m) > 0.0)) return false;
  value = ScalarValue(m);
  return true;
}

// A scalar or a vector: its elements.
bool Values(const CNumMatrix& m, std::vector<double>& values) {
  // Only GetRows() elements are copied, so a matrix with several columns has to be refused first.
  if (!m.IsScalar() && !m.IsVector()) return false;
  values.assign(Elements(m), Elements(m) + m.GetRows());
  return true;
}

// The order spectrum settings after the first three arguments: step, points
// and floor, each with its default when not 1 x 1.
struct SOrderGrid {
  double m_dStep = 0.1;
  int32_t m_nPoints = 500;
  double m_dFloor = 0.0;
  bool Read(int32_t argCount, const CNumMatrix* args) {
    m_dStep = ScalarOr(argCount, args, 3, 0.1);
    m_dFloor = ScalarOr(argCount, args, 5, 0.0);
    return CountOr(argCount, args, 4, 500, m_nPoints) && m_dStep > 0.0 && m_nPoints >= 2;
  }
};

bool VectorOf(const std::vector<double>& values, CNumMatrix& result) {
  if (!result.Allocate(static_cast<int>(values.size()), 1)) return false;
  std::copy(values.begin(), values.end(), Elements(result));
  return true;
}

}  // namespace

ZEQ_BUILTIN(BuiltinTicks2F1) {
  const CNumMatrix& t = args[0];
  double fs = 0, ppr = 0;
  if (!t.IsVector() || !Positive(args[1], fs) || !Positive(args[2], ppr)) return false;
  const int n = t.GetRows();
  // Without a 1 x 1 frame length the whole signal gives a single frequency.
  if (argCount < 4 || !args[3].IsScalar()) return result.CreateFilled(TachoFrequency(Elements(t), n, fs, ppr), 1, 1);
  const int length = TruncatedOption(ScalarValue(args[3]));
  const int step = TruncatedOption(ScalarOr(argCount, args, 4, length));
  // The step must be at least 1 for the loop to end, and n >= length guarantees at least one
  // frame.
  if (length < 5 || step < 1 || step > length || n < length) return false;
  std::vector<double> frames;
  // A tail shorter than a frame is dropped: 1000 samples with length 400 and step 300 give frames
  // at 0, 300 and 600, while 900 leaves only 100 samples.
  for (int start = 0; n - start >= length; start += step) {
    frames.push_back(TachoFrequency(Elements(t) + start, length, fs, ppr));
  }
  return VectorOf(frames, result);
}

ZEQ_BUILTIN(BuiltinASp2OSp) {
  const CNumMatrix& a = args[0];
  double df = 0, f1 = 0;
  SOrderGrid grid;
  if (!a.IsVector() || !Positive(args[1], df) || !Positive(args[2], f1) || !grid.Read(argCount, args)) return false;
  if (!result.CreateFilled(grid.m_dFloor, grid.m_nPoints, 1)) return false;
  // The third argument is bins per grid point: df = 1, f1 = 10 and step 0.1 give 1. The floor
  // reaches the output only through the fill above.
  SampleOrderGrid(Elements(a), a.GetRows(), f1 / df * grid.m_dStep, grid.m_nPoints, Elements(result));
  return true;
}

ZEQ_BUILTIN(BuiltinOTrack1) {
  const CNumMatrix& a = args[0];
  double df = 0, f1 = 0;
  std::vector<double> orders;
  if (!a.IsVector() || !Positive(args[1], df) || !Positive(args[2], f1) || !Values(args[3], orders)) return false;
  const double width = ScalarOr(argCount, args, 4, 0.1), floor = ScalarOr(argCount, args, 5, 0.0);
  const int m = a.GetRows();
  const double ratio = f1 / df;
  std::vector<double> levels;
  for (double o : orders) {
    // The band is widened to whole bins. Order 2, width 0.1 and ratio 10 span 19.5 to 20.5, which
    // becomes bins 19 to 21.
    const int lo = std::max(0, TruncatedOption((o - width / 2) * ratio));
    // An order far beyond the spectrum truncates to the largest integer:
    // the bin after its band's end is counted in 64 bits.
    const int hi = static_cast<int>(std::min<int64_t>(m - 1, int64_t{TruncatedOption((o + width / 2) * ratio)} + 1));
    // A band that starts past the last bin has lo > hi: order 10 at ratio 10 starts at bin 99, but
    // 50 bins end at 49.
    const double level = lo > hi ? floor : PeakLevel(Elements(a), m, lo, hi);
    levels.push_back(level > floor ? level : floor);
  }
  return VectorOf(levels, result);
}

ZEQ_BUILTIN(BuiltinZFFunc1) {
  const CNumMatrix& l = args[0];
  double df = 0, f1 = 0;
  std::vector<double> orders, widths;
  if (argCount < 5 || !l.IsVector() || !Positive(args[1], df) || !Positive(args[2], f1) || !Values(args[3], orders) ||
      !Values(args[4], widths)) {
    return false;
  }
  const size_t bands = orders.size();
  if (widths.size() == 1) widths.assign(bands, widths[0]);
  if (widths.size() != bands) return false;
  // Rows are the total, the part outside the bands, the part inside them, then one row per band;
  // column 0 holds power, column 1 unmasked power.
  if (!result.CreateFilled(0.0, static_cast<int>(bands) + 3, 2)) return false;
  double* power = result.GetColumnPtr(0);
  double* unmasked = result.GetColumnPtr(1);
  for (const STonalPeak& peak : TonalPeaksMasking(Elements(l), l.GetRows(), df)) {
    power[0] += peak.m_dPower;
    unmasked[0] += peak.m_dUnmasked;
    for (size_t i = 0; i < bands; ++i) {
      const double lo = f1 * orders[i] - f1 * widths[i] / 2, hi = f1 * orders[i] + f1 * widths[i] / 2;
      if (peak.m_dFrequency < lo || peak.m_dFrequency > hi) continue;
      power[3 + i] += peak.m_dPower;
      unmasked[3 + i] += peak.m_dUnmasked;
      power[2] += peak.m_dPower;
      unmasked[2] += peak.m_dUnmasked;
    }
  }
  power[1] = power[0] - power[2];
  unmasked[1] = unmasked[0] - unmasked[2];
  const int rows = result.GetRows();
  for (int r = 0; r < rows; ++r) {
    // Sums stay linear up to here because decibels cannot be added. The threshold keeps zero and
    // negative values out of log10.
    power[r] = power[r] > 1.1754943508222875e-38 ? std::max(10.0 * std::log10(power[r]), -100.0) : -100.0;
    unmasked[r] = unmasked[r] > 1.1754943508222875e-38 ? std::max(10.0 * std::log10(unmasked[r]), -10.0) : -10.0;
  }
  return true;
}

// The amplitude spectrum of the signal, zero-padded to a power of two, on
// the order grid.
ZEQ_BUILTIN(BuiltinSig2OSp) {
  const CNumMatrix& x = args[0];
  double fs = 0, f1 = 0;
  SOrderGrid grid;
  if (!x.IsVector() || !Positive(args[1], fs) || !Positive(args[2], f1) || !(f1 < fs / 4) ||
      !grid.Read(argCount, args)) {
    return false;
  }
  const int length = x.GetRows();
  int order = 0;
  while ((1 << order) < length) ++order;
  const int m = 1 << order;
  // The padded length is the next power of two, so 1000 samples become 1024; the output holds m /
  // 2 + 1 pairs of real and imaginary parts.
  std::vector<double> signal(m, 0.0), spectrum(m + 2);
  std::copy(Elements(x), Elements(x) + length, signal.begin());
  vec::RealFft fft;
  if (fft.Init(order) != vec::kOk || fft.Forward(signal, spectrum) != vec::kOk) return false;
  std::vector<double> magnitudes(m / 2 + 1);
  for (int k = 0; k <= m / 2; ++k) magnitudes[k] = std::sqrt(spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1]);
  if (!result.CreateFilled(grid.m_dFloor, grid.m_nPoints, 1)) return false;
  // Bin spacing follows the padded length: fs = 1000 and m = 1024 give about 0.977 Hz, so f1 = 50
  // and step 0.1 advance 5.12 bins per point.
  SampleOrderGrid(magnitudes.data(), m / 2 + 1, f1 * grid.m_dStep / (fs / m), grid.m_nPoints, Elements(result));
  return true;
}
