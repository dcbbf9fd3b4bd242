/*
 * Runs the order functions as script expressions through the evaluator and compares them with
 * values that can be worked out by hand. Before each test the fixture binds small synthetic curves
 * to names in a fake resolver, and the expressions refer to them by those names. Tables of cases
 * cover results and refused arguments; the masking test evaluates one expression directly because
 * it needs an inequality.
 */
#include "library/functions/order_functions.h"

#include <cmath>
#include <numbers>

#include "library/functions/function_test_support.h"

namespace {

using EKind = CFakeEvalResolver::EKind;

// Takes a plain function pointer, so the lambdas passed in cannot capture anything and each
// element depends on its index alone.
CNumMatrix Vector(int n, double (*f)(int)) {
  CNumMatrix v(n, 1);
  for (int i = 0; i < n; ++i) *v.GetElementPtr(i, 0) = f(i);
  return v;
}

class OrderFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // A square wave of period 100 samples.
    m_resolver.Set(L"tacho", EKind::kTable, Vector(1000, [](int i) { return i % 100 < 50 ? 1.0 : -1.0; }));
    // A constant has no edges, so the expected rotation frequency is 0.
    m_resolver.Set(L"flat", EKind::kTable, Vector(300, [](int) { return 2.0; }));
    // Each value equals its bin number, so a result shows which bin it was read from.
    m_resolver.Set(L"ramp", EKind::kTable, Vector(100, [](int i) { return static_cast<double>(i); }));
    // One peak at bin 20, its right neighbour higher than its left.
    m_resolver.Set(L"spectrum", EKind::kTable,
                   Vector(50, [](int i) { return i == 20 ? 1.0 : i == 19 ? 0.25 : i == 21 ? 0.75 : 0.0; }));
    // 100 Hz when sampled at 1000 Hz, which is order 2 for F1 = 50 and so grid index 20 at the
    // default step of 0.1.
    m_resolver.Set(L"order2", EKind::kTable, Vector(1000, [](int i) { return std::sin(2 * std::numbers::pi * 100 * i / 1000.0); }));
    // Level spectra in dB: one tone at bin 10, or two close ones at bins 10 and 14.
    m_resolver.Set(L"tone", EKind::kTable, Vector(64, [](int i) { return i == 10 ? 30.0 : 0.0; }));
    m_resolver.Set(L"pair", EKind::kTable, Vector(64, [](int i) { return i == 10 || i == 14 ? 30.0 : 0.0; }));
  }
  CFakeEvalResolver m_resolver;
  // Built from m_resolver, so it must stay declared after it.
  CExEval m_eval{m_resolver};
};

TEST_F(OrderFunctionsTest, RotationFrequencyFromTachometer) {
  // A period of 100 samples at 1000 Hz is 10 Hz, and two pulses per turn halve that. The refused
  // framings are a length below 5, a step of 0, a step above the length and a length above the
  // signal's.
  ExpectCases(m_eval, {
                          Gives(L"Ticks2F1(tacho, 1000, 1)", {10}),
                          Gives(L"Ticks2F1(tacho, 1000, 2)", {5}),
                          Gives(L"Ticks2F1(flat, 1000, 1)", {0}),
                          Gives(L"Ticks2F1(tacho, 1000, 1, 250)", {10, 10, 10, 10}),
                          Gives(L"Ticks2F1(tacho, 1000, 1, 400, 300)", {10, 10, 10}),
                          Fails(L"Ticks2F1(tacho, 1000, 1, 4)"),
                          Fails(L"Ticks2F1(tacho, 1000, 1, 250, 0)"),
                          Fails(L"Ticks2F1(tacho, 1000, 1, 250, 251)"),
                          Fails(L"Ticks2F1(tacho, 1000, 1, 1001)"),
                          Fails(L"Ticks2F1(tacho, 0, 1)"),
                          Fails(L"Ticks2F1(tacho, 1000, -1)"),
                          Fails(L"Ticks2F1(5, 1000, 1)"),
                      });
}

