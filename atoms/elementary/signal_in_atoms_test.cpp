/*
 * Runs the atoms that cut a WAVE item into frames (ASIGIN, CSIGIN, SSIGIN, RSIGIN) and compares
 * their outputs with frames worked out by hand. A test builds a wave, binds it through Reader as
 * item "w", sets the other inputs, then calls Prepare and Run. Parameters are judged in Prepare,
 * so they are set before it; POS is also fed anew between cycles.
 */
#include <numeric>

#include "atoms/elementary/elementary_atoms_test_support.h"
#include "spu/wave_test_support.h"

namespace {

using Frames = std::vector<std::vector<double>>;

class SignalInAtoms : public ElementaryAtoms {
 protected:
  // A harness for the keyword reading the item "w".
  std::unique_ptr<CAtomHarness> Reader(const wchar_t* pszKeyword, CShellWave& wave) {
    auto h = std::make_unique<CAtomHarness>(pszKeyword);
    h->AddItem(L"w", CShellWave::kTypeCode, &wave);
    h->SetConstant(L"SIG", std::wstring(L"w"));
    return h;
  }
  // The frames of output X1 over n cycles, and the error after them.
  static Frames Collect(CAtomHarness& h, int n, const wchar_t* pszOutput = L"X1") {
    Frames frames;
    // The callback runs before cycle k, when the output still holds frame k - 1. The frame of the
    // last cycle is therefore fetched after Run, and only if no error ended it.
    h.Run(n, [&](int k) {
      if (k > 0) frames.push_back(ValuesOf(h.Output(pszOutput)));
    });
    if (h.Error().empty()) frames.push_back(ValuesOf(h.Output(pszOutput)));
    return frames;
  }
  // Sample i has the value i + 1, so a frame shows by its numbers where it starts, and a 0 can
  // only be padding.
  static std::vector<float> Ramp(int n) {
    std::vector<float> samples(static_cast<size_t>(n));
    std::iota(samples.begin(), samples.end(), 1.0f);
    return samples;
  }
};

// ASIGIN advances by L, the other two by S. CSIGIN starts half a frame early: L 4 and S 2 give the
// starts -2, 0, 2, 4, and L 5 gives -3, -1, 1, 3. SSIGIN starts at S - L, so its first frame ends
// with S samples: L 4 and S 1 on 3 samples give the starts -3 to 2, six frames.
TEST_F(SignalInAtoms, SequentialFramesAndTheEndOfTheSignal) {
  struct SCase {
    const wchar_t* m_pszKeyword;
    // An m_nS of 0 leaves the input S unset.
    int m_nSamples, m_nL, m_nS;
    Frames m_frames;
  } const cases[] = {
      {L"ASIGIN", 10, 4, 0, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 0, 0}}},
      {L"CSIGIN", 6, 4, 2, {{0, 0, 1, 2}, {1, 2, 3, 4}, {3, 4, 5, 6}, {5, 6, 0, 0}}},
      {L"CSIGIN", 5, 4, 2, {{0, 0, 1, 2}, {1, 2, 3, 4}, {3, 4, 5, 0}, {5, 0, 0, 0}}},
      {L"CSIGIN", 5, 5, 2, {{0, 0, 0, 1, 2}, {0, 1, 2, 3, 4}, {2, 3, 4, 5, 0}, {4, 5, 0, 0, 0}}},  // odd L
      {L"SSIGIN", 3, 4, 1, {{0, 0, 0, 1}, {0, 0, 1, 2}, {0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 0}, {3, 0, 0, 0}}},
      {L"SSIGIN", 4, 4, 2, {{0, 0, 1, 2}, {1, 2, 3, 4}, {3, 4, 0, 0}}},
  };
  for (const SCase& c : cases) {
    auto wave = MakeWave(1, 8000, Ramp(c.m_nSamples));
    auto h = Reader(c.m_pszKeyword, *wave);
    h->SetConstant(L"L", c.m_nL);
    if (c.m_nS) h->SetConstant(L"S", c.m_nS);
    ASSERT_TRUE(h->Prepare()) << testing::PrintToString(c.m_pszKeyword);
    EXPECT_EQ(h->Output(L"N").GetScalar(), static_cast<double>(c.m_frames.size()));
    EXPECT_EQ(h->Output(L"SR").GetScalar(), 8000.0);
    const auto nFrames = static_cast<int>(c.m_frames.size());
    EXPECT_EQ(Collect(*h, nFrames), c.m_frames) << testing::PrintToString(c.m_pszKeyword);
    EXPECT_EQ(h->Output(L"I").GetScalar(), nFrames - 1.0);
    EXPECT_EQ(h->Run(1), 0);
    EXPECT_EQ(h->Error(), L"atom " + std::wstring(c.m_pszKeyword) + L", end of signal or read failed");
  }
}

