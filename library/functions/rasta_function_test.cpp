/*
 * Evaluates RASTA expressions on short vectors whose responses can be worked out by hand, and
 * checks that unsuitable arguments fail.
 */
#include "library/functions/rasta_function.h"

#include "library/functions/function_test_support.h"

namespace {

TEST(RastaFunctionTest, ImpulseAndStepResponses) {
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  // The impulse stands at index 4, yet its response starts at index 0, because the delay of four
  // samples is taken out. For the constant input the last four outputs reach past the end, where
  // zeros follow: -0.4, then -0.4 - 0.2 = -0.6.
  ExpectCases(eval, {
                        Gives(L"RASTA(VV(0, 0, 0, 0, 1, 0, 0, 0, 0, 0), 0)", {0.2, 0.1, 0, -0.1, -0.2, 0, 0, 0, 0, 0}),
                        // The pole feeds the output back: 0.2, 0.1 + 0.5 * 0.2, ...
                        Gives(L"RASTA(VV(0, 0, 0, 0, 1, 0, 0), 0.5)", {0.2, 0.2, 0.1, -0.05, -0.225, -0.1125, -0.05625}),
                        Gives(L"RASTA(VV(2, 2, 2, 2, 2, 2, 2, 2, 2, 2), 0)", {0, 0, 0, 0, 0, 0, -0.4, -0.6, -0.6, -0.4}),
                        // The default pole is 0.98.
                        Gives(L"RASTA(VV(0, 3, 0, 0, 1, 0, 7)) - RASTA(VV(0, 3, 0, 0, 1, 0, 7), 0.98)",
                              {0, 0, 0, 0, 0, 0, 0}),
                        Fails(L"RASTA(VV(1, 2, 3), VV(1, 2))"),
                        Fails(L"RASTA(5)"),
                        Fails(L"RASTA(VMCol(VV(1, 2), VV(3, 4)))"),
                    });
}

}  // namespace
