/*
 * Checks the IIR and FIR filter classes by what they do to signals: sine gains, impulse responses
 * small enough to work out by hand, and sample-for-sample comparison of runs that are split, done
 * in place or stopped. Most comparisons between runs demand exact equality, because the same
 * arithmetic on the same history must give the same bits however the input is cut up. State lives
 * in the filter objects, so a test either asks for a reset, carries the histories over, or relies
 * on a long run to flush them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <numeric>
#include <type_traits>
#include <vector>

#include "dsp/filters/fir_filter.h"
#include "dsp/filters/iir_design.h"
#include "dsp/filters/iir_filter.h"

namespace {

// The slow sine rises in frequency with i while the cosine stays fast, so a wrong delay or a lost
// history shows up in the output.
std::vector<double> Chirp(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = std::sin(0.0005 * i * i) + 0.25 * std::cos(1.9 * i);
  return x;
}

// Steady-state gain of a filter for a sine of frequency f (cycles per sample).
template <typename Filter>
double SineGain(Filter& filter, double f) {
  // The FIR branch does not clear the delay line, so a second call on the same filter starts with
  // the tail of the previous sine. That tail has left a 101-tap line long before the second half
  // is measured.
  const int n = 4000;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) x[i] = std::sin(2 * std::numbers::pi * f * i);
  int outputs = n;  // a decimating filter delivers fewer
  if constexpr (std::is_same_v<Filter, CIirFilter>) outputs = filter.Process(x.data(), y.data(), n, true);
  else filter.Process(x.data(), y.data(), n);
  double peak = 0;
  // Only the second half counts, which leaves the start-up transient out. For a plain filter that
  // is outputs 2000 to 3999. The peak is taken over samples, so it can fall slightly short of the
  // sine's true amplitude.
  for (int i = outputs / 2; i < outputs; ++i) peak = std::max(peak, std::fabs(y[i]));
  return peak;
}

TEST(IirFilterTest, DesignsByEdges) {
  struct Case {
    double f1, f2;
    bool bandStop, ok;
    double passFrequency, stopFrequency;
  };
  // A refused case leaves its two probe frequencies at 0, since the loop moves on before measuring
  // any gain.
  const Case cases[] = {
      {0, 0.7, false, false, 0, 0},         // a low pass at 0.5, refused by the design
      {0.3, 0.3, false, false, 0, 0},
      {0.4, 0.2, false, false, 0, 0},
      {-1, 0.1, false, true, 0.02, 0.3},    // low pass
      {0.1, 0.6, false, true, 0.4, 0.01},   // high pass at 0.1
      {0.1, 0.2, false, true, 0.15, 0.4},   // band pass
      {0.1, 0.2, true, true, 0.4, 0.15},    // band stop
  };
  for (const Case& c : cases) {
    CIirFilter filter;
    EXPECT_EQ(filter.Design(c.f1, c.f2, 4, 0, 40, c.bandStop, kIirButterworth), c.ok) << c.f1 << " " << c.f2;
    EXPECT_EQ(filter.IsDesigned(), c.ok);
    if (!c.ok) continue;
    EXPECT_NEAR(SineGain(filter, c.passFrequency), 1, 0.02) << c.f1 << " " << c.f2;
    EXPECT_LT(SineGain(filter, c.stopFrequency), 0.02) << c.f1 << " " << c.f2;
  }
  CIirFilter filter;
  ASSERT_TRUE(filter.Design(0, 0.2, 4, 1, 40, false, kIirChebyshev));
  // A low pass keeps the order it was asked for, so order 4 gives 4 + 1 coefficients on each side.
  // A band kind would double the order.
  EXPECT_EQ(filter.Denominator().size(), 5u);
  EXPECT_EQ(filter.Numerator().size(), 5u);
}

TEST(IirFilterTest, DecimatorOutputsEveryFactorthSample) {
  CIirFilter filter;
  // Factors 1 and 51 are refused, while 8 and 4 below are accepted.
  EXPECT_FALSE(filter.DesignDecimator(1, 4, 0, 40, kIirButterworth));
  EXPECT_FALSE(filter.DesignDecimator(51, 4, 0, 40, kIirButterworth));
  ASSERT_TRUE(filter.DesignDecimator(8, 4, 0, 40, kIirButterworth));
  // Copying the coefficients into a second object gives the same filter without the decimation, so
  // its gain can be measured on each sample.
  CIirFilter undecimated;
  ASSERT_TRUE(undecimated.SetCoefficients(filter.Denominator(), filter.Numerator()));
  EXPECT_NEAR(SineGain(undecimated, 0.0625), std::sqrt(0.5), 0.01);  // -3 dB at 0.5 / 8

  // Factor 4 puts the cut-off at 0.5 / 4 = 0.125, so a plain low pass with that edge must agree at
  // the samples that are kept.
  ASSERT_TRUE(filter.DesignDecimator(4, 4, 0, 40, kIirButterworth));
  CIirFilter plain;
  ASSERT_TRUE(plain.Design(0, 0.125, 4, 0, 40, false, kIirButterworth));
  std::vector<double> x = Chirp(12), reference(12);
  plain.Process(x.data(), reference.data(), 10, true);
  std::vector<double> y = x;  // in place
  // Ten inputs complete two groups of four, whose last samples are 3 and 7. Inputs 8 and 9 stay
  // pending in the filter.
  EXPECT_EQ(filter.Process(y.data(), y.data(), 10, true), 2);
  EXPECT_DOUBLE_EQ(y[0], reference[3]);
  EXPECT_DOUBLE_EQ(y[1], reference[7]);
  // The result counts outputs since the last reset, not those of this call: the two new inputs
  // complete the third group, and 12 / 4 = 3.
  EXPECT_EQ(filter.Process(x.data() + 10, y.data(), 2, false), 3);
}

TEST(IirFilterTest, TwoHalvesWithTheStateCarriedEqualOneRun) {
  const std::vector<double> x = Chirp(1000);
  CIirFilter whole;
  ASSERT_TRUE(whole.Design(0.05, 0.2, 4, 1, 50, false, kIirElliptic));
  std::vector<double> once(x.size());
  whole.Process(x.data(), once.data(), 1000, true);

  // The first half through one object, its histories handed to a second one.
  CIirFilter first, second;
  ASSERT_TRUE(first.Design(0.05, 0.2, 4, 1, 50, false, kIirElliptic));
  ASSERT_TRUE(second.SetCoefficients(first.Denominator(), first.Numerator()));
  std::vector<double> halves(x.size());
  first.Process(x.data(), halves.data(), 400, true);
  // Both histories are needed, because the recursion reads past outputs as well as past inputs.
  // Copying just one would make the second part start from the wrong state.
  std::copy(first.InputHistory().begin(), first.InputHistory().end(), second.InputHistory().begin());
  std::copy(first.OutputHistory().begin(), first.OutputHistory().end(), second.OutputHistory().begin());
  // The last argument is false here so that the histories just copied in are used instead of being
  // cleared.
  second.Process(x.data() + 400, halves.data() + 400, 600, false);
  EXPECT_EQ(halves, once);

  // Sample by sample (the path decimation takes) gives the very same values.
  whole.Reset(false);
  for (size_t i = 0; i < x.size(); ++i) {
    double v = x[i];
    whole.ProcessSample(v);
    ASSERT_EQ(v, once[i]) << i;
  }

  std::vector<float> single(x.begin(), x.end()), singleOut(x.size());
  whole.ProcessFloat(single.data(), singleOut.data(), 1000, true);
  // Single precision rounds the inputs and outputs, so this comparison needs a tolerance where the
  // ones above are exact.
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(singleOut[i], once[i], 1e-5);
}

TEST(IirFilterTest, GivenCoefficientsAndEmptyFilters) {
  CIirFilter filter;
  double x = 3;
  EXPECT_TRUE(filter.ProcessSample(x));  // no design: passed through
  EXPECT_EQ(x, 3);
  const double a[] = {2, -1}, b[] = {4};
  ASSERT_TRUE(filter.SetCoefficients(a, b));  // y = (4 x + y(t-1)) / 2
  std::vector<double> impulse = {1, 0, 0}, out(3);
  filter.Process(impulse.data(), out.data(), 3, true);
  // The impulse gives 4 / 2 = 2, and each later output is half the one before: 2 / 2 = 1, then 1 /
  // 2 = 0.5. The leading 2 shows that the coefficients need not arrive normalised.
  EXPECT_EQ(out, (std::vector<double>{2, 1, 0.5}));
  const double zero[] = {0, 1};
  // A zero leading denominator coefficient would have to be divided by. The refusal also drops the
  // filter set before, as the next check shows.
  EXPECT_FALSE(filter.SetCoefficients(zero, b));
  EXPECT_FALSE(filter.IsDesigned());
  filter.Free();
  EXPECT_EQ(filter.GetDecimation(), 1);
}

TEST(FirFilterTest, DesignLengthsAndShapes) {
  struct Case {
    double f1, f2;
    int length;
    bool ok;
    int taps;
  };
  // Lengths are raised to at least 5 and then made odd: 4 and -3 give 5, 6 gives 7 and 31 stays.
  // The pair 0.5, 0.6 fails because the upper edge is cut back to 0.5, which leaves no band.
  const Case cases[] = {{0, 0.1, 4, true, 5}, {0, 0.1, 6, true, 7}, {0, 0.1, -3, true, 5},
                        {0.2, 0.1, 31, false, 0}, {0.5, 0.6, 31, false, 0}, {0.1, 0.3, 31, true, 31}};
  for (const Case& c : cases) {
    CFirFilter filter;
    EXPECT_EQ(filter.Design(c.f1, c.f2, c.length), c.ok);
    EXPECT_EQ(filter.GetLength(), c.taps);
  }
  CFirFilter highPass;
  ASSERT_TRUE(highPass.Design(0.1, 0.5, 41));
  EXPECT_DOUBLE_EQ(highPass.Coefficients()[20], 1 - 2 * 0.1);  // the window is 1 at the centre
  // The sum of the taps is the gain at frequency zero, which a high pass must bring close to 0.
  const double sum = std::accumulate(highPass.Coefficients().begin(), highPass.Coefficients().end(), 0.0);
  EXPECT_NEAR(sum, 0, 0.01);
  CFirFilter bandPass;
  ASSERT_TRUE(bandPass.Design(0.1, 0.2, 101));
  EXPECT_NEAR(SineGain(bandPass, 0.15), 1, 0.01);
  EXPECT_LT(SineGain(bandPass, 0.35), 0.01);
}

TEST(FirFilterTest, ImpulseResponseCountingAndState) {
  CFirFilter filter;
  std::vector<double> x = {1, 2, 3}, y(3);
  EXPECT_EQ(filter.Process(x.data(), y.data(), 3), 3);  // no design: copied and counted
  EXPECT_EQ(y, x);
  ASSERT_TRUE(filter.Design(0, 0.2, 9));
  std::vector<double> impulse(12, 0.0), response(12);
  impulse[0] = 1;
  // The count is 12 and not 15, because the design restarted it after the three copied samples.
  EXPECT_EQ(filter.Process(impulse.data(), response.data(), 12), 12);
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(response[i], filter.Coefficients()[8 - i]);
  // With nine taps the impulse has left the line by output 9, so the result is exactly zero and
  // not merely small.
  EXPECT_EQ(response[10], 0);

  const std::vector<double> signal = Chirp(300);
  CFirFilter once, twice;
  once.Design(0.05, 0.3, 21);
  twice.Design(0.05, 0.3, 21);
  std::vector<double> whole(300), halves = signal;
  once.Process(signal.data(), whole.data(), 300);
  twice.Process(halves.data(), halves.data(), 120);  // in place
  twice.Process(halves.data() + 120, halves.data() + 120, 180);
  EXPECT_EQ(halves, whole);
  // Each output weighs the last 21 inputs, oldest first, however often the line went round.
  const std::span<const double> taps = once.Coefficients();
  for (int i = 0; i < 300; ++i) {
    double expected = 0;
    // Inputs before the start count as zero, so the sum skips their taps: at i = 5 it begins with
    // k = 15, which pairs with signal[0].
    for (int k = std::max(0, 20 - i); k < 21; ++k) expected += taps[k] * signal[i - 20 + k];
    EXPECT_NEAR(whole[i], expected, 1e-12) << i;
  }
}

// A filter of millions of taps, or one run over a long signal, asks its
// stop test once per block of work and gives up when it says yes.
TEST(FirFilterTest, LongDesignsAndRunsGiveUpWhenStopped) {
  int questions = 0;
  // The counter stays positive, so this test never says stop and only records how often it was
  // asked.
  const std::function<bool()> never = [&questions] { return ++questions < 0; };
  CFirFilter plain, asking;
  ASSERT_TRUE(plain.Design(0.1, 0.2, 1 << 21));
  ASSERT_TRUE(asking.Design(0.1, 0.2, 1 << 21, never));
  EXPECT_TRUE(std::ranges::equal(asking.Coefficients(), plain.Coefficients()));
  const int designQuestions = questions;
  EXPECT_GT(designQuestions, 4);
  // Stopping at the first, a middle and the very last question covers each stage of the design.
  // Even the last one must leave the filter empty rather than half built.
  for (int from : {1, designQuestions / 2, designQuestions}) {
    int asked = 0;
    CFirFilter stopped;
    EXPECT_FALSE(stopped.Design(0.1, 0.2, 1 << 21, [&] { return ++asked >= from; })) << from;
    EXPECT_EQ(stopped.GetLength(), 0);
    EXPECT_EQ(asked, from);  // nothing more is asked once it said stop
  }

  const std::vector<double> signal = Chirp(1 << 16);
  // The value -1 marks samples not yet written, which lets the end of the filtered part be found
  // afterwards.
  std::vector<double> whole(signal.size()), part(signal.size(), -1.0);
  CFirFilter once, twice;
  ASSERT_TRUE(once.Design(0.05, 0.3, 101));
  ASSERT_TRUE(twice.Design(0.05, 0.3, 101));
  questions = 0;
  ASSERT_TRUE(once.Process(signal.data(), whole.data(), static_cast<int>(signal.size()), never));
  EXPECT_GT(questions, 2);
  int asked = 0;
  const int n = static_cast<int>(signal.size());
  // The question comes before each block, so a yes to the third leaves exactly two blocks done.
  EXPECT_FALSE(twice.Process(signal.data(), part.data(), n, [&] { return ++asked == 3; }));
  // Two blocks were filtered, as a run without a stop filters them; the rest is untouched.
  const auto filtered = std::ranges::find(part, -1.0) - part.begin();
  EXPECT_GT(filtered, 0);
  EXPECT_TRUE(std::equal(part.begin(), part.begin() + filtered, whole.begin()));
  EXPECT_TRUE(std::all_of(part.begin() + filtered, part.end(), [](double v) { return v == -1.0; }));
}

}  // namespace
