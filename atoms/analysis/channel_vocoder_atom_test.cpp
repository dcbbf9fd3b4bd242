#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "dsp/filters/iir_filter.h"
#include "items/table/table_test_support.h"

namespace channel_vocoder_atom_test {

constexpr double kRate = 20000.0;  // the default top edge 8000 Hz lies below SR/2
constexpr int kBlock = 160;

// A one-field parameter table with the rows given (row index, value); the
// rows between hold the defaults, the rows after are missing.
std::unique_ptr<CShellTable> Parameters(std::initializer_list<std::pair<int, double>> rows = {}) {
  constexpr double kDefaults[] = {0, 4, 1, 1200, 1, 12, 0, 300, 8000, 4, 0, 160, 2, 0, 0, 1, 0};
  auto table = MakeTable({{kFieldNum, L"V"}}, CShellTable::kParameter);
  int last = -1;
  for (const auto& [row, value] : rows) last = std::max(last, row);
  for (int r = 0; r <= last; ++r) AddRow(*table, std::to_wstring(kDefaults[r]));
  for (const auto& [row, value] : rows) table->SetCellNumber(row, 0, value, nullptr);
  return table;
}

// A block of a two-tone signal starting at sample n0.
std::vector<double> Tones(int n0) {
  std::vector<double> x(kBlock);
  for (int j = 0; j < kBlock; ++j) {
    const double t = (n0 + j) / kRate;
    x[static_cast<size_t>(j)] = 0.5 * std::sin(2 * M_PI * 440 * t) + 0.3 * std::sin(2 * M_PI * 2100 * t);
  }
  return x;
}

class ChannelVocoder : public AnalysisAtoms {
 protected:
  std::unique_ptr<CAtomHarness> Atom(CShellTable& table) {
    auto h = std::make_unique<CAtomHarness>(L"CISIM1");
    h->AddItem(L"pt", CShellTable::kTypeCode, &table);
    h->SetConstant(L"PT", std::wstring(L"pt"));
    h->SetConstant(L"SR", kRate);
    FeedVector(*h, L"X", Tones(0));
    return h;
  }
  // The output of nBlocks blocks, one after the other.
  static std::vector<double> Run(CAtomHarness& h, int nBlocks, std::vector<double>* pInput = nullptr) {
    std::vector<double> y;
    for (int n = 0; n < nBlocks; ++n) {
      const std::vector<double> x = Tones(n * kBlock);
      FeedVector(h, L"X", x);
      EXPECT_EQ(h.Run(1), 1) << testing::PrintToString(h.Error());
      for (double v : ValuesOf(h.Output(L"Y"))) y.push_back(v);
      if (pInput) pInput->insert(pInput->end(), x.begin(), x.end());
    }
    return y;
  }
};

double Rms(const std::vector<double>& x, size_t first) {
  double sum = 0;
  for (size_t j = first; j < x.size(); ++j) sum += x[j] * x[j];
  return std::sqrt(sum / static_cast<double>(x.size() - first));
}

TEST_F(ChannelVocoder, ParameterRowsAreChecked) {
  struct SCase {
    int nRow;
    double value;
    bool bAccepted;
    std::pair<int, double> other = {0, 0};  // a row that makes the check apply
  };
  const SCase cases[] = {
      {1, 9, false, {0, 1}},   {1, 9, true},           {3, 5001, false},       {3, 5000, true},
      {3, 0, false},           {4, 9, false},          {4, 5, true, {2, 0}},   {5, 1, false},
      {5, 21, false},          {5, 20, true},          {6, 5, false},          {6, 3, true},
      {7, 9000, false},        {7, 0, false},          {8, 10000, false},      {8, 9999, true},
      {9, 1, false},           {10, 1, false},         {11, 5001, false},      {12, 0, false},
      {13, 2, false},          {13, 1, true},          {14, 2, false},         {15, 0, false},
      {16, 0.004, false, {14, 1}}, {16, 0.005, true, {14, 1}}, {16, 0.004, true},
  };
  for (const SCase& c : cases) {
    auto table = Parameters({c.other, {c.nRow, c.value}});
    auto h = Atom(*table);
    EXPECT_EQ(h->Prepare(), c.bAccepted) << "row " << c.nRow << " = " << c.value;
    if (!c.bAccepted) {
      EXPECT_EQ(h->Error(), L"atom CISIM1, PT row " + std::to_wstring(c.nRow) + L" out of range");
    }
  }
  auto two = MakeTable({{kFieldNum, L"A"}, {kFieldNum, L"B"}}, CShellTable::kParameter);
  auto extended = MakeTable({{kFieldNum, L"A"}});
  auto defaults = Parameters();
  for (CShellTable* table : {two.get(), extended.get()}) {
    auto h = Atom(*table);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), L"atom CISIM1, PT is no parameter table of one field");
  }
  auto h = Atom(*defaults);
  h->SetConstant(L"SR", 0.0);
  EXPECT_FALSE(h->Prepare());
}

