/*
 * Exercises a frame queue that cuts a signal, fed in blocks, into overlapping frames at full rate
 * and at octave-downsampled rates, along with the two filters it can use and the error texts. A
 * queue is set up with Init, fed through AddBuffer, read through Frame or GetFrame, moved on with
 * AdvanceFrame and ended by a null buffer of length 0. The filters are compared with plain
 * convolutions written out here, while the framing is checked against hand-computed counts and
 * against itself under other block sizes. Refusals are checked by return value and by numeric
 * error code.
 */
#include "dsp/kit/frame_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/kit/analyser_errors.h"

namespace {

constexpr uint32_t kCentred = CFrameQueue::kCentred;

// A sweep plus a steady cosine. The sweep's phase 0.013 i^2 / 7 advances by about 0.0037 i radians
// per sample, so it has crossed the whole band by i = 846 and folds back after that. The product
// starts with a double, so large i do not overflow an int.
std::vector<double> TestSignal(int n) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = std::sin(0.013 * i * i / 7.0) + 0.3 * std::cos(0.9 * i);
  return x;
}

// One set-up for AllFrames. Tests that leave out maxSize get -1, the value the other tests pass
// when they set no maximum.
struct SQueueSetup {
  uint32_t flags;
  int frameLength, step, nSteps;
  int64_t maxSize = -1;
};

// Every frame of every version the queue cuts from x fed in blocks of the
// given size (the last block shorter), the data ended at the end.
std::vector<std::vector<double>> AllFrames(const SQueueSetup& s, const std::vector<double>& x, int block) {
  CFrameQueue q;
  EXPECT_TRUE(q.Init(s.flags, s.frameLength, s.step, s.maxSize, s.nSteps, 0.45, 0.4)) << q.GetError();
  std::vector<std::vector<double>> frames;
  // Takes out what is complete after each block, so the frames are read while the queue is still
  // being fed. The versions of one frame stand next to each other in the result: with nSteps = 3,
  // each frame adds four entries.
  auto drain = [&] {
    while (q.GetFrameCount() > 0) {
      for (int v = 0; v <= s.nSteps; ++v) {
        const std::span<const double> f = q.Frame(v);
        EXPECT_FALSE(f.empty()) << "version " << v << " error " << q.GetError();
        // Copied, because the span does not own its samples and the result outlives the local
        // queue.
        frames.emplace_back(f.begin(), f.end());
      }
      q.AdvanceFrame();
    }
  };
  for (size_t i = 0; i < x.size(); i += static_cast<size_t>(block)) {
    const int64_t n = std::min<int64_t>(block, static_cast<int64_t>(x.size() - i));
    EXPECT_TRUE(q.AddBuffer(x.data() + i, n)) << q.GetError();
    drain();
  }
  // A null pointer with length 0 marks the end of the data. Centred queues add their closing zeros
  // here, which can complete further frames, hence the second drain.
  EXPECT_TRUE(q.AddBuffer(static_cast<const double*>(nullptr), 0));
  drain();
  int64_t usable = 0, counted = 0;
  EXPECT_TRUE(q.CountFrames(static_cast<int64_t>(x.size()), &usable, &counted));
  // CountFrames counts frame positions, whereas frames holds nSteps + 1 versions for each of them.
  EXPECT_EQ(counted * (s.nSteps + 1), static_cast<int64_t>(frames.size()));
  return frames;
}

TEST(FrameQueueTest, InitRefusesBadSetUpsWithTheirCodes) {
  struct Case {
    uint32_t flags;
    int frameLength, step, nSteps;
    double f2, f1;
    int error;
  };
  // The last column is the expected code. In {0, 52, 10, 1, ...} the length is positive but one
  // halving leaves (52 - 49) / 2 = 1 sample, which is refused with the same code 20 as a zero
  // length. The filter edges are given as f2, then f1, in the order Init takes them.
  const Case cases[] = {
      {0, 0, 10, 0, 0.45, 0.4, 20},
      {0, 100, 0, 0, 0.45, 0.4, 21},
      {CFrameQueue::kAnalytic | CFrameQueue::kDownsampling, 100, 10, 0, 0.45, 0.4, 31},
      {CFrameQueue::kHalfBandwidth, 100, 10, 1, 0.45, 0.4, 31},
      {CFrameQueue::kAnalytic | CFrameQueue::kDoubleRate, 100, 10, 0, 0.45, 0.4, 29},
      {0, 52, 10, 1, 0.45, 0.4, 20},
      {0, 200, 10, 1, 0.45, 0.45, 17},
      {0, 200, 10, 1, 0.45, 0.05, 17},
      {0, 200, 10, 1, 0.6, 0.4, 17},
  };
  for (const Case& c : cases) {
    CFrameQueue q;
    EXPECT_FALSE(q.Init(c.flags, c.frameLength, c.step, -1, c.nSteps, c.f2, c.f1)) << c.error;
    EXPECT_EQ(q.GetError(), c.error);
    // A refused Init must leave a new queue new, not half set up.
    EXPECT_EQ(q.GetState(), CFrameQueue::kNew);
  }
}

