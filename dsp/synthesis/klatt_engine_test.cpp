#include "dsp/synthesis/klatt_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/synthesis/klatt_tables.h"

namespace {

KlattFrame Unset() {
  KlattFrame frame;
  frame.fill(-1);
  return frame;
}

struct SVoice {
  int32_t nOutput = CKlattEngine::kAll;
  int32_t nModel = CKlattEngine::kAllParallel;
  int32_t nCascade = 0;
  int32_t nSource = CKlattEngine::kNatural;
  int32_t nFlutter = 0;
  KlattFrame fixed = Unset();
};

// nFrames frames of 100 samples at 10 kHz, each from the frame given.
std::vector<double> Render(const SVoice& v, const KlattFrame& frame, int nFrames, CKlattEngine* pEngine = nullptr) {
  CKlattEngine own;
  CKlattEngine& engine = pEngine ? *pEngine : own;
  engine.Init(0, v.nOutput, 10000, 100, v.fixed, v.nModel, v.nCascade, v.nSource, 0.00001, v.nFlutter);
  std::vector<double> samples(static_cast<size_t>(nFrames) * 100);
  for (int n = 0; n < nFrames; ++n) {
    KlattFrame f = frame;
    engine.RenderFrame(f, samples.data() + static_cast<size_t>(n) * 100);
  }
  return samples;
}

double Peak(const std::vector<double>& x) {
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  return peak;
}

// The magnitude of the harmonic h of 100 Hz over the last second's tenth.
double Harmonic(const std::vector<double>& x, int h) {
  std::complex<double> sum;
  const size_t first = x.size() - 1000;
  for (size_t j = 0; j < 1000; ++j) sum += x[first + j] * std::polar(1.0, -2.0 * std::numbers::pi * h * 100.0 * j / 10000.0);
  return std::abs(sum);
}

TEST(KlattEngine, TablesHoldTheirAnchors) {
  const auto db = MakeKlattDecibelTable();
  EXPECT_EQ(db[0], 0.0);
  EXPECT_EQ(db[12], 0.0);
  EXPECT_EQ(db[13], 6.0);
  EXPECT_EQ(db[81], 16384.0);
  EXPECT_EQ(db[87], 32767.0);
  const auto shapes = MakeKlattPulseShapeTable();
  EXPECT_EQ(shapes[0], 1200);
  EXPECT_EQ(shapes[1], 1142);
  EXPECT_EQ(shapes[2], 1088);
  EXPECT_EQ(shapes[223], 28);  // 1920000 / 263^2
  // The built-in pulse rises from 0, peaks and closes below 0.
  const auto pulse = MakeKlattNaturalPulse();
  EXPECT_EQ(pulse[0], 6202);
  const auto top = std::max_element(pulse.begin(), pulse.end());
  EXPECT_GT(top - pulse.begin(), 25);
  EXPECT_LT(top - pulse.begin(), 40);
  EXPECT_LT(pulse[99], 0);
}

TEST(KlattEngine, UnsetFrameIsTheDefaultVowelAtOneHundredHertz) {
  CKlattEngine engine;
  KlattFrame frame = Unset();
  const std::vector<double> x = Render({}, Unset(), 20, &engine);
  engine.RenderFrame(frame, std::vector<double>(100).data());
  EXPECT_EQ(frame[kKlattF0], 1000);
  EXPECT_EQ(frame[kKlattAV], 53);
  EXPECT_EQ(frame[kKlattGain0], 57);
  ASSERT_GT(Peak(x), 0.01);
  // Settled, every frame repeats the one before: one period of 100 samples.
  for (size_t j = 1800; j < 1900; ++j) EXPECT_NEAR(x[j + 100], x[j], 1e-9 * Peak(x)) << j;
  // Formant peaks near 500, 1500 and 2500 Hz stand above their neighbours.
  // (the harmonic at or just below each, since the source falls with frequency).
  for (int h : {5, 15, 25}) {
    const double peak = std::max(Harmonic(x, h - 1), Harmonic(x, h));
    EXPECT_GT(peak, Harmonic(x, h - 2)) << h;
    EXPECT_GT(peak, Harmonic(x, h + 2)) << h;
  }
}

TEST(KlattEngine, InnerSignalsAndNoise) {
  // Frication alone at AF 0 is silence.
  SVoice frics;
  frics.nOutput = CKlattEngine::kFrication;
  EXPECT_EQ(Peak(Render(frics, Unset(), 5)), 0.0);
  // F0 0: no voicing, only the noise sources sound.
  KlattFrame unvoiced = Unset();
  unvoiced[kKlattF0] = 0;
  unvoiced[kKlattASP] = 60;
  SVoice voice;
  voice.nOutput = CKlattEngine::kVoice;
  EXPECT_EQ(Peak(Render(voice, unvoiced, 5)), 0.0);
  EXPECT_GT(Peak(Render({}, unvoiced, 5)), 0.0);
}

TEST(KlattEngine, NoiseRepeatsForEverySetUpAndEngine) {
  KlattFrame breathy = Unset();
  breathy[kKlattASP] = 60;
  breathy[kKlattAF] = 50;
  CKlattEngine other;
  const std::vector<double> first = Render({}, breathy, 10);
  Render({}, breathy, 3, &other);
  EXPECT_EQ(Render({}, breathy, 10), first);
}

TEST(KlattEngine, OpenPhaseLimits) {
  struct SCase {
    int32_t nSource, nKopen, nOpen;
  };
  for (const SCase& c : {SCase{CKlattEngine::kNatural, 5, 40}, SCase{CKlattEngine::kImpulsive, 70, 263},
                         SCase{CKlattEngine::kNatural, 70, 263}, SCase{CKlattEngine::kSampled, 90, 263},
                         SCase{CKlattEngine::kNatural, 50, 200}}) {
    SVoice v;
    v.nSource = c.nSource;
    v.fixed[kKlattKopen] = c.nKopen;
    CKlattEngine engine;
    const std::vector<double> x = Render(v, Unset(), 3, &engine);
    EXPECT_EQ(engine.GetOpenPhase(), c.nOpen) << c.nSource << " " << c.nKopen;
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](double s) { return std::isfinite(s); }));
  }
  // At 400 Hz the period of 100 quarter samples bounds the open phase.
  KlattFrame high = Unset();
  high[kKlattF0] = 4000;
  CKlattEngine engine;
  SVoice v;
  v.fixed[kKlattKopen] = 60;
  Render(v, high, 2, &engine);
  EXPECT_EQ(engine.GetOpenPhase(), 98);
}

