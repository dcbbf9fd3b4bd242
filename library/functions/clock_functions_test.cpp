#include "library/functions/clock_functions.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/functions/function_test_support.h"

namespace {

using EKind = CFakeEvalResolver::EKind;

// A machine run-up seen through the ticks of a shaft encoder: each tick
// shorter than the one before, with some jitter; a marker event between
// every 10 ticks. A recording sees ticks from tickStart on and events from
// the global event firstEvent on, through its own clock.
struct SRecording {
  CNumMatrix events;
  CNumMatrix ticks;
};

SRecording Record(int tickStart, int tickCount, int firstEvent, int eventCount, double scale, double origin = 1.0) {
  std::vector<double> t{origin};
  for (int k = 1; k < tickStart + tickCount + 20; ++k)
    t.push_back(t.back() + 0.01 / (1.0 + k / 300.0) * (1.0 + 0.2 * std::sin(k * 1.7)));
  SRecording r{CNumMatrix(eventCount, 1), CNumMatrix(tickCount, 1)};
  for (int k = 0; k < tickCount; ++k) *r.ticks.GetElementPtr(k, 0) = t[tickStart + k] * scale;
  for (int g = 0; g < eventCount; ++g) {
    const int tick = 20 + 10 * (firstEvent + g);
    *r.events.GetElementPtr(g, 0) = (t[tick] + 0.3 * (t[tick + 1] - t[tick])) * scale;
  }
  return r;
}

class ClockFunctionsTest : public testing::Test {
 protected:
  void SetUp() override {
    Add(L"0", Record(50, 1200, 5, 100, 1.0));
    Add(L"1", Record(100, 1200, 10, 100, 1.0005));
    Add(L"2", Record(0, 1200, 0, 100, 0.9995));
    // The first events come a few milliseconds after time 0: at 1000 Hz the
    // first outputs stand within the interpolation's half width of the
    // signal's start.
    Add(L"3", Record(0, 1200, 0, 100, 1.0, -0.19));
    Add(L"4", Record(0, 1200, 0, 100, 1.0003, -0.19));
    m_resolver.Set(L"six", EKind::kTable, MakeMatrix(6, 1, {1.1, 1.2, 1.3, 1.4, 1.5, 1.6}));
  }
  void Add(const std::wstring& name, const SRecording& r) {
    m_resolver.Set(L"a" + name, EKind::kTable, r.events);
    m_resolver.Set(L"b" + name, EKind::kTable, r.ticks);
  }
  const CNumMatrix& Evaluate(const std::wstring& text) {
    m_eval.SetExpression(text);
    EXPECT_TRUE(m_eval.Evaluate()) << testing::PrintToString(text) << " code " << m_eval.GetError();
    return *m_eval.GetResult();
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

TEST_F(ClockFunctionsTest, ChannelTables) {
  const CNumMatrix events = Evaluate(L"QRTK2(0, a2, b2, 10)");
  ASSERT_EQ(events.GetRows(), 100);
  ASSERT_EQ(events.GetColumns(), 3);
  EXPECT_EQ(events.GetAt(0, 0), m_resolver.Get(L"a2").GetAt(0, 0));
  EXPECT_EQ(events.GetAt(0, 2), 0.0);
  EXPECT_EQ(events.GetAt(1, 2), 11.0);  // 10 ticks lie between two events
  EXPECT_GT(events.GetAt(99, 1), events.GetAt(0, 1)) << "the machine runs up";
  const CNumMatrix merged = Evaluate(L"QRTK2(1, a2, b2, 10)");
  ASSERT_EQ(merged.GetColumns(), 2);
  EXPECT_EQ(merged.GetRows(), 99 * 11 + 1);
  EXPECT_EQ(merged.GetAt(11, 1), 1.0);
  EXPECT_NEAR(merged.GetAt(2, 1) - merged.GetAt(1, 1), 0.1, 1e-12);
  ExpectCases(m_eval, {
                          Fails(L"QRTK2()"),
                          Fails(L"QRTK2(0, a2, b2)"),
                          Fails(L"QRTK2(0, six, b2, 10)"),
                          Fails(L"QRTK2(0, a2, b2, 1)"),
                          Fails(L"QRTK2(0, a2, b2, 200)"),  // fewer than 7 R ticks
                          Fails(L"QRTK2(0, 5, b2, 10)"),
                          Fails(L"QRTK2(0, a2, b2, a2)"),
                          Fails(L"QRTK2(9, a2, b2, 10)"),
                          Fails(L"QRTK2(-1, a2, b2, 10)"),
                          Fails(L"QRTK2(a2, a2, b2, 10)"),
                      });
}

// Channel 1's event 0 is the reference's event 5, channel 2's event 5 the
// reference's event 0: offsets 0 and 10 against the reference's 5, and 89
// events common to all three after the first.
TEST_F(ClockFunctionsTest, OffsetsAgainstEveryKindOfReference) {
  const std::wstring channels = L"a0, b0, 10, a1, b1, 10, a2, b2, 10";
  ExpectCases(m_eval, {
                          Gives(L"QRTK2(2, 0, 0, 0, " + channels + L")", {3, 0, 89, 5, 0, 10}),
                          Gives(L"QRTK2(2, 0, -1, -1, " + channels + L")", {3, 0, 89, 5, 0, 10}),
                          Gives(L"QRTK2(3, 0, 0, 0, " + channels + L")", {3, 0, 89, 5, 0, 10}),
                          // The mean channel counts and is the reference.
                          Gives(L"QRTK2(4, 1, 0, 0, " + channels + L")", {4, 3, 89, 5, 0, 10, 0}),
                          // The tenth argument is one too few for a third
                          // channel and is ignored.
                          Gives(L"QRTK2(2, 0, 0, 0, a0, b0, 10, a1, b1, 10, a2)", {2, 0, 94, 5, 0}),
                          Fails(L"QRTK2(2, 0, 0, 0, a0, b0, 10, a1, b1)"),
                          Fails(L"QRTK2(2, 0, 0, 0, a0, b0, 10, a1, b1, six)"),
                          Fails(L"QRTK2(2, 0, 0, 0, a0, b0, 10, six, b1, 10)"),
                          Fails(L"QRTK2(2, a0, 0, 0, " + channels + L")"),
                          // Rate limits that leave no room.
                          Fails(L"QRTK2(2, 0, 1000, 0, " + channels + L")"),
                          Fails(L"QRTK2(5, 0, 30, 20, " + channels + L")"),
                      });
}

TEST_F(ClockFunctionsTest, AlignedCurves) {
  const CNumMatrix curves = Evaluate(L"QRTK2(5, 0, 0, 0, a0, b0, 10, a0, b0, 10)");
  ASSERT_EQ(curves.GetRows(), 99);
  ASSERT_EQ(curves.GetColumns(), 5);
  const CNumMatrix& a0 = m_resolver.Get(L"a0");
  const CNumMatrix rates = Evaluate(L"QRTK2(0, a0, b0, 10)");
  for (int k = 0; k < 99; ++k) {
    EXPECT_DOUBLE_EQ(curves.GetAt(k, 0), a0.GetAt(k, 0) - a0.GetAt(0, 0));
    EXPECT_EQ(curves.GetAt(k, 1), rates.GetAt(k, 1)) << "local rates";
    EXPECT_EQ(curves.GetAt(k, 2), rates.GetAt(k, 1));
    EXPECT_EQ(curves.GetAt(k, 3), 0.0) << "identical clocks deviate by nothing";
    EXPECT_EQ(curves.GetAt(k, 4), 0.0);
  }
  const CNumMatrix mean = Evaluate(L"QRTK2(7, 0, 0, 0, a0, b0, 10, a1, b1, 10)");
  EXPECT_EQ(mean.GetRows(), 94);
  EXPECT_EQ(mean.GetColumns(), 7);
  EXPECT_NEAR(mean.GetAt(0, 4), -0.025, 1e-5) << "channel 0 runs 0.025 % slower than the mean";
}

// Mode 8 gives 0 whenever the alignment succeeds. A channel whose first
// outputs stand within the half width of its start never makes them
// available: the zeros fed to it stop after the input it needs.
TEST_F(ClockFunctionsTest, ResamplersRunToTheirEnd) {
  for (const wchar_t* name : {L"a3", L"a4"}) {
    ASSERT_GT(m_resolver.Get(name).GetAt(0, 0), 0.0);
    ASSERT_LT(m_resolver.Get(name).GetAt(0, 0), 0.016);
  }
  ExpectCases(m_eval, {
                          Gives(L"QRTK2(8, 10, 1000, a0, b0, a1, b1, a2, b2)", {0}),
                          Gives(L"QRTK2(8, 10, 1000, a3, b3, a4, b4)", {0}),
                          Gives(L"QRTK2(8, 10, 0, a3, b3, a4, b4)", {0}),
                          Gives(L"QRTK2(8, 10, 1000, a0, b0, a1, b1, a2)", {0}),
                          Fails(L"QRTK2(8, 10, 1000, a0, b0, a1)"),
                          Fails(L"QRTK2(8, 1, 1000, a0, b0, a1, b1)"),
                          Fails(L"QRTK2(8, 10, a0, a0, b0, a1, b1)"),
                          Fails(L"QRTK2(8, 10, 1000, a0, 5, a1, b1)"),
                      });
}

}  // namespace
