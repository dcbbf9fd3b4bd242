#include "dsp/statistics/hierarchical_clustering.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The plain O(n^3) form: scan every active pair for the closest, update by
// the rule, mirror.
std::vector<SLinkageStep> Reference(std::vector<double> d, int n, int rule) {
  auto at = [&](int r, int c) -> double& { return d[static_cast<size_t>(c) * n + r]; };
  std::vector<int> merged(n, 0);
  std::vector<double> size(n, 1.0);
  std::vector<SLinkageStep> steps;
  for (int s = 0; s < n - 1; ++s) {
    double best = DBL_MAX;
    int bi = -1, bj = -1;
    for (int i = 1; i < n; ++i) {
      for (int j = 0; j < i; ++j) {
        if (!merged[i] && !merged[j] && at(j, i) < best) best = at(j, i), bi = i, bj = j;
      }
    }
    if (bi < 0) break;
    steps.push_back({bi, bj, best});
    merged[bi] = 1;
    const double ni = size[bi], nj = size[bj], dij = at(bi, bj);
    for (int k = 0; k < n; ++k) {
      if (merged[k] || k == bj) continue;
      const double a = at(k, bi), b = at(k, bj), nk = size[k];
      const double v[] = {a < b ? a : b,
                          a <= b ? b : a,
                          (a + b) * 0.5,
                          (ni * a + nj * b) / (ni + nj),
                          (a + b) * 0.5 - dij * 0.25,
                          (ni * a + nj * b) / (ni + nj) - dij * ni * nj / ((ni + nj) * (ni + nj)),
                          ((ni + nk) * a + (nj + nk) * b - nk * dij) / (ni + nj + nk)};
      at(k, bj) = at(bj, k) = v[rule];
    }
    size[bj] = ni + nj;
  }
  return steps;
}

void ExpectSameSteps(const std::vector<double>& d, int n, int rule) {
  const std::vector<SLinkageStep> want = Reference(d, n, rule);
  std::vector<double> work = d;
  std::vector<SLinkageStep> got(n - 1);
  ASSERT_EQ(AgglomerativeClustering(work.data(), n, static_cast<ELinkage>(rule), got.data()),
            static_cast<int>(want.size()));
  for (size_t s = 0; s < want.size(); ++s) {
    SCOPED_TRACE(testing::Message() << "rule " << rule << " n " << n << " step " << s);
    EXPECT_EQ(got[s].m_nMerged, want[s].m_nMerged);
    EXPECT_EQ(got[s].m_nSurvivor, want[s].m_nSurvivor);
    EXPECT_EQ(got[s].m_dDistance, want[s].m_dDistance);
  }
}

// Small integer distances make many ties; the asymmetric matrices show that
// both triangles are read where the rules read them.
TEST(HierarchicalClusteringTest, AgreesWithThePlainScanForEveryRule) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 2 + static_cast<int>(random() % 14);
    const bool symmetric = trial % 4 != 3;
    std::vector<double> d(static_cast<size_t>(n) * n, 0.0);
    for (int c = 0; c < n; ++c) {
      for (int r = 0; r < c; ++r) {
        const double v = trial % 2 ? static_cast<double>(random() % 5) : std::ldexp(random() % 1000, -6);
        d[static_cast<size_t>(c) * n + r] = v;
        d[static_cast<size_t>(r) * n + c] = symmetric ? v : static_cast<double>(random() % 5);
      }
    }
    for (int rule = 0; rule < 7; ++rule) ExpectSameSteps(d, n, rule);
  }
}

// NaN, +infinity and the largest double never merge: the run stops early.
TEST(HierarchicalClusteringTest, UnmergeableDistancesEndTheRun) {
  for (double bad : {std::nan(""), HUGE_VAL, DBL_MAX}) {
    // Objects 0 and 1 are close; object 2 lies at an unmergeable distance.
    std::vector<double> d = {0, 1, bad, 1, 0, bad, bad, bad, 0};
    std::vector<SLinkageStep> steps(2);
    EXPECT_EQ(AgglomerativeClustering(d.data(), 3, ELinkage::kAverage, steps.data()), 1) << bad;
    EXPECT_EQ(steps[0].m_nMerged, 1);
    EXPECT_EQ(steps[0].m_nSurvivor, 0);
  }
}

TEST(ClusterLabelsTest, RenumberingKeepsTheOrderOfOldLabelsAndNeedsExactlyK) {
  const struct {
    std::vector<double> m_labels;
    int m_nK;
    bool m_bOk;
    std::vector<double> m_want;
  } cases[] = {
      {{7, 3, 7, 5}, 3, true, {2, 0, 2, 1}},
      {{7, 3, 7, 5}, 2, false, {}},
      {{7, 3, 7, 5}, 4, false, {}},
      {{-1, 5}, 2, true, {0, 1}},
      {{-2, 5}, 2, false, {}},  // -2 becomes 1, the value 5 takes first
      {{1, std::nan("")}, 1, false, {}},
  };
  for (const auto& c : cases) {
    std::vector<double> labels = c.m_labels;
    std::vector<double> counts(c.m_nK);
    EXPECT_EQ(RenumberLabels(labels.data(), static_cast<int>(labels.size()), c.m_nK, counts.data()), c.m_bOk);
    if (c.m_bOk) {
      EXPECT_EQ(labels, c.m_want);
    }
  }
}

// Steps as the clustering makes them and steps of any other form relabel
// alike: every object labelled with the merged index takes the survivor's.
TEST(ClusterLabelsTest, CuttingRelabelsMergedObjects) {
  const struct {
    std::vector<SLinkageStep> m_steps;
    std::vector<double> m_want;
  } cases[] = {
      {{{1, 0, 1}, {3, 2, 1}, {2, 0, 2}}, {0, 0, 0, 0, 4}},
      {{{4, 3, 1}, {3, 1, 1}}, {0, 1, 2, 1, 1}},
      {{{1, 3, 1}, {3, 0, 1}}, {0, 0, 2, 0, 4}},  // the survivor above the merged index
      {{{2, 0, 1}, {2, 1, 1}}, {0, 1, 0, 3, 4}},  // an index merged twice: its label left with the first
      {{{7, 0, 1}, {1, 1, 1}}, {0, 1, 2, 3, 4}},  // outside the objects, or onto itself
  };
  for (const auto& c : cases) {
    std::vector<double> labels(5, -1.0);
    CutLinkage(c.m_steps.data(), static_cast<int>(c.m_steps.size()), 5, labels.data());
    EXPECT_EQ(labels, c.m_want);
  }
}

}  // namespace
