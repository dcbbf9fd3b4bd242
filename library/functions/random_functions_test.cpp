/*
 * Checks the generator directly and the three functions through evaluated expressions. The
 * generator is stepped by hand to fix the numbers it must give. The expression tests then check
 * shapes, failures, reseeding and the separation of the states. They share one evaluator per test,
 * so the order of evaluations matters wherever a seed of 0 continues a sequence.
 */
#include "library/functions/random_functions.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>

#include "library/functions/function_test_support.h"

namespace {

class RandomFunctionsTest : public testing::Test {
 protected:
  // Copies out the elements of the result. When an evaluation leaves no result, the list is empty
  // and the failed expectation is recorded without ending the test.
  std::vector<double> Values(const std::wstring& text) {
    m_eval.SetExpression(text);
    EXPECT_TRUE(m_eval.Evaluate()) << testing::PrintToString(text);
    const CNumMatrix* r = m_eval.GetResult();
    if (!r) return {};
    return {r->GetElementPtr(0, 0), r->GetElementPtr(0, 0) + r->GetElementCount()};
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

TEST_F(RandomFunctionsTest, GeneratorStepsAndSeeds) {
  CRandomState state;
  EXPECT_EQ(state.Draw(), 13849 / 65536.0);
  EXPECT_EQ(state.Get(), 13849u);
  // The product is reduced modulo 65536: 25174 * 13849 = 348634726 leaves the state 48742.
  EXPECT_EQ(state.Draw(), ((25173u * 13849u + 13849u) & 0xFFFFu) / 65536.0);
  state.Seed(0);
  state.Seed(-3);
  EXPECT_EQ(state.Get(), (25173u * 13849u + 13849u) & 0xFFFFu);
  // A seed of 1 lies below 2.1778, so fmod leaves it alone and the product 30092.75... is cut to
  // 30092.
  state.Seed(1);
  EXPECT_EQ(state.Get(), 30092u);
  state.Seed(3);  // fmod(3, 2.1778) = 0.8222
  EXPECT_EQ(state.Get(), static_cast<uint32_t>(std::fmod(3.0, 2.1778) * 30092.75415556984));
  // Full period: every state once in 65536 steps.
  std::set<uint32_t> seen;
  for (int i = 0; i < 65536; ++i) {
    state.Draw();
    seen.insert(state.Get());
  }
  EXPECT_EQ(seen.size(), 65536u);
}

TEST_F(RandomFunctionsTest, ShapesAndReseeding) {
  ExpectCases(m_eval, {
                          Gives(L"Rand(0, 3) * 0", {0, 0, 0}),
                          Gives(L"Rand(0, 1, 3) * 0", {0, 0, 0}),
                          Gives(L"Rand(0, 2, 2) ?* 0", {0, 0, 0, 0}, 2, 2),
                          Gives(L"GRand(0, 1, 0, 2) * 0", {0, 0}),
                          Fails(L"Rand(0, 0)"),
                          Fails(L"GRand(0, 1, 0, 2, -1)"),
                      });
  const std::vector<double> first = Values(L"Rand(1, 50)");
  EXPECT_EQ(Values(L"Rand(1, 50)"), first);
  EXPECT_NE(Values(L"Rand(0, 50)"), first);  // 0 continues the sequence
  for (double x : first) {
    EXPECT_TRUE(x >= -1 && x < 1);
    // A draw s / 65536 becomes s / 32768 - 1, so 32768 times the value must be a whole number.
    EXPECT_EQ(x * 32768, std::trunc(x * 32768));
  }
  // GRand's spread not above 0 is 1; each element sums twelve draws.
  const std::vector<double> gauss = Values(L"GRand(10, 0, 2, 200)");
  EXPECT_EQ(Values(L"GRand(10, 1, 2, 200)"), gauss);
  // The bounds are 10 - 12 and 10 + 12, the farthest that twelve draws in [-1, 1) can move a value
  // from 10.
  for (double x : gauss) EXPECT_TRUE(x >= -2 && x < 22);
  // Rand's own state is untouched by GRand.
  Values(L"Rand(1)");
  // The reseeding call before this consumed the first number of the sequence, so the 49 values
  // after it must equal first without its first element.
  Values(L"GRand(0, 1, 0, 30)");
  EXPECT_EQ(Values(L"Rand(0, 49)"), std::vector<double>(first.begin() + 1, first.end()));
}

TEST_F(RandomFunctionsTest, SamplesAreDistinctIndices) {
  // The two large failures mirror each other: one asks for 70000 indices, the other leaves out
  // 1000000 - 930000 = 70000. A count of 65536 still succeeds below.
  ExpectCases(m_eval, {
                          Gives(L"Sample(5, 5)", {0, 1, 2, 3, 4}),
                          Gives(L"Sample(1, 1)", {0}),
                          Fails(L"Sample(5, 6)"),
                          Fails(L"Sample(5, 0)"),
                          Fails(L"Sample(0, 1)"),
                          Fails(L"Sample(1000000, 70000)"),
                          Fails(L"Sample(1000000, 930000)"),
                      });
  for (const auto& [n, k] : {std::pair{5, 2}, {100, 80}, {40001, 20000}, {200000, 65536}}) {
    const std::vector<double> drawn = Values(L"Sample(" + std::to_wstring(n) + L"," + std::to_wstring(k) + L")");
    ASSERT_EQ(drawn.size(), static_cast<size_t>(k));
    EXPECT_EQ(std::set<double>(drawn.begin(), drawn.end()).size(), drawn.size());
    EXPECT_TRUE(
        std::all_of(drawn.begin(), drawn.end(), [n = n](double i) { return i >= 0 && i < n && i == std::trunc(i); }));
    // Samples of more than half the range come in ascending order. 20000 of 40001 sits just below
    // that border, since 40001 / 2 is 20000.
    if (k > n / 2) {
      EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    }
  }
}

// Each shell thread has its own states: a sequence there starts from 0
// whatever other threads drew.
TEST_F(RandomFunctionsTest, EachThreadHasItsOwnStates) {
  // Moves this thread's state on by ten draws; with a shared state the other thread would start at
  // the eleventh.
  Values(L"Rand(0, 10)");
  std::vector<double> mine, fresh;
  std::thread([&] {
    CFakeEvalResolver resolver;
    CExEval eval(resolver);
    eval.SetExpression(L"Rand(0, 3)");
    ASSERT_TRUE(eval.Evaluate());
    fresh.assign(eval.GetResult()->GetElementPtr(0, 0), eval.GetResult()->GetElementPtr(0, 0) + 3);
  }).join();
  CRandomState state;
  // Rand maps a draw d to 2 (d - 0.5), so the first value is 13849 / 32768 - 1, about -0.577.
  for (int i = 0; i < 3; ++i) mine.push_back(2 * (state.Draw() - 0.5));
  EXPECT_EQ(fresh, mine);
}

}  // namespace
