/*
 * Runs SIGOUT, MIXALL and RESAMPLE in a harness and checks the samples they write, their counters
 * and their error texts. Inputs are given a value of the right shape before Prepare, because
 * channel count and frame length are fixed there; the callback of Run or RunSteady then feeds the
 * values of each cycle. Several output waves are filled with 9 or 99 beforehand, so that a sample
 * left unwritten stands out. The Resample fixture adds a full conversion and a way to measure the
 * resulting sine.
 */
#include <cmath>
#include <numbers>

#include "atoms/elementary/elementary_atoms_test_support.h"
#include "spu/wave_test_support.h"

namespace {

using SignalOutAtoms = ElementaryAtoms;

// The harness gets only the address of the wave. The tests declare the wave before the harness, so
// it is destroyed after it.
void AddWave(CAtomHarness& h, const wchar_t* pszName, CShellWave& wave) {
  h.AddItem(pszName, CShellWave::kTypeCode, &wave);
}

TEST_F(SignalOutAtoms, SigOutWritesFramesUntilTheStreamIsFull) {
  auto stereo = MakeWave(2, 16000, std::vector<float>(2 * 5, 9.0f));
  CAtomHarness h(L"SIGOUT");
  AddWave(h, L"w", *stereo);
  h.SetConstant(L"SIG", std::wstring(L"w"));
  // The zeros only give the shape: two columns for the two channels, two rows for the frame
  // length.
  h.Feed(L"X1").SetMatrix(2, 2, 0.0);
  ASSERT_TRUE(h.Prepare());
  EXPECT_EQ(h.Output(L"SR").GetScalar(), 16000.0);
  int n = 0;
  EXPECT_EQ(h.Run(5,
                  [&](int) {
                    const double left[] = {n + 0.5, -1e40};
                    const double right[] = {-0.25, 2.0 * n};
                    const double* columns[] = {left, right};
                    h.Feed(L"X1").SetMatrixFrom(2, 2, columns);
                    ++n;
                  }),
            2);
  EXPECT_EQ(h.Output(L"I").GetScalar(), 2.0);
  EXPECT_EQ(h.Error(), L"atom SIGOUT, write failed");
  const float big = std::numeric_limits<float>::max();
  // -1e40 is clamped to the lowest float. The first frame of the third block, 2.5 and -0.25, still
  // reaches the stream although its cycle fails.
  EXPECT_EQ(SamplesOf(*stereo), (std::vector<float>{0.5f, -0.25f, -big, 0, 1.5f, -0.25f, -big, 2, 2.5f, -0.25f}));
  EXPECT_EQ(h.Output(L"XMAX").GetScalar(), static_cast<double>(big));
}

TEST_F(SignalOutAtoms, SigOutChannelsFromVectorsAndScalars) {
  auto stereo = MakeWave(2, 8000, std::vector<float>(2 * 4, 9.0f));
  CAtomHarness h(L"SIGOUT");
  AddWave(h, L"w", *stereo);
  h.SetConstant(L"SIG", std::wstring(L"w"));
  FeedValue(h, L"X1", Vec({1, 2}));
  h.SetConstant(L"X2", 0.0);
  ASSERT_TRUE(h.Prepare());
  EXPECT_EQ(h.Run(2), 2);
  // The constant of X2 is repeated for each row of X1, and two cycles of two rows fill the four
  // frames.
  EXPECT_EQ(SamplesOf(*stereo), (std::vector<float>{1, 0, 2, 0, 1, 0, 2, 0}));

  // The third case has the right number of channels, but scalars carry no rows, so the frame
  // length stays 0 and Setup refuses it.
  const std::vector<std::pair<const wchar_t*, SOperandValue>> wrong[] = {
      {{L"X1", Vec({1, 2})}},                     // one channel for two
      {{L"X1", Vec({1, 2})}, {L"X2", Vec({1})}},  // rows differ
      {{L"X1", Sc(1)}, {L"X2", Sc(2)}},           // no frame length
  };
  for (const auto& inputs : wrong) {
    CAtomHarness bad(L"SIGOUT");
    AddWave(bad, L"w", *stereo);
    bad.SetConstant(L"SIG", std::wstring(L"w"));
    for (const auto& [name, value] : inputs) FeedValue(bad, name, value);
    EXPECT_FALSE(bad.Prepare());
  }
}

// X1 and the two columns of X3 make three channels; the unset X2 is passed over and does not count
// in the mean. The sums are 1 + 3 - 1 = 3 and 3 + 5 - 7 = 1, the means 1 and 1/3.
TEST_F(SignalOutAtoms, MixAllAddsOrAverages) {
  for (const auto& [mode, y, ymax] : {std::tuple{1.0, std::vector<double>{1, 1.0 / 3}, 1.0}, {0.0, {3, 1}, 3.0}}) {
    CAtomHarness h(L"MIXALL");
    h.SetConstant(L"MODE", mode);
    FeedValue(h, L"X1", Vec({1, 3}));
    h.Feed(L"X3").SetMatrix(2, 2, 0.0);
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(1,
                    [&](int) {
                      const double first[] = {3, 5};
                      const double second[] = {-1, -7};
                      const double* columns[] = {first, second};
                      h.Feed(L"X3").SetMatrixFrom(2, 2, columns);
                    }),
              1);
    EXPECT_EQ(ValuesOf(h.Output(L"Y")), y);
    EXPECT_EQ(h.Output(L"YMax").GetScalar(), ymax);
  }
  CAtomHarness none(L"MIXALL");
  // Unlike SIGOUT, MIXALL takes no scalar as a channel, so nothing is left to mix.
  none.SetConstant(L"X1", 2.0);
  EXPECT_FALSE(none.Prepare());
}