TEST(FrameQueueTest, DownsampledVersionsHaveTheirLengthsAndRoundedSteps) {
  CFrameQueue q;
  EXPECT_EQ(q.GetState(), CFrameQueue::kNew);
  ASSERT_TRUE(q.Init(0, 100, 5, -1, 1, 0.45, 0.4));
  EXPECT_EQ(q.GetState(), CFrameQueue::kReady);
  // Each octave costs the filter's overlap before the halving: (100 - 49) / 2 = 25 in whole
  // numbers.
  EXPECT_EQ(q.GetFrameLength(1), 25);
  // The step must divide by 2^nSteps so that every version advances by whole samples. With one
  // octave 5 becomes 6; with two, further down, it becomes 8, which is 2 at the coarsest rate.
  EXPECT_EQ(q.GetStep(0), 6);
  // Version 2 does not exist with nSteps = 1, and -1 says so.
  EXPECT_EQ(q.GetStep(2), -1);
  ASSERT_TRUE(q.Init(0, 400, 5, -1, 2, 0.45, 0.4));
  EXPECT_EQ(q.GetStep(0), 8);
  EXPECT_EQ(q.GetStep(2), 2);
  EXPECT_EQ(q.GetFrameLength(2), ((400 - 49) / 2 - 49) / 2);
}

TEST(FrameQueueTest, AddBufferTakesMultiplesOfTheCoarsestStepOnly) {
  CFrameQueue q;
  const std::vector<double> x(64, 1.0);
  EXPECT_FALSE(q.AddBuffer(x.data(), 8));
  EXPECT_EQ(q.GetError(), 1);
  ASSERT_TRUE(q.Init(0, 400, 8, -1, 2, 0.45, 0.4));
  // With two octaves a block must be a multiple of 4. Length 0 is also refused when the pointer is
  // not null, so an empty block is not mistaken for the end of the data. Neither refusal stores
  // anything.
  EXPECT_FALSE(q.AddBuffer(x.data(), 6));
  EXPECT_EQ(q.GetError(), 23);
  EXPECT_FALSE(q.AddBuffer(x.data(), 0));
  EXPECT_EQ(q.GetError(), 23);
  EXPECT_EQ(q.GetStoredCount(), 0);
  ASSERT_TRUE(q.AddBuffer(x.data(), 8));
  EXPECT_EQ(q.GetStoredCount(), 8);
  EXPECT_EQ(q.GetFrameLength(1), 175);
  // A stage gives its first output once 51 inputs have come.
  COctaveDecimator d;
  int error = 0;
  ASSERT_TRUE(d.Init(&error, 2, 0.45, 0.4));
  std::vector<double> y(64);
  EXPECT_EQ(d.Process(0, x.data(), 50, y.data()), 0);
  EXPECT_EQ(d.Process(0, x.data(), 1, y.data()), 1);
  // After the first output every second input gives another: output j needs inputs up to x[2j +
  // 50], so input 52 gives none and input 53 gives the next.
  EXPECT_EQ(d.Process(0, x.data(), 1, y.data()), 0);
  EXPECT_EQ(d.Process(0, x.data(), 1, y.data()), 1);
}

