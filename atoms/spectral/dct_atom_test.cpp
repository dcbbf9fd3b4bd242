/*
 * Checks the DCTRANS atom against cosine sums written as plain loops. Transform runs the atom once
 * for a direction and an N and returns Y, which the tests compare with ForwardSums, InverseSums or
 * the signal itself to within 1e-12. The last test covers refused inputs and an X whose length
 * changes between cycles.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms_test_support.h"

namespace {

using DctAtom = SpectralAtoms;

// The orthonormal type II sums, and their inverse (type III), as plain loops.
std::vector<double> ForwardSums(const std::vector<double>& x) {
  const size_t n = x.size();
  std::vector<double> c(n);
  for (size_t k = 0; k < n; ++k) {
    double sum = 0.0;
    for (size_t j = 0; j < n; ++j) sum += x[j] * std::cos(std::numbers::pi * (2.0 * j + 1) * k / (2.0 * n));
    // The smaller factor for k = 0 makes the transform orthonormal, so its inverse is the
    // transpose: InverseSums uses the same factors and cosines, summed over k instead of j.
    c[k] = sum * std::sqrt((k == 0 ? 1.0 : 2.0) / n);
  }
  return c;
}

std::vector<double> InverseSums(const std::vector<double>& c) {
  const size_t n = c.size();
  std::vector<double> x(n);
  for (size_t j = 0; j < n; ++j)
    for (size_t k = 0; k < n; ++k)
      x[j] += c[k] * std::sqrt((k == 0 ? 1.0 : 2.0) / n) * std::cos(std::numbers::pi * (2.0 * j + 1) * k / (2.0 * n));
  return x;
}

// Nine values, so the length is no power of two; they sum to 12.
const std::vector<double> kSignal{3, -1, 4, 1, -5, 9, 2, -6, 5};

std::vector<double> Transform(const std::wstring& direction, double count, const std::vector<double>& x = kSignal) {
  CAtomHarness h(L"DCTRANS");
  FeedVector(h, L"X", x);
  h.SetConstant(L"DIR", direction);
  h.SetConstant(L"N", count);
  EXPECT_TRUE(h.Prepare()) << testing::PrintToString(direction);
  EXPECT_TRUE(h.RunSteady(3));
  return ValuesOf(h.Output(L"Y"));
}

// Cuts v to n values or, when n is larger, appends zeros.
std::vector<double> Head(std::vector<double> v, size_t n) {
  v.resize(n);
  return v;
}

TEST_F(DctAtom, ForwardAndInverseMatchTheSums) {
  const std::vector<double> coefficients = ForwardSums(kSignal);
  EXPECT_LE(MaxDifference(Transform(L"Forward", 0), coefficients), 1e-12);
  // The single letter F is accepted for Forward, and N equal to n cuts nothing.
  EXPECT_LE(MaxDifference(Transform(L"F", 9), coefficients), 1e-12);
  EXPECT_LE(MaxDifference(Transform(L"Forward", 30), coefficients), 1e-12);
  EXPECT_LE(MaxDifference(Transform(L"Forward", -2), coefficients), 1e-12);
  EXPECT_LE(MaxDifference(Transform(L"Forward", 3), Head(coefficients, 3)), 1e-12);

  EXPECT_LE(MaxDifference(Transform(L"Inverse", 0, coefficients), kSignal), 1e-12);
  // Head twice keeps three coefficients and restores the length with zeros: Inverse with a small N
  // still returns 9 values.
  EXPECT_LE(MaxDifference(Transform(L"Inverse", 3, coefficients), InverseSums(Head(Head(coefficients, 3), 9))), 1e-12);
  // N above n: the coefficients followed by zeros, transformed at 2n points.
  EXPECT_LE(MaxDifference(Transform(L"Inverse", 18, coefficients), InverseSums(Head(coefficients, 18))), 1e-12);
}

TEST_F(DctAtom, SmoothersKeepOneBandOfCoefficients) {
  double mean = 0.0;
  for (double v : kSignal) mean += v / static_cast<double>(kSignal.size());
  std::vector<double> flat(kSignal.size(), mean);
  std::vector<double> rest = kSignal;
  for (double& v : rest) v -= mean;
  // Coefficient 0 alone carries the mean, here 12 / 9, so Lowpass with N = 1 gives a constant and
  // Highpass the signal without its mean.
  EXPECT_LE(MaxDifference(Transform(L"Lowpass", 1), flat), 1e-12);
  EXPECT_LE(MaxDifference(Transform(L"Highpass", 1), rest), 1e-12);
  EXPECT_LE(MaxDifference(Transform(L"Lowpass", 0), kSignal), 1e-12);
  // Highpass with N = n clears nothing and returns the signal, not zeros.
  EXPECT_LE(MaxDifference(Transform(L"H", 9), kSignal), 1e-12);

  std::vector<double> low = ForwardSums(kSignal);
  std::vector<double> high = low;
  // Splits the coefficients at 4: each index is zeroed in exactly one of the two vectors, so low
  // and high add up to the full set.
  for (size_t k = 0; k < low.size(); ++k) (k < 4 ? high : low)[k] = 0.0;
  EXPECT_LE(MaxDifference(Transform(L"Lowpass", 4), InverseSums(low)), 1e-12);
  EXPECT_LE(MaxDifference(Transform(L"Highpass", 4), InverseSums(high)), 1e-12);
}

TEST_F(DctAtom, RefusalsAndALengthThatChanges) {
  // Entry i belongs to reasons[i]; 2e6 lies above the bound of 1048576 for N.
  const std::pair<std::wstring, double> bad[] = {{L"Sideways", 0}, {L"Inverse", 2e6}};
  const wchar_t* const reasons[] = {L"atom DCTRANS, DIR is none of Forward/Inverse/Lowpass/Highpass: Sideways",
                                    L"atom DCTRANS, N is no integer of at most 1048576"};
  for (size_t i = 0; i < std::size(bad); ++i) {
    CAtomHarness h(L"DCTRANS");
    FeedVector(h, L"X", kSignal);
    h.SetConstant(L"DIR", bad[i].first);
    h.SetConstant(L"N", bad[i].second);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), reasons[i]);
  }
  CAtomHarness text(L"DCTRANS");
  FeedVector(text, L"X", kSignal);
  text.SetConstant(L"N", std::wstring(L"many"));
  EXPECT_FALSE(text.Prepare());
  CAtomHarness scalar(L"DCTRANS");
  scalar.Feed(L"X").SetScalar(1.0);
  EXPECT_FALSE(scalar.Prepare());
  EXPECT_EQ(scalar.Error(), L"atom DCTRANS, X is no vector");

  CAtomHarness h(L"DCTRANS");
  FeedVector(h, L"X", kSignal);
  ASSERT_TRUE(h.Prepare());
  // Cycle 0 feeds new values at the prepared length 9, which is accepted; the 12 values in cycle 1
  // are what stops the run.
  EXPECT_EQ(h.Run(2, [&](int n) { FeedVector(h, L"X", std::vector<double>(n == 0 ? 9 : 12, 1.0)); }), 1);
  EXPECT_EQ(h.Error(), L"atom DCTRANS, X has changed its length");
}

}  // namespace
