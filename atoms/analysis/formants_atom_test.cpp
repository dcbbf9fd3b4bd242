#include <string>
#include <vector>

#include "atoms/analysis/track_atoms_test_support.h"

namespace {

using FormantsAtom = TrackAtoms;

// FORMANTS with 4 candidate slots, M = 4, into a table of nFields numbers.
class Formants {
 public:
  explicit Formants(int nFields, const std::vector<std::pair<const wchar_t*, double>>& inputs = {}) {
    FeedVector(m_h, L"F", {0, 0, 0, 0});
    m_h.SetConstant(L"M", 4.0);
    for (const auto& [pszInput, value] : inputs) m_h.SetConstant(pszInput, value);
    m_table = NumberTable(m_h, nFields);
  }
  // Runs one frame per list of candidates (with amplitudes when given),
  // stops, and gives the table's rows.
  std::vector<std::vector<double>> Track(const std::vector<std::vector<double>>& frames,
                                         const std::vector<std::vector<double>>& amplitudes = {}) {
    EXPECT_TRUE(m_h.Prepare());
    const int nRun = m_h.Run(static_cast<int>(frames.size()), [&](int n) {
      FeedVector(m_h, L"F", frames[static_cast<size_t>(n)]);
      if (!amplitudes.empty()) FeedVector(m_h, L"A", amplitudes[static_cast<size_t>(n)]);
    });
    EXPECT_EQ(nRun, static_cast<int>(frames.size())) << testing::PrintToString(m_h.Error());
    EXPECT_EQ(m_table->GetRowCount(), 0) << "rows are written at Stop";
    m_h.Stop();
    std::vector<std::vector<double>> rows;
    const int32_t nFields = m_table->GetFieldCount(false);
    for (int32_t r = 0; r < m_table->GetRowCount(); ++r) rows.push_back(RowNumbers(*m_table, r, 0, nFields));
    return rows;
  }
  CAtomHarness& H() { return m_h; }