TEST(FrameQueueTest, CentringAddsHalfAFrameOfZerosAllowingForTheFilterDelay) {
  CFrameQueue q;
  ASSERT_TRUE(q.Init(kCentred, 101, 10, -1, 0, 0.45, 0.4));
  // The leading zeros are stored by Init itself, before any data: 51 for a frame of 101.
  EXPECT_EQ(q.GetStoredCount(), 51);
  const std::vector<double> x(100, 1.0);
  ASSERT_TRUE(q.AddBuffer(x.data(), 100));
  ASSERT_TRUE(q.AddBuffer(static_cast<const double*>(nullptr), 0));
  EXPECT_EQ(q.GetState(), CFrameQueue::kEndOfData);
  // 51 zeros in front, 100 samples and 51 zeros behind.
  EXPECT_EQ(q.GetStoredCount(), 202);
  EXPECT_FALSE(q.AddBuffer(x.data(), 10));
  EXPECT_EQ(q.GetError(), 1);
  EXPECT_FALSE(q.Frame(0).empty());  // frames stay readable after the end

  ASSERT_TRUE(q.Init(kCentred | CFrameQueue::kAnalytic, 101, 10, -1, 0, 0.45, 0.4));
  EXPECT_EQ(q.GetStoredCount(), 0);  // 51 - 254: no leading zeros
  ASSERT_TRUE(q.AddBuffer(x.data(), 100));
  ASSERT_TRUE(q.PadCentered());
  // The analytic filter delays by 254 samples, 127 in each of its two lines (see DirectAnalytic).
  // The closing zeros therefore number 51 + 254 = 305, which pushes the last samples through the
  // filter.
  EXPECT_EQ(q.GetStoredCount(), 100 + 305);
  EXPECT_EQ(q.GetValuesPerSample(), 2);

  // Without centring the end only ends the data, and only after data.
  ASSERT_TRUE(q.Init(0, 101, 10, -1, 0, 0.45, 0.4));
  ASSERT_TRUE(q.PadCentered());
  EXPECT_EQ(q.GetState(), CFrameQueue::kReady);
  // With downsampling the zeros come in multiples of 2^nSteps.
  ASSERT_TRUE(q.Init(kCentred, 401, 8, -1, 2, 0.45, 0.4));
  // Half of 401 counts as 201, raised to the next multiple of 4.
  EXPECT_EQ(q.GetStoredCount(), 204);
}

TEST(FrameQueueTest, AFrameIsReadableOnceItsLastSampleIsStored) {
  CFrameQueue q;
  std::vector<double> target(100);
  int length = 0;
  EXPECT_FALSE(q.GetFrame(target.data(), &length, 0));
  EXPECT_EQ(q.GetError(), 1);
  ASSERT_TRUE(q.Init(0, 100, 50, -1, 0, 0.45, 0.4));
  const std::vector<double> x = TestSignal(200);
  // The second frame covers samples 50 to 149 and so needs 150 samples; with 149 only the first is
  // complete.
  ASSERT_TRUE(q.AddBuffer(x.data(), 149));
  ASSERT_TRUE(q.GetFrame(target.data(), &length, 0));
  EXPECT_EQ(length, 100);
  EXPECT_EQ(target, std::vector<double>(x.begin(), x.begin() + 100));
  ASSERT_TRUE(q.AdvanceFrame());
  EXPECT_EQ(q.GetFrameCount(), 0);
  EXPECT_FALSE(q.GetFrame(target.data(), &length, 0));
  EXPECT_EQ(q.GetError(), 19);
  // No frame is ready here, yet codes 24 and 28 come back rather than 19: the target and the
  // version are checked before the frame's availability.
  EXPECT_FALSE(q.GetFrame(static_cast<double*>(nullptr), &length, 0));
  EXPECT_EQ(q.GetError(), 24);
  EXPECT_FALSE(q.GetFrame(target.data(), &length, 1));
  EXPECT_EQ(q.GetError(), 28);
  ASSERT_TRUE(q.AddBuffer(x.data() + 149, 1));
  EXPECT_EQ(q.GetFrameCount(), 1);
  std::vector<float> narrow(100);
  ASSERT_TRUE(q.GetFrame(narrow.data(), &length, 0));
  EXPECT_EQ(narrow[0], static_cast<float>(x[50]));
  EXPECT_EQ(q.GetFramePosition(0), 50);
}

