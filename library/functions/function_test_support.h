#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "platform/memory/resident_memory_test_support.h"

// One expression and what it must give: the code of its failure, or its
// shape and elements in column order (NaN matches NaN). Elements agree
// within 1e-12 of the largest magnitude expected.
struct SFunctionCase {
  std::wstring m_strText;
  int m_nRows = 0;
  int m_nColumns = 0;
  std::vector<double> m_values;
  int32_t m_nCode = 0;
};

inline SFunctionCase Gives(std::wstring text, std::vector<double> values, int rows = 0, int columns = 1) {
  const int count = static_cast<int>(values.size());
  return {std::move(text), rows ? rows : count, rows ? columns : 1, std::move(values), 0};
}
inline SFunctionCase Fails(std::wstring text, int32_t code = 33) { return {std::move(text), 0, 0, {}, code}; }

// A matrix of the given rows and columns from its elements in column order.
inline CNumMatrix MakeMatrix(int rows, int columns, std::initializer_list<double> values) {
  CNumMatrix m(rows, columns);
  std::copy(values.begin(), values.end(), m.GetElementPtr(0, 0));
  return m;
}

inline void ExpectCases(CExEval& eval, const std::vector<SFunctionCase>& cases) {
  for (const SFunctionCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.m_strText));
    eval.SetExpression(c.m_strText);
    const bool ok = eval.Evaluate();
    if (c.m_nCode != 0) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(eval.GetError(), c.m_nCode);
      continue;
    }
    ASSERT_TRUE(ok) << "code " << eval.GetError();
    const CNumMatrix& r = *eval.GetResult();
    ASSERT_EQ(r.GetRows(), c.m_nRows);
    ASSERT_EQ(r.GetColumns(), c.m_nColumns);
    double scale = 1.0;
    for (double v : c.m_values) {
      if (std::isfinite(v)) scale = std::max(scale, std::fabs(v));
    }
    const double* got = r.GetElementPtr(0, 0);
    for (size_t k = 0; k < c.m_values.size(); ++k) {
      const double want = c.m_values[k];
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got[k])) << "element " << k;
      } else if (std::isinf(want)) {
        EXPECT_EQ(got[k], want) << "element " << k;
      } else {
        EXPECT_NEAR(got[k], want, 1e-12 * scale) << "element " << k;
      }
    }
  }
}

// A function of long work asks the stop test once per block: the expression
// evaluates while the test never says stop, asking it more than once, and
// fails (33, no result, saying why) when it says stop at the first question
// or only at the last.
inline void ExpectStopsPerBlock(CExEval& eval, CFakeEvalResolver& resolver, const std::wstring& function,
                                const std::wstring& text) {
  SCOPED_TRACE(testing::PrintToString(text));
  resolver.m_nStopFrom = 0;
  resolver.m_nStopQuestions = 0;
  eval.SetExpression(text);
  ASSERT_TRUE(eval.Evaluate()) << "code " << eval.GetError();
  const int questions = resolver.m_nStopQuestions;
  EXPECT_GT(questions, 1);
  for (int from : {1, questions}) {
    resolver.m_nStopFrom = from;
    resolver.m_nStopQuestions = 0;
    eval.SetExpression(text);
    EXPECT_FALSE(eval.Evaluate()) << "stopped from question " << from;
    EXPECT_EQ(eval.GetError(), 33);
    EXPECT_EQ(eval.GetResult(), nullptr);
    EXPECT_EQ(eval.GetFailureText(),
              L"eval function " + function + L" failed: stopped, as the program or its shell ends");
  }
  resolver.m_nStopFrom = 0;
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitized = true;
#elif defined(__has_feature)
constexpr bool kThreadSanitized = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadSanitized = false;
#endif

// A function of long work takes no large memory between two questions of
// its stop test (nor before the first or after the last): a result of many
// megabytes zeroed or filled whole in one go would hold a stop up for
// seconds on an hour of samples. The expression evaluates to a result of at
// least 32 MiB while no reading of the memory in use, from one question to
// the next, finds 16 MiB more than the one before.
inline void ExpectTakesMemoryBetweenStopQuestions(CExEval& eval, CFakeEvalResolver& resolver,
                                                  const std::wstring& text) {
  SCOPED_TRACE(testing::PrintToString(text));
  if (kThreadSanitized) GTEST_SKIP() << "ThreadSanitizer takes shadow memory of several bytes for each byte written";
  constexpr long long kMostTaken = 16LL << 20;
  std::mutex mutex;
  long long last = ResidentBytes(), most = 0;
  const auto read = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    const long long now = ResidentBytes();
    most = std::max(most, now - last);
    last = now;
  };
  resolver.m_nStopFrom = 0;
  resolver.m_onStopQuestion = read;
  eval.SetExpression(text);
  const bool evaluated = eval.Evaluate();
  read();
  resolver.m_onStopQuestion = nullptr;
  ASSERT_TRUE(evaluated) << "code " << eval.GetError();
  EXPECT_GE(static_cast<long long>(eval.GetResult()->GetElementCount()) * sizeof(double), 2 * kMostTaken);
  EXPECT_LT(most, kMostTaken) << "bytes taken between two questions";
}
