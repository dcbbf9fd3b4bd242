/*
 * Validates the arguments and filters a vector into a result of equal length, with pole 0.98
 * unless a scalar replaces it.
 */
#include "library/functions/rasta_function.h"

#include "dsp/filters/rasta_filter.h"

ZEQ_BUILTIN(BuiltinRASTA) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector() || (argCount > 1 && !args[1].IsScalar())) return false;
  const double pole = argCount > 1 ? ScalarValue(args[1]) : 0.98;
  if (!result.Allocate(x.GetRows(), 1)) return false;
  RastaAligned(Elements(x), x.GetRows(), pole, Elements(result));
  return true;
}