TEST(KlattEngine, CascadeWithoutFormantsAddsNothing) {
  SVoice cascade;
  cascade.nModel = CKlattEngine::kCascadeParallel;
  EXPECT_EQ(Render(cascade, Unset(), 5), Render({}, Unset(), 5));
  cascade.nCascade = 6;
  EXPECT_NE(Render(cascade, Unset(), 5), Render({}, Unset(), 5));
}

TEST(KlattEngine, FlutterMovesF0FromTheSecondFrame) {
  SVoice v;
  v.nFlutter = 25;
  CKlattEngine engine;
  engine.Init(0, 0, 10000, 100, v.fixed, 1, 0, 2, 0.00001, 25);
  std::vector<double> out(100);
  KlattFrame first = Unset(), second = Unset();
  engine.RenderFrame(first, out.data());
  engine.RenderFrame(second, out.data());
  EXPECT_EQ(first[kKlattF0], 1000);
  // 5 (sin(25.4 pi) + sin(9.4 pi) + sin(14.2 pi)) = -6.57.
  EXPECT_EQ(second[kKlattF0], 994);
}

TEST(KlattEngine, FixedValuesOverrideTheFrameAndOddDecibelsAreSilent) {
  SVoice v;
  v.fixed[kKlattF1] = 700;
  KlattFrame frame = Unset();
  frame[kKlattF1] = 300;
  CKlattEngine engine;
  engine.Init(0, 0, 10000, 100, v.fixed, 1, 0, 2, 0.00001, 0);
  std::vector<double> out(100);
  engine.RenderFrame(frame, out.data());
  EXPECT_EQ(frame[kKlattF1], 700);
  KlattFrame loud = Unset();
  loud[kKlattGain0] = 91;  // 88 dB after the -3: beyond the table
  EXPECT_EQ(Peak(Render({}, loud, 3)), 0.0);
}

// No arithmetic on a value overflows (the sanitizers' builds check that);
// far-off values (a negative bandwidth: an unstable filter) may give NaN.
TEST(KlattEngine, ExtremeValuesAreSafe) {
  for (int32_t value : {INT32_MIN, -2, 0, 1, INT32_MAX}) {
    KlattFrame frame;
    frame.fill(value);
    CKlattEngine engine;
    engine.Init(0, 0, 10000, 100, Unset(), CKlattEngine::kCascadeParallel, 8, CKlattEngine::kImpulsive, 1.0, INT32_MAX);
    std::vector<double> out(100);
    for (int n = 0; n < 3; ++n) {
      KlattFrame f = frame;
      engine.RenderFrame(f, out.data());
    }
    if (value >= -2 && value <= 1) {
      for (double v : out) EXPECT_FALSE(std::isnan(v)) << value;
    }
  }
}

}  // namespace