TEST_F(OrderFunctionsTest, OrderSpectraAndTracks) {
  std::vector<double> long_grid(60, -1.0);
  // Step 0.2 advances two bins per point, and point k is expected to hold 2k + 2. Point 48 gives
  // 98; from point 49 on, 2k + 2 would pass the last bin, 99, and the floor of -1 stays.
  for (int k = 1; k < 49; ++k) long_grid[k] = 2 * k + 2;
  long_grid[0] = 0;
  // The tracked peak has neighbours 0.25 and 0.75 around 1, so its parabola tops out at 1 + 0.5 *
  // 0.5 / 8 = 1.03125. In the list of orders, 10 lies past the spectrum and gives the floor -5,
  // while 0.1 covers bins 0 to 2, which are all 0. F1 = 250 fails because it must stay strictly
  // below a quarter of the sample rate.
  ExpectCases(m_eval, {
                          Gives(L"ASp2OSp(ramp, 1, 10, 0.1, 5)", {0, 1, 2, 3, 4}),
                          Gives(L"ASp2OSp(ramp, 1, 10, 0.2, 5)", {0, 4, 6, 8, 10}),
                          Gives(L"ASp2OSp(ramp, 1, 10, 0.2, 60, -1)", long_grid),
                          Gives(L"Rows(ASp2OSp(ramp, 1, 10))", {500}),
                          Fails(L"ASp2OSp(ramp, 1, 10, 0)"),
                          Fails(L"ASp2OSp(ramp, 1, 10, 0.1, 1)"),
                          Fails(L"ASp2OSp(ramp, 0, 10)"),
                          Fails(L"ASp2OSp(ramp, 1, -10)"),
                          // The peak refined by its parabola; beyond the spectrum the floor.
                          // A tone at twice the rotation frequency peaks at order 2.
                          Gives(L"IMax(Sig2OSp(order2, 1000, 50))", {20}),
                          Gives(L"Rows(Sig2OSp(order2, 1000, 50, 0.5, 8))", {8}),
                          Fails(L"Sig2OSp(order2, 1000, 250)"),
                          Fails(L"Sig2OSp(order2, 1000, 0)"),
                          Fails(L"Sig2OSp(order2, 1000, 50, -1)"),
                          Gives(L"OTrack1(spectrum, 1, 10, 2)", {1.03125}),
                          Gives(L"OTrack1(spectrum, 1, 10, VV(2, 10, 0.1), 0.1, -5)", {1.03125, -5, 0}),
                          Gives(L"OTrack1(spectrum, 1, 10, 4.85, 0.2)", {0.0}),
                          Fails(L"OTrack1(spectrum, 1, 10, VMCol(VV(1, 2), VV(1, 2)))"),
                      });
}

TEST_F(OrderFunctionsTest, TonalPowerInOrderBands) {
  // Expected values run down the power column first, then the unmasked one. Order 3 covers 145 to
  // 155 Hz, which misses the tone, so its entries are the floors -100 and -10; a curve without a
  // tonal peak gives floors throughout.
  ExpectCases(m_eval, {
                          // A lone tone of 30 dB at 100 Hz inside the band of order 2 (F1 = 50 Hz).
                          Gives(L"ZFFunc1(tone, 10, 50, 2, 0.2)", {30, -100, 30, 30, 30, -10, 30, 30}, 4, 2),
                          Gives(L"ZFFunc1(tone, 10, 50, VV(2, 3), 0.2, 99)",
                                {30, -100, 30, 30, -100, 30, -10, 30, 30, -10}, 5, 2),
                          Gives(L"ZFFunc1(VV(1, 2, 30, 2), 10, 50, 2, 0.2)", {-100, -100, -100, -100, -10, -10, -10, -10},
                                4, 2),
                          Fails(L"ZFFunc1(tone, 10, 50, 2)"),
                          Fails(L"ZFFunc1(tone, 10, 50, VV(2, 3), VV(1, 2, 3))"),
                      });
  // Two close tones mask each other: less power is left unmasked.
  m_eval.SetExpression(L"ZFFunc1(pair, 10, 50, 2, 0.2)");
  // Stops the test on failure, since the result pointer is dereferenced next.
  ASSERT_TRUE(m_eval.Evaluate());
  const CNumMatrix& r = *m_eval.GetResult();
  // Row 0 counts both tones, although the one at 140 Hz lies outside the band: doubling the power
  // adds about 3 dB.
  EXPECT_NEAR(r.GetAt(0, 0), 30 + 10 * std::log10(2.0), 1e-9);
  EXPECT_LT(r.GetAt(0, 1), r.GetAt(0, 0) - 10);
}

}  // namespace