TEST(FrameQueueTest, CountFramesForeseesTheFramesOfAWholeSignal) {
  CFrameQueue q;
  int64_t usable = 0, frames = 0;
  EXPECT_FALSE(q.CountFrames(1000, &usable, &frames));
  EXPECT_EQ(q.GetError(), 1);
  ASSERT_TRUE(q.Init(0, 100, 50, -1, 0, 0.45, 0.4));
  ASSERT_TRUE(q.CountFrames(1000, &usable, &frames));
  EXPECT_EQ(usable, 1000);
  // (1000 - 100) / 50 + 1 = 19. Centring adds half a frame at either end, which makes 21 below.
  // The count comes from the set-up alone, with no data added.
  EXPECT_EQ(frames, 19);
  EXPECT_FALSE(q.CountFrames(0, &usable, &frames));
  EXPECT_EQ(q.GetError(), 23);
  ASSERT_TRUE(q.Init(kCentred, 100, 50, -1, 0, 0.45, 0.4));
  ASSERT_TRUE(q.CountFrames(1000, &usable, &frames));
  EXPECT_EQ(frames, 21);
  ASSERT_TRUE(q.Init(0, 400, 8, -1, 2, 0.45, 0.4));
  ASSERT_TRUE(q.CountFrames(1003, &usable, &frames));
  // 1003 is cut down to a multiple of 4; the three samples left over could not be added as a
  // block.
  EXPECT_EQ(usable, 1000);
}

// Each value as the decimator's definition gives it, one stage at a time.
std::vector<double> DirectDecimation(const std::vector<double>& x, double f2) {
  const int h = 25;
  std::vector<double> c(2 * h + 1);
  for (int k = -h; k <= h; ++k) {
    const double s = k == 0 ? 1.0 : std::sin(std::numbers::pi * k * f2) / (std::numbers::pi * k * f2);
    c[static_cast<size_t>(k + h)] = (0.08 + 0.92 * std::cos(std::numbers::pi * k / h)) * s * f2;
  }
  std::vector<double> y;
  // Only full overlaps give a value, with no zeros assumed at either end: 1000 inputs give 475
  // outputs. The condition is written as a sum because x.size() - 2h would wrap around for a short
  // x.
  for (size_t j = 0; 2 * j + 2 * h < x.size(); ++j) {
    double sum = 0;
    for (int k = 0; k <= 2 * h; ++k) sum += c[static_cast<size_t>(k)] * x[2 * j + static_cast<size_t>(k)];
    y.push_back(sum);
  }
  return y;
}

TEST(FrameQueueTest, DecimatorMatchesDirectConvolutionWhateverTheBlocks) {
  int error = 0;
  const std::vector<double> x = TestSignal(1000);
  const std::vector<double> want = DirectDecimation(x, 0.45);
  // Single samples, an odd size that shifts the phase of the halving from block to block, and a
  // size above the signal's length, which sends it through in one call. Process returns how many
  // values it wrote, and the next block's output goes behind them.
  for (int block : {1, 7, 4096}) {
    COctaveDecimator d;
    ASSERT_TRUE(d.Init(&error, 1, 0.45, 0.4));
    std::vector<double> y(x.size());
    int n = 0;
    for (size_t i = 0; i < x.size(); i += static_cast<size_t>(block))
      n += d.Process(0, x.data() + i, std::min<int>(block, static_cast<int>(x.size() - i)), y.data() + n);
    ASSERT_EQ(n, static_cast<int>(want.size())) << block;
    for (int j = 0; j < n; ++j) ASSERT_NEAR(y[static_cast<size_t>(j)], want[static_cast<size_t>(j)], 1e-12) << j;
  }
  EXPECT_EQ(CheckDecimatorEdges(&error, 0.45, 0.4), 25);
  EXPECT_EQ(CheckDecimatorEdges(&error, 0.45, 0.45), -1);
  EXPECT_EQ(error, 17);
}