 private:
  CAtomHarness m_h{L"FORMANTS"};
  CShellTable* m_table = nullptr;
};

using Rows = std::vector<std::vector<double>>;

TEST_F(FormantsAtom, GlidingTracksNumberedFromTheLowest) {
  // Three tracks (one falling) in slots shuffled frame by frame, the fourth
  // slot empty (0): numbered by height whatever their slots.
  Formants f(3, {{L"N", 3}});
  EXPECT_EQ(f.Track({{2500, 500, 1500, 0}, {0, 1510, 2490, 510}, {520, 0, 2480, 1520}, {1530, 2470, 0, 530}}),
            (Rows{{500, 1500, 2500}, {510, 1510, 2490}, {520, 1520, 2480}, {530, 1530, 2470}}));
}

TEST_F(FormantsAtom, ATrackIsNumberedByTheLongestChainBelowIt) {
  // 500 Hz over frames 0 .. 5, 2500 Hz from frame 2 and 200 Hz from frame
  // 3: 200 lies below 500 where it starts, so 500 is formant 2 over its
  // whole length (slot 0 empty before frame 3), and 2500 lies above both.
  Formants f(3, {{L"N", 3}});
  const std::vector<double> late = {200, 2500, 500, 0};
  EXPECT_EQ(f.Track({{500, 0, 0, 0}, {500, 0, 0, 0}, {2500, 500, 0, 0}, late, late, late}),
            (Rows{{0, 500, 0}, {0, 500, 0}, {0, 500, 2500}, {200, 500, 2500}, {200, 500, 2500}, {200, 500, 2500}}));
}

TEST_F(FormantsAtom, UnvoicedFramesAndShortChainsBreakTracks) {
  // Frame 2 unvoiced: frames 0 .. 1 make chains of 2 frames, shorter than T
  // and dropped; frames 3 .. 5 make tracks again.
  Formants f(2, {{L"N", 2}});
  FeedVector(f.H(), L"F0", {100, 100, 0, 100, 100, 100});
  const std::vector<double> frame = {500, 1500, 0, 0};
  EXPECT_EQ(f.Track({frame, frame, frame, frame, frame, frame}),
            (Rows{{0, 0}, {0, 0}, {0, 0}, {500, 1500}, {500, 1500}, {500, 1500}}));

  // A scalar F0 of 0 leaves every frame unvoiced; T of 4 drops tracks of 3.
  Formants unvoiced(2, {{L"N", 2}, {L"F0", 0}});
  EXPECT_EQ(unvoiced.Track({frame, frame, frame}), (Rows{{0, 0}, {0, 0}, {0, 0}}));
  Formants longer(2, {{L"N", 2}, {L"T", 4}});
  EXPECT_EQ(longer.Track({frame, frame, frame}), (Rows{{0, 0}, {0, 0}, {0, 0}}));

  // Fewer than 3 frames give rows of zeros.
  Formants two(2, {{L"N", 2}});
  EXPECT_EQ(two.Track({frame, frame}), (Rows{{0, 0}, {0, 0}}));
}

TEST_F(FormantsAtom, TiesGoToTheEarlierSlot) {
  // 990 and 1010 lie equally near 1000 of the next frame: 990 (the earlier
  // slot) seeds the track, and 1010 has no partner left.
  Formants f(2, {{L"N", 2}});
  EXPECT_EQ(f.Track({{990, 1010, 0, 0}, {1000, 0, 0, 0}, {1000, 0, 0, 0}}),
            (Rows{{990, 0}, {1000, 0}, {1000, 0}}));
  // A candidate nearer to a free candidate of the frame before is left to
  // it: 1100 does not go on from 1000, whose chain of two is dropped, and
  // 1090 seeds a track of its own.
  Formants near(2, {{L"N", 2}});
  EXPECT_EQ(near.Track({{1000, 0, 0, 0}, {1000, 1090, 0, 0}, {1100, 0, 0, 0}, {1100, 0, 0, 0}}),
            (Rows{{0, 0}, {1090, 0}, {1100, 0}, {1100, 0}}));
}

TEST_F(FormantsAtom, RowLayoutsByMode) {
  const Rows frames = {{500, 1500, 0, 0}, {500, 1500, 0, 0}, {500, 1500, 0, 0}};
  const Rows levels = {{-1, -2, 0, 0}, {-1, -2, 0, 0}, {-1, -2, 0, 0}};
  Formants pairs(4, {{L"N", 2}, {L"MODE", 1}});
  EXPECT_EQ(pairs.Track(frames, levels).back(), (std::vector<double>{500, -1, 1500, -2}));
  Formants blocks(4, {{L"N", 2}, {L"MODE", 2}});
  EXPECT_EQ(blocks.Track(frames, levels).back(), (std::vector<double>{500, 1500, -1, -2}));
}

TEST_F(FormantsAtom, CollectsWithoutAllocatingPerFrame) {
  Formants f(4);
  ASSERT_TRUE(f.H().Prepare());
  EXPECT_TRUE(f.H().RunSteady(300, [&](int n) { FeedVector(f.H(), L"F", {500.0 + n, 1500, 2500, 3500}); }, 0, true));
}

TEST_F(FormantsAtom, RefusalsAndTheCollectDataError) {
  Formants more(4);
  more.H().SetConstant(L"M", 5.0);
  ASSERT_TRUE(more.H().Prepare());
  EXPECT_EQ(more.H().Run(1), 0);
  EXPECT_EQ(more.H().Error(), L"atom FORMANTS, collect data error");

  const struct {
    const wchar_t* m_pszInput;
    double m_value;
    const wchar_t* m_pszError;
  } cases[] = {
      {L"N", 5, L"atom FORMANTS, N out of range 1 to 4"},
      {L"B", 0, L"atom FORMANTS, B is no number above 0"},
      {L"T", 2, L"atom FORMANTS, T out of range 3 to inf"},
      {L"MODE", 3, L"atom FORMANTS, MODE out of range 0 to 2"},
  };
  for (const auto& c : cases) {
    Formants f(4);
    f.H().SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(f.H().Prepare());
    EXPECT_EQ(f.H().Error(), c.m_pszError);
  }
  CAtomHarness none(L"FORMANTS");
  FeedVector(none, L"F", {0, 0});
  none.SetConstant(L"M", 2.0);
  none.SetConstant(L"N", 2.0);
  EXPECT_FALSE(none.Prepare());
  EXPECT_EQ(none.Error(), L"atom FORMANTS, TABLE missing");
}

}  // namespace