TEST_F(ChannelVocoder, DefaultsVocodeWithoutAllocating) {
  auto table = Parameters();
  auto h = Atom(*table);
  ASSERT_TRUE(h->Prepare());
  ASSERT_TRUE(h->RunSteady(20, [&](int n) { FeedVector(*h, L"X", Tones(n * kBlock)); }));
  const std::vector<double> y = ValuesOf(h->Output(L"Y"));
  ASSERT_EQ(y.size(), static_cast<size_t>(kBlock));
  EXPECT_GT(Rms(y, 0), 1e-4);
  // X may not change its length: the buffers hold the first.
  FeedVector(*h, L"X", std::vector<double>(kBlock + 1, 0.0));
  EXPECT_EQ(h->Run(1), 0);
  EXPECT_EQ(h->Error(), L"atom CISIM1, X has changed its length");
}

// Two channels on the linear scale from 300 to 3000 Hz (edges 300, 1650,
// 3000), sine carriers, gain 2: the output is 2 sum_i e_i(t) sin(2 pi f_i t +
// phi_i), e_i the pre-emphasised input band-passed between the channel's
// edges, rectified and low-passed at 160 Hz, f_i the mean of its edges. The
// start phases are random: they are fitted, and the carriers must come out
// of unit amplitude with nothing left over.
TEST_F(ChannelVocoder, SineCarriersCarryTheBandEnvelopes) {
  auto table = Parameters({{5, 2}, {6, 1}, {7, 300}, {8, 3000}, {13, 1}, {15, 2}});
  auto h = Atom(*table);
  ASSERT_TRUE(h->Prepare());
  std::vector<double> x;
  const std::vector<double> y = Run(*h, 20, &x);
  const int n = static_cast<int>(x.size());

  CIirFilter emphasis;
  ASSERT_TRUE(emphasis.Design(1200 / kRate, 0.5, 1, 0, 20, false, 1));
  emphasis.Process(x.data(), x.data(), n, true);
  const double edges[] = {300, 1650, 3000};
  // Columns of the fit: e_i sin(w_i t) and e_i cos(w_i t) of both channels.
  std::vector<std::vector<double>> basis;
  for (int i = 0; i < 2; ++i) {
    CIirFilter band, envelope;
    ASSERT_TRUE(band.Design(edges[i] / kRate, edges[i + 1] / kRate, 4, 0, 40, false, 1));
    ASSERT_TRUE(envelope.Design(0, 160 / kRate, 2, 0, 20, false, 1));
    std::vector<double> e(x.size());
    band.Process(x.data(), e.data(), n, true);
    for (double& v : e) v = 2 * std::fabs(v);
    envelope.Process(e.data(), e.data(), n, true);
    const double w = 2 * M_PI * (edges[i] + edges[i + 1]) / 2 / kRate;
    std::vector<double> sine(x.size()), cosine(x.size());
    for (size_t t = 0; t < x.size(); ++t) {
      sine[t] = e[t] * std::sin(w * static_cast<double>(t));
      cosine[t] = e[t] * std::cos(w * static_cast<double>(t));
    }
    basis.push_back(sine);
    basis.push_back(cosine);
  }
  // The least-squares coefficients by the normal equations.
  double a[4][5] = {};
  for (size_t r = 0; r < 4; ++r) {
    for (size_t c = 0; c < 4; ++c)
      for (size_t t = 0; t < x.size(); ++t) a[r][c] += basis[r][t] * basis[c][t];
    for (size_t t = 0; t < x.size(); ++t) a[r][4] += basis[r][t] * y[t];
  }
  for (size_t p = 0; p < 4; ++p)
    for (size_t r = 0; r < 4; ++r) {
      if (r == p) continue;
      const double f = a[r][p] / a[p][p];
      for (size_t c = p; c < 5; ++c) a[r][c] -= f * a[p][c];
    }
  double coefficient[4];
  for (size_t r = 0; r < 4; ++r) coefficient[r] = a[r][4] / a[r][r];
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(std::hypot(coefficient[2 * i], coefficient[2 * i + 1]), 1.0, 1e-6) << i;
  double residual = 0;
  for (size_t t = 0; t < x.size(); ++t) {
    double fit = 0;
    for (size_t r = 0; r < 4; ++r) fit += coefficient[r] * basis[r][t];
    residual += (y[t] - fit) * (y[t] - fit);
  }
  EXPECT_LT(std::sqrt(residual / n), 1e-6 * Rms(y, 0));
  EXPECT_GT(Rms(y, 0), 0.01);
}