TEST_F(SignalOutAtoms, CyclesAllocateNothing) {
  auto stereo = MakeWave(2, 8000, std::vector<float>(2 * 16, 9.0f));
  CAtomHarness out(L"SIGOUT");
  AddWave(out, L"w", *stereo);
  out.SetConstant(L"SIG", std::wstring(L"w"));
  out.Feed(L"X1").SetVector(4, 0.0);
  out.SetConstant(L"X2", -1.0);
  ASSERT_TRUE(out.Prepare());
  EXPECT_TRUE(out.RunSteady(4, [&](int n) { out.Feed(L"X1").SetVector(4, n + 1.0); }));
  // Four cycles of four frames fill all 16. The last one has n = 3, so frame 15 holds 4 in the
  // first channel and the constant -1 in the second.
  EXPECT_EQ(SamplesOf(*stereo)[2 * 15], 4.0f);
  EXPECT_EQ(SamplesOf(*stereo)[2 * 15 + 1], -1.0f);

  CAtomHarness mix(L"MIXALL");
  mix.SetConstant(L"MODE", 0.0);
  mix.Feed(L"X1").SetVector(3, 0.0);
  mix.Feed(L"X2").SetMatrix(2, 3, 0.0);
  ASSERT_TRUE(mix.Prepare()) << testing::PrintToString(mix.Error());
  EXPECT_TRUE(mix.RunSteady(4, [&](int n) {
    mix.Feed(L"X1").SetVector(3, 3.0 * n);
    mix.Feed(L"X2").SetMatrix(2, 3, -1.0);
  }));
  // In the last cycle n is 3: 9 from X1 and -1 from each of the two matrix columns make 7.
  EXPECT_EQ(ValuesOf(mix.Output(L"Y")), (std::vector<double>{7, 7, 7}));
}

class Resample : public ElementaryAtoms {
 protected:
  // Resamples the input at inRate into a stream at outRate of the expected
  // length; returns the output.
  std::vector<float> Convert(const std::vector<float>& input, double inRate, double outRate, int nCycles = 1000) {
    auto in = MakeWave(1, inRate, input);
    // Multiplying before dividing keeps whole-number cases exact: 16000 * 8000 / 16000 is 8000.
    // The output wave has just this length, so a frame too many would show as a write error below.
    const auto nOut = static_cast<size_t>(std::floor(static_cast<double>(input.size()) * outRate / inRate));
    auto out = MakeWave(1, outRate, std::vector<float>(nOut, 99.0f));
    CAtomHarness h(L"RESAMPLE");
    AddWave(h, L"in", *in);
    AddWave(h, L"out", *out);
    h.SetConstant(L"WI", std::wstring(L"in"));
    h.SetConstant(L"WO", std::wstring(L"out"));
    h.SetConstant(L"NBL", 1000.0);
    EXPECT_TRUE(h.Prepare());
    EXPECT_EQ(h.Output(L"LO").GetScalar(), static_cast<double>(nOut));
    // nCycles is only an upper bound; the run must end by itself with IsDone and no error.
    h.Run(nCycles);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(h.Error(), L"");
    EXPECT_NEAR(h.Output(L"PP").GetScalar(), 100.0, 0.1);
    EXPECT_EQ(h.Output(L"LW").GetScalar(), static_cast<double>(nOut));
    return SamplesOf(*out);
  }
  static std::vector<float> Sine(double hz, double rate, int n) {
    std::vector<float> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / rate));
    return samples;
  }
  // Amplitude and frequency of a sine from its samples away from the ends.
  static void Measure(const std::vector<float>& samples, double rate, double* pAmplitude, double* pHz) {
    const size_t a = samples.size() / 4;
    const size_t b = samples.size() * 3 / 4;
    double peak = 0.0;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = a; i < b; ++i) {
      peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
      if (samples[i - 1] < 0 && samples[i] >= 0) {
        if (!crossings++) first = i;
        last = i;
      }
    }
    *pAmplitude = peak;
    *pHz = (crossings - 1) * rate / static_cast<double>(last - first);
  }
};