// The analytic filter's values by its definition: histories shifted sample
// by sample and full dot products.
std::vector<double> DirectAnalytic(uint32_t mode, const std::vector<double>& x) {
  const int h = 127, length = 2 * h + 1;
  const double cutoff = mode == CAnalyticFir::kDoubleRate ? 0.9 : 0.45;
  std::vector<double> low(length), hilbert(length, 0.0), history(length, 0.0), second(length, 0.0);
  // The low-pass is symmetric, so its direction does not matter, but the Hilbert taps are odd. The
  // lines hold the oldest sample first, and tap k meets the sample k places after the middle one;
  // the minus sign is the time reversal of 2 / (pi n).
  for (int k = -h; k <= h; ++k) {
    const double t = std::numbers::pi * std::abs(k);
    low[static_cast<size_t>(k + h)] = k == 0 ? cutoff : (0.92 * std::cos(t / h) + 0.08) * std::sin(t * cutoff) / t;
    if (k % 2 != 0) hilbert[static_cast<size_t>(k + h)] = -2.0 / (std::numbers::pi * k);
  }
  auto push = [](std::vector<double>& line, double v) {
    line.erase(line.begin());
    line.push_back(v);
  };
  auto dot = [](const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0;
    for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
  };
  std::vector<double> y;
  for (double v : x) {
    push(history, v);
    if (mode == CAnalyticFir::kAnalytic) {
      push(second, dot(history, low));
      // The real part is taken from the middle of the second line, 127 samples back, because the
      // Hilbert sum is centred there too. Taken from the newest sample, the two parts would not
      // belong to the same instant.
      y.push_back(second[h]);
      y.push_back(dot(second, hilbert));
      continue;
    }
    y.push_back(dot(history, low));
    if (mode == CAnalyticFir::kDoubleRate) {
      // The doubled rate repeats each sample instead of inserting a zero, so the low-pass needs no
      // gain of 2.
      push(history, v);
      y.push_back(dot(history, low));
    }
  }
  return y;
}

TEST(FrameQueueTest, AnalyticFilterMatchesDirectConvolutionInEveryMode) {
  const std::vector<double> x = TestSignal(3000);
  for (uint32_t mode : {CAnalyticFir::kDoubleRate, CAnalyticFir::kHalfBandwidth, CAnalyticFir::kAnalytic}) {
    const std::vector<double> want = DirectAnalytic(mode, x);
    CAnalyticFir fir;
    int error = 0;
    ASSERT_TRUE(fir.Init(&error, mode));
    // Two values per sample is the most any mode gives; the half-bandwidth mode gives one and
    // fills half of this.
    std::vector<double> y(2 * x.size());
    size_t at = 0;
    for (size_t i = 0; i < x.size(); i += 7) {
      const int n = std::min<int>(7, static_cast<int>(x.size() - i));
      fir.Process(x.data() + i, n, y.data() + at);
      at += static_cast<size_t>(fir.GetValuesPerSample() * n);
    }
    ASSERT_EQ(at, want.size());
    for (size_t i = 0; i < at; ++i) ASSERT_NEAR(y[i], want[i], 1e-12) << mode << " at " << i;
  }
  CAnalyticFir none;
  int error = 0;
  EXPECT_FALSE(none.Init(&error, 0));
  EXPECT_EQ(error, 29);
  EXPECT_EQ(none.GetDelay(), 0);
}

TEST(FrameQueueTest, TheSameFramesComeWhateverTheBlockSizes) {
  const std::vector<double> x = TestSignal(20000);
  const SQueueSetup setups[] = {
      {0, 100, 37, 0},
      {kCentred, 101, 40, 0},
      {kCentred | CFrameQueue::kAnalytic, 300, 64, 0},
      {CFrameQueue::kDoubleRate, 128, 50, 0},
      {kCentred | CFrameQueue::kHalfBandwidth, 99, 33, 0},
      {kCentred, 1200, 96, 3},
      {0, 1200, 96, 3, 2000},  // compacting itself on the way
  };
  for (const SQueueSetup& s : setups) {
    // Blocks must divide by 2^nSteps, so the sizes 1 and 7 become 8 and 56 for three octaves.
    const int multiple = 1 << s.nSteps;
    const auto reference = AllFrames(s, x, 4096);
    // Guards against two empty results comparing equal. The comparison below is exact, so the
    // block size may not change even the rounding.
    ASSERT_GT(reference.size(), 10u);
    for (int block : {1, 7}) EXPECT_EQ(AllFrames(s, x, block * multiple), reference) << s.frameLength << " " << block;
  }
  // A maximum size changes nothing but the memory held.
  EXPECT_EQ(AllFrames({kCentred, 1200, 96, 3, 2500}, x, 8), AllFrames({kCentred, 1200, 96, 3}, x, 8));
}

