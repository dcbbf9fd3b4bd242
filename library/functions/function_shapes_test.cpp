#include <string>
#include <vector>

#include "library/eval/builtin_function.h"
#include "library/functions/function_test_support.h"

namespace {

// Every built function, called with many mixes of argument shapes and
// values (empty, odd and huge counts, NaN, vectors and matrices of
// different sizes), answers without a fault and changes no argument but the
// filter state that IIR2 and FIR2 write back and the outputs of the
// functions that hand results back through arguments (those only when they
// succeed).
TEST(FunctionShapesTest, EveryFunctionSurvivesEveryShape) {
  const double nan = std::nan("");
  const std::vector<CNumMatrix> shapes = {
      CNumMatrix(),
      CNumMatrix(0.0),
      CNumMatrix(1.0),
      CNumMatrix(2.0),
      CNumMatrix(-1.0),
      CNumMatrix(3.7),
      CNumMatrix(nan),
      CNumMatrix(300.0),
      CNumMatrix(-5e9),
      MakeVector({1, 2}),
      MakeVector({3, -1, nan}),
      MakeVector({0.5, 0.25, 2, 8}),
      MakeMatrix(2, 2, {1, 2, 3, 4}),
      MakeMatrix(2, 3, {1, 0, 2, 0, 1, 1}),
      MakeMatrix(4, 3, {1, 0, 2, 0, 1, 1, 2, 1, 1, 2, 2, 2}),
      MakeMatrix(3, 2, {nan, 1, 2, 3, 4, 5}),
  };
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  uint32_t pick = 12345;
  for (const SBuiltinFunction* row = BuiltinFunctionTable; row->m_pszName; ++row) {
    const std::wstring name = row->m_pszName;
    const bool handsBack = name == L"ModClust" || name == L"EM" || name == L"SVD";
    const int32_t argSlots = row->m_nMaxArgs < 0 ? kMaxCallArgs : row->m_nMaxArgs;
    const int32_t most = std::min(argSlots, row->m_nMinArgs + 3);
    for (int32_t count = row->m_nMinArgs; count <= most; ++count) {
      for (int trial = 0; trial < (count == 0 ? 1 : 150); ++trial) {
        std::vector<CNumMatrix> args(std::max(argSlots, 1));
        for (int32_t k = 0; k < count; ++k) {
          pick = pick * 1664525u + 1013904223u;
          args[k] = shapes[(pick >> 8) % shapes.size()];
        }
        CNumMatrix result(5.0);
        const bool ok = row->m_pfnHandler(eval, count, count ? args.data() : nullptr, result);
        if (ok) {
          EXPECT_TRUE(result.IsValid()) << testing::PrintToString(row->m_pszName);
        }
        const bool writesState = name == L"IIR2" || name == L"FIR2";
        for (int32_t k = 0; k < count; ++k) {
          if (!(writesState && k == 1)) {
            EXPECT_FALSE(args[k].m_bChanged && !(handsBack && ok));
          }
        }
      }
    }
  }
}

}  // namespace