TEST_F(ChannelVocoder, LevelMatchingFollowsTheInput) {
  for (double carrier : {0.0, 1.0}) {
    auto table = Parameters({{13, carrier}, {14, 1}, {16, 0.02}});
    auto h = Atom(*table);
    ASSERT_TRUE(h->Prepare());
    std::vector<double> x;
    const std::vector<double> y = Run(*h, 50, &x);
    // The input after the pre-emphasis the matching compares with.
    CIirFilter emphasis;
    ASSERT_TRUE(emphasis.Design(1200 / kRate, 0.5, 1, 0, 20, false, 1));
    emphasis.Process(x.data(), x.data(), static_cast<int>(x.size()), true);
    EXPECT_NEAR(Rms(y, 4000), Rms(x, 4000), 0.05 * Rms(x, 4000)) << carrier;
  }
}

TEST_F(ChannelVocoder, SineCarriersAtAHugeRateKeepTheirTableSmall) {
  // A sine table of SR points would take 4 GB at 5 * 10^8 Hz.
  auto table = Parameters({{2, 0}, {5, 4}, {7, 1e6}, {8, 8e6}, {11, 1e5}, {13, 1}});
  auto h = Atom(*table);
  h->SetConstant(L"SR", 5e8);
  ASSERT_TRUE(h->Prepare()) << h->Error();
  ASSERT_EQ(h->Run(1), 1);
  for (const double y : ValuesOf(h->Output(L"Y"))) ASSERT_TRUE(std::isfinite(y));
}

TEST_F(ChannelVocoder, SineCarriersStartAtRandomPhases) {
  auto table = Parameters({{13, 1}});
  auto a = Atom(*table);
  auto b = Atom(*table);
  ASSERT_TRUE(a->Prepare());
  ASSERT_TRUE(b->Prepare());
  EXPECT_GT(MaxDifference(Run(*a, 3), Run(*b, 3)), 1e-6);
  // The noise differs from one preparation to the next as well.
  auto noise = Parameters();
  auto c = Atom(*noise);
  auto d = Atom(*noise);
  ASSERT_TRUE(c->Prepare());
  ASSERT_TRUE(d->Prepare());
  EXPECT_GT(MaxDifference(Run(*c, 3), Run(*d, 3)), 1e-6);
}

}  // namespace