TEST(FrameQueueTest, DownsampledFramesAreCentredOnTheFullRateFrame) {
  // A slow ramp survives the low-pass (apart from its gain), so the middle
  // of every version's frame holds the same value.
  std::vector<double> x(8192);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 1e-3 * static_cast<double>(i);
  CFrameQueue q;
  ASSERT_TRUE(q.Init(0, 1000, 64, -1, 2, 0.45, 0.4));
  ASSERT_TRUE(q.AddBuffer(x.data(), 8192));
  for (int frame = 0; frame < 3; ++frame, q.AdvanceFrame()) {
    // Length 1000 gives versions of 475 and 213 samples. Output j of a stage is centred on input
    // 2j + 25, so the middle of version 2, index 106, falls on 237 in version 1 and on 499 at full
    // rate, next to 500 here. The 1 % tolerance takes in that offset and the filter's gain.
    const double middle = q.Frame(0)[q.GetFrameLength(0) / 2];
    for (int v = 1; v <= 2; ++v) {
      const std::span<const double> f = q.Frame(v);
      EXPECT_NEAR(f[static_cast<size_t>(q.GetFrameLength(v) / 2)], middle, 1e-2 * middle) << v;
    }
  }
}

TEST(FrameQueueTest, CompactKeepsOnlyWhatFramesStillNeed) {
  CFrameQueue q;
  ASSERT_TRUE(q.Init(0, 100, 50, 20000, 0, 0.45, 0.4));
  const std::vector<double> x = TestSignal(100000);
  for (size_t i = 0; i < x.size(); i += 1000) {
    ASSERT_TRUE(q.AddBuffer(x.data() + i, 1000));
    while (q.GetFrameCount() > 0) {
      const std::span<const double> f = q.Frame(0);
      const size_t start = static_cast<size_t>(q.GetFramePosition(0));
      // The position counts from the start of the whole signal, so it must stay right after older
      // samples have been dropped.
      ASSERT_TRUE(std::equal(f.begin(), f.end(), x.begin() + static_cast<ptrdiff_t>(start)));
      q.AdvanceFrame();
    }
    // One block may be added on top of the maximum. Without dropping anything the count would
    // reach 100000.
    EXPECT_LE(q.GetStoredCount(), 20000 + 1000);
  }
}

// The sanitizers' allocators end the program where the system's refuses.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocationFailureReturns = false;
#elif defined(__has_feature)
constexpr bool kAllocationFailureReturns = !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer);
#else
constexpr bool kAllocationFailureReturns = true;
#endif

TEST(FrameQueueTest, ABlockBeyondMemoryIsRefusedAndTheDataStay) {
  if (!kAllocationFailureReturns) GTEST_SKIP() << "the sanitizer's allocator does not return";
  CFrameQueue q;
  ASSERT_TRUE(q.Init(0, 100, 50, -1, 0, 0.45, 0.4));
  const std::vector<double> x = TestSignal(200);
  ASSERT_TRUE(q.AddBuffer(x.data(), 200));
  // 2^46 doubles are 2^49 bytes, or 512 TiB. The refusal must leave the 200 stored samples and
  // their first frame as they were, which the lines below check.
  EXPECT_FALSE(q.AddBuffer(x.data(), int64_t{1} << 46));  // nothing is read before the room is there
  EXPECT_EQ(q.GetError(), 18);
  EXPECT_EQ(q.GetStoredCount(), 200);
  const std::span<const double> f = q.Frame(0);
  EXPECT_TRUE(std::equal(f.begin(), f.end(), x.begin()));
}

// The texts are wide strings compared character by character, spelling included, so any change of
// a text has to be made here too. Codes outside the table, on either side, share one text.
TEST(FrameQueueTest, ErrorTextsKeepTheirWording) {
  EXPECT_STREQ(AnalyserErrorText(0), L"");
  EXPECT_STREQ(AnalyserErrorText(25), L"an internal error has occured");
  EXPECT_STREQ(AnalyserErrorText(11), L"invalid value for wavelet parameter F0! range: 2<=F0");
  EXPECT_STREQ(AnalyserErrorText(33), L"undefined error code");
  EXPECT_STREQ(AnalyserErrorText(-1), L"undefined error code");
}

}  // namespace