TEST_F(Resample, HalvesAndDoublesTheRateOfASine) {
  double amplitude = 0, hz = 0;
  const std::vector<float> down = Convert(Sine(1000, 16000, 16000), 16000, 8000);
  Measure(down, 8000, &amplitude, &hz);
  EXPECT_NEAR(amplitude, 0.5, 0.01);
  EXPECT_NEAR(hz, 1000, 2);
  // The second conversion takes the output of the first, so the errors of both must stay within
  // the tolerance.
  const std::vector<float> up = Convert(down, 8000, 16000);
  Measure(up, 16000, &amplitude, &hz);
  EXPECT_NEAR(amplitude, 0.5, 0.01);
  EXPECT_NEAR(hz, 1000, 2);
  // Every sample follows the sine, also those between the original ones.
  for (size_t i = 4000; i < 12000; ++i)
    ASSERT_NEAR(up[i], 0.5 * std::sin(2 * std::numbers::pi * 1000 * i / 16000), 0.01);
}

TEST_F(Resample, RemovesWhatTheLowerRateCannotHold) {
  // 6 kHz is above the 4 kHz Nyquist frequency of 8 kHz: it must not alias.
  double amplitude = 0, hz = 0;
  // Unfiltered, 6 kHz would fold to 8 - 6 = 2 kHz at nearly full amplitude. Only the peak is
  // checked, since what remains has no meaningful frequency.
  Measure(Convert(Sine(6000, 16000, 8000), 16000, 8000), 8000, &amplitude, &hz);
  EXPECT_LT(amplitude, 0.01);
}

TEST_F(Resample, EqualRatesReproduceTheInput) {
  const std::vector<float> input = Sine(440, 11025, 5000);
  const std::vector<float> output = Convert(input, 11025, 11025);
  ASSERT_EQ(output.size(), input.size());
  for (size_t i = 0; i < input.size(); ++i) ASSERT_NEAR(output[i], input[i], 1e-6) << i;
}

// LO and the frames written are floor(LI / r) exactly for whole-number rates
// (doubles make 48000 / (48000 / 44100) 44099.99999999999): a fraction with
// a kernel table, one with a kernel per sample (q 99991), and up-sampling.
TEST_F(Resample, WholeRatesWriteExactlyTheFramesTheRatioGives) {
  // The counts round down: 16001 samples at half the rate give 8000.5, so 8000, and 10000 * 99991
  // / 100000 is 9999.1, so 9999.
  struct SCase {
    double in, out;
    int nInput, nOutput;
  } const cases[] = {
      {48000, 44100, 48000, 44100}, {48000, 22050, 48000, 22050}, {44100, 48000, 4410, 4800},
      {16000, 8000, 16001, 8000},   {100000, 99991, 10000, 9999},
  };
  for (const SCase& c : cases) {
    auto in = MakeWave(1, c.in, Sine(440, c.in, c.nInput));
    // Ten spare frames of 99 let the checks below see that the last expected frame was written and
    // the one after it was not.
    auto out = MakeWave(1, c.out, std::vector<float>(static_cast<size_t>(c.nOutput) + 10, 99.0f));
    CAtomHarness h(L"RESAMPLE");
    AddWave(h, L"in", *in);
    AddWave(h, L"out", *out);
    h.SetConstant(L"WI", std::wstring(L"in"));
    h.SetConstant(L"WO", std::wstring(L"out"));
    ASSERT_TRUE(h.Prepare()) << c.in << " " << c.out;
    EXPECT_EQ(h.Output(L"LO").GetScalar(), c.nOutput) << c.in << " " << c.out;
    h.Run(1000);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(h.Error(), L"");
    EXPECT_EQ(h.Output(L"LW").GetScalar(), c.nOutput) << c.in << " " << c.out;
    EXPECT_EQ(h.Output(L"PP").GetScalar(), 100.0);
    const std::vector<float> samples = SamplesOf(*out);
    EXPECT_NE(samples[static_cast<size_t>(c.nOutput) - 1], 99.0f);
    EXPECT_EQ(samples[static_cast<size_t>(c.nOutput)], 99.0f) << c.in << " " << c.out;
  }
}