// A circuit made before the WAVE item it reads goes after it when the shell
// ends: the reader holds the item's count and stream, not the item.
TEST_F(SignalInAtoms, TheReadItemMayGoFirst) {
  auto wave = MakeWave(1, 8000, Ramp(8));
  auto h = Reader(L"ASIGIN", *wave);
  h->SetConstant(L"L", 4.0);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(wave->GetReaders(), 1);
  EXPECT_FALSE(wave->CanRelease());
  // The shared count outlives the wave and can still be read after the reset below.
  const auto readers = wave->ShareReaders();
  wave.reset();
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(ValuesOf(h->Output(L"X1")), (std::vector<double>{5, 6, 7, 8}));
  h.reset();
  EXPECT_EQ(*readers, 0);
}

// A frame starts at POS - L / 2: POS 1 gives start -1 and a leading 0, POS 9 gives start 7 and a
// trailing 0. Positions 11 and -1 lie outside the signal and keep the previous frame. A fraction
// is cut off: 4.7 counts as 4, so the frame is 3 to 6.
TEST_F(SignalInAtoms, RandomFramesAreCentredOnPos) {
  auto wave = MakeWave(1, 8000, Ramp(10));
  auto h = Reader(L"RSIGIN", *wave);
  h->SetConstant(L"L", 4.0);
  h->Feed(L"POS").SetScalar(1.0);
  ASSERT_TRUE(h->Prepare());
  const std::pair<double, std::vector<double>> steps[] = {
      {1, {0, 1, 2, 3}}, {9, {8, 9, 10, 0}}, {11, {8, 9, 10, 0}}, {-1, {8, 9, 10, 0}}, {4.7, {3, 4, 5, 6}}};
  for (const auto& [pos, frame] : steps) {
    ASSERT_EQ(h->Run(1, [&, pos = pos](int) { h->Feed(L"POS").SetScalar(pos); }), 1);
    EXPECT_EQ(ValuesOf(h->Output(L"X1")), frame) << pos;
  }
  // The maximum runs over all cycles: the last frame reaches only 6.
  EXPECT_EQ(h->Output(L"XMAX").GetScalar(), 10.0);
  // A POS that is no number keeps the frame, logged once.
  auto text = Reader(L"RSIGIN", *wave);
  text->SetConstant(L"L", 4.0);
  text->SetConstant(L"POS", std::wstring(L"middle"));
  ASSERT_TRUE(text->Prepare());
  ASSERT_EQ(text->Run(2), 2);
  EXPECT_EQ(ValuesOf(text->Output(L"X1")), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(text->LogLines(), std::vector<std::wstring>{L"atom RSIGIN, POS is no number: middle read as nothing"});
}

TEST_F(SignalInAtoms, ReverseGainFilterAndMatrix) {
  auto mono = MakeWave(1, 8000, Ramp(6));
  auto reverse = Reader(L"ASIGIN", *mono);
  reverse->SetConstant(L"L", 4.0);
  reverse->SetConstant(L"REV", std::wstring(L"Yes"));
  ASSERT_TRUE(reverse->Prepare());
  // Reading backwards pads after the first sample, not before it.
  EXPECT_EQ(Collect(*reverse, 2), (Frames{{6, 5, 4, 3}, {2, 1, 0, 0}}));

  // The samples are interleaved, so channel 1 is 1, 2, 4, 3 and channel 2 is -1, -2, -0.8, 0.5. K
  // holds one gain per channel, and XMAX is taken after the gain.
  auto stereo = MakeWave(2, 8000, {1, -1, 2, -2, 4, -0.8f, 3, 0.5f});
  auto gain = Reader(L"ASIGIN", *stereo);
  gain->SetConstant(L"L", 4.0);
  FeedValue(*gain, L"K", Vec({2, 0.5}));
  ASSERT_TRUE(gain->Prepare());
  ASSERT_EQ(gain->Run(1), 1);
  EXPECT_EQ(ValuesOf(gain->Output(L"X1")), (std::vector<double>{2, 4, 8, 6}));
  EXPECT_TRUE(SameValues(ValuesOf(gain->Output(L"X2")), {-0.5, -1, -0.4f * 1.0, 0.25}));
  EXPECT_EQ(gain->Output(L"XMAX").GetScalar(), 8.0);

  auto ones = MakeWave(1, 8000, std::vector<float>(6, 1.0f));
  auto filter = Reader(L"ASIGIN", *ones);
  filter->SetConstant(L"L", 4.0);
  filter->SetConstant(L"D", 0.5);
  ASSERT_TRUE(filter->Prepare());
  // Each value is x - D * the previous output: 1, 1 - 0.5, 1 - 0.25, 1 - 0.375. The second frame
  // goes on from 0.625, giving 0.6875, and the padding stays 0 instead of being filtered.
  EXPECT_EQ(Collect(*filter, 2), (Frames{{1, 0.5, 0.75, 0.625}, {0.6875, 0.65625, 0, 0}}));

  std::vector<float> nine(18);
  std::iota(nine.begin(), nine.end(), 0.0f);
  auto wide = MakeWave(9, 8000, nine);
  auto vectors = Reader(L"ASIGIN", *wide);
  vectors->SetConstant(L"L", 4.0);
  EXPECT_FALSE(vectors->Prepare());
  auto matrix = Reader(L"ASIGIN", *wide);
  matrix->SetConstant(L"L", 4.0);
  matrix->SetConstant(L"TYP", std::wstring(L"Yes"));
  ASSERT_TRUE(matrix->Prepare());
  ASSERT_EQ(matrix->Run(1), 1);
  EXPECT_EQ(matrix->Output(L"X1").GetColumns(), 9);
  // Row 1, column 8 of nine interleaved channels is sample 1 * 9 + 8 = 17.
  EXPECT_EQ(matrix->Output(L"X1").GetElement(1, 8), 17.0);
}

TEST_F(SignalInAtoms, BadParametersFailPreparation) {
  auto stereo = MakeWave(2, 8000, std::vector<float>(16));
  struct SCase {
    const wchar_t* m_pszKeyword;
    const wchar_t* m_pszInput;
    SOperandValue m_value;
  } const cases[] = {
      {L"ASIGIN", L"L", Sc(3)},          {L"CSIGIN", L"S", Sc(0)},        {L"CSIGIN", L"S", Sc(2000)},
      {L"SSIGIN", L"S", Sc(3)},          {L"ASIGIN", L"D", Sc(1.5)},      {L"ASIGIN", L"K", Vec({1})},
      {L"RSIGIN", L"D", Sc(-0.1)},
  };
  for (const SCase& c : cases) {
    auto h = Reader(c.m_pszKeyword, *stereo);
    // S 3 is refused here against an L of 4, with which 1 and 2 are accepted above.
    if (c.m_pszKeyword == std::wstring(L"SSIGIN")) h->SetConstant(L"L", 4.0);
    FeedValue(*h, c.m_pszInput, c.m_value);
    EXPECT_FALSE(h->Prepare()) << testing::PrintToString(c.m_pszInput);
  }
  CAtomHarness missing(L"ASIGIN");
  missing.SetConstant(L"SIG", std::wstring(L"nowave"));
  EXPECT_FALSE(missing.Prepare());
  auto numeric = Reader(L"ASIGIN", *stereo);
  numeric->SetConstant(L"SIG", 3.0);
  EXPECT_FALSE(numeric->Prepare());
}

TEST_F(SignalInAtoms, CyclesAllocateNothing) {
  // Two channels make 32 frames of the 64 values, just enough for four ASIGIN cycles with L 8.
  auto wave = MakeWave(2, 8000, Ramp(64));
  for (const wchar_t* pszKeyword : {L"ASIGIN", L"CSIGIN", L"SSIGIN"}) {
    auto h = Reader(pszKeyword, *wave);
    h->SetConstant(L"L", 8.0);
    if (std::wstring(pszKeyword) != L"ASIGIN") h->SetConstant(L"S", 2.0);
    h->SetConstant(L"D", 0.5);
    ASSERT_TRUE(h->Prepare()) << testing::PrintToString(pszKeyword);
    EXPECT_TRUE(h->RunSteady(4)) << testing::PrintToString(pszKeyword);
  }
  auto random = Reader(L"RSIGIN", *wave);
  random->SetConstant(L"L", 8.0);
  random->SetConstant(L"TYP", std::wstring(L"Yes"));
  random->Feed(L"POS").SetScalar(0.0);
  ASSERT_TRUE(random->Prepare());
  EXPECT_TRUE(random->RunSteady(6, [&](int n) { random->Feed(L"POS").SetScalar(5.0 * n); }));
  // The last frame starts at 25 - 4 = 21; the second channel of frame 21 is 44.
  EXPECT_EQ(random->Output(L"X1").GetElement(0, 1), 44.0);
}

// Twelve samples would fill three frames, so the stop after one cycle comes from the failing read
// and not from the end of the signal.
TEST_F(SignalInAtoms, AFailedReadEndsTheRun) {
  auto wave = MakeWave(1, 8000, Ramp(12), 1);
  auto h = Reader(L"ASIGIN", *wave);
  h->SetConstant(L"L", 4.0);
  ASSERT_TRUE(h->Prepare());
  EXPECT_EQ(h->Run(3), 1);
  EXPECT_EQ(h->Error(), L"atom ASIGIN, end of signal or read failed");
}

TEST_F(SignalInAtoms, TheItemIsHeldWhileTheAtomLives) {
  auto wave = MakeWave(1, 8000, Ramp(8));
  {
    auto h = Reader(L"ASIGIN", *wave);
    ASSERT_TRUE(h->Prepare());
    // Prepare alone takes hold of the item, before any cycle; destroying the harness lets it go.
    EXPECT_FALSE(wave->CanRelease());
  }
  EXPECT_TRUE(wave->CanRelease());
}

}  // namespace