// An input of 4000 samples at equal rates makes the number of steps a matter of block size alone.
// Blocks of 1088 take three full steps, 3264 frames, and a short fourth of 736 that also finds the
// end. Blocks of 100 come out even, so the end takes a step of its own.
TEST_F(Resample, BlockSizesBoundTheWorkOfAStep) {
  struct SCase {
    double m_nio, m_nbl;  // below 0: not given
    const wchar_t* m_pszM;  // the automatic M: 0, or a text that reads as 0
    int m_nSteps;
  } const cases[] = {
      {-1, 100, L"", 41},    // 40 full steps, then the one that finds the end
      {100, 50, L"", 4},     // NIO raised to 4 * 16 + 1024 = 1088, NBL below 100 takes it
      {100, 50, L"auto", 4},  // the same, logged
      {-1, -1, L"", 1},      // 4096 at once
  };
  auto in = MakeWave(1, 8000, std::vector<float>(4000));
  for (const SCase& c : cases) {
    auto out = MakeWave(1, 8000, std::vector<float>(4000));
    CAtomHarness h(L"RESAMPLE");
    AddWave(h, L"in", *in);
    AddWave(h, L"out", *out);
    h.SetConstant(L"WI", std::wstring(L"in"));
    h.SetConstant(L"WO", std::wstring(L"out"));
    if (*c.m_pszM) h.SetConstant(L"M", std::wstring(c.m_pszM));
    else h.SetConstant(L"M", 0.0);
    if (c.m_nio >= 0) h.SetConstant(L"NIO", c.m_nio);
    if (c.m_nbl >= 0) h.SetConstant(L"NBL", c.m_nbl);
    ASSERT_TRUE(h.Prepare());
    EXPECT_EQ(h.Run(1000), c.m_nSteps) << c.m_nbl;
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(h.Output(L"LW").GetScalar(), 4000.0);
    // A text for M is read as 0 but leaves one log line; the number 0 leaves none.
    EXPECT_EQ(h.LogLines().size(), *c.m_pszM ? 1u : 0u);
  }
}

// Two ratios: a whole-number one (kernels computed once) and an irregular
// one (a kernel per sample); neither allocates after the first cycle.
TEST_F(Resample, CyclesAllocateNothing) {
  for (const double outRate : {8000.0, 7001.0}) {
    auto in = MakeWave(1, 16000, Sine(500, 16000, 16000));
    auto out = MakeWave(1, outRate, std::vector<float>(16000));
    CAtomHarness h(L"RESAMPLE");
    AddWave(h, L"in", *in);
    AddWave(h, L"out", *out);
    h.SetConstant(L"WI", std::wstring(L"in"));
    h.SetConstant(L"WO", std::wstring(L"out"));
    h.SetConstant(L"NBL", 500.0);
    ASSERT_TRUE(h.Prepare());
    // Six cycles of at most 500 frames stay well below the 8000 or 7001 frames due, so the steady
    // cycles measured do not include the end of the signal.
    EXPECT_TRUE(h.RunSteady(6)) << outRate;
    EXPECT_FALSE(h.IsDone()) << outRate;
  }
}

TEST_F(Resample, AnIrregularRatioAndFailures) {
  double amplitude = 0, hz = 0;
  Measure(Convert(Sine(500, 16000, 8000), 16000, 16000 / std::numbers::sqrt2), 16000 / std::numbers::sqrt2, &amplitude,
          &hz);
  EXPECT_NEAR(amplitude, 0.5, 0.01);
  EXPECT_NEAR(hz, 500, 2);

  auto in = MakeWave(1, 16000, Sine(500, 16000, 8000));
  auto shortOut = MakeWave(1, 8000, std::vector<float>(100));
  auto stereo = MakeWave(2, 8000, std::vector<float>(100));
  CAtomHarness h(L"RESAMPLE");
  AddWave(h, L"in", *in);
  AddWave(h, L"out", *shortOut);
  AddWave(h, L"two", *stereo);
  h.SetConstant(L"WI", std::wstring(L"in"));
  h.SetConstant(L"WO", std::wstring(L"out"));
  ASSERT_TRUE(h.Prepare());
  // Preparation accepts an output that is too short. The first block already exceeds its 100
  // frames, so no cycle completes.
  EXPECT_EQ(h.Run(10), 0);
  EXPECT_EQ(h.Error(), L"atom RESAMPLE, write failed");

  CAtomHarness bad(L"RESAMPLE");
  AddWave(bad, L"in", *in);
  AddWave(bad, L"two", *stereo);
  bad.SetConstant(L"WI", std::wstring(L"in"));
  bad.SetConstant(L"WO", std::wstring(L"two"));
  // A mono input and a stereo output differ in channels, which is refused in preparation.
  EXPECT_FALSE(bad.Prepare());
}

}  // namespace
