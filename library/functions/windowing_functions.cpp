#include "library/functions/windowing_functions.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dsp/kit/window_functions.h"
#include "dsp/vec/setup_cache.h"
#include "platform/sync/thread_owned.h"

namespace {

// The window of a type, normalisation, length and parameter (compared by its
// bits), kept per thread so that a macro windowing frames in a loop computes
// it once.
std::shared_ptr<std::vector<double>> CachedWindow(std::wstring_view name, int normalise, int n, double param) {
  using Key = std::tuple<int, int, int, uint64_t>;
  thread_local vec::SetupCache<Key, std::vector<double>>* t_pCache = nullptr;
  auto& cache = platform::ThreadOwned(t_pCache);
  const int type = FindWindowType(name);
  return cache.Find({type, normalise, n, std::bit_cast<uint64_t>(param)},
                    static_cast<size_t>(n) <= vec::kMaxKeptSetupLength, [&](std::vector<double>& window) {
                      window.resize(n);
                      MakeWindow(type, normalise, window.data(), n, param);
                      return true;
                    });
}

// (A [, raw [, param]]): A is a length above 2, or a matrix of at least 3
// rows whose columns are weighted. Unless raw is a non-zero 1 x 1 the window
// is scaled by its noise gain.
bool WindowCommon(std::wstring_view name, int32_t argCount, CNumMatrix* args, CNumMatrix& result) {
  const CNumMatrix& a = args[0];
  if (a.IsScalar()) {
    int32_t n = 0;
    if (!ReadCount(ScalarValue(a), n) || n <= 2 || !result.CreateFilled(1.0, n, 1)) return false;
  } else if (a.GetRows() > 2) {
    if (!result.Copy(a)) return false;
  } else {
    return false;
  }
  const bool raw = ScalarOr(argCount, args, 1, 0.0) != 0.0;
  const double param = ScalarOr(argCount, args, 2, 0.0);
  const int rows = result.GetRows();
  const auto window = CachedWindow(name, raw ? 0 : 1, rows, param);
  for (int c = 0; c < result.GetColumns(); ++c) {
    double* column = result.GetColumnPtr(c);
    for (int i = 0; i < rows; ++i) column[i] *= (*window)[i];
  }
  return true;
}

}  // namespace

// The type goes to the generator as its decimal text, which the name lookup
// reads as an index; a number outside 0 .. 9 names no window (all ones).
ZEQ_BUILTIN(BuiltinWindow) {
  if (!args[0].IsScalar()) return false;
  const std::wstring type = std::to_wstring(TruncatedOption(ScalarValue(args[0])));
  return WindowCommon(type, argCount - 1, args + 1, result);
}

ZEQ_BUILTIN(BuiltinWHanning) { return WindowCommon(L"Hanning", argCount, args, result); }
ZEQ_BUILTIN(BuiltinWHamming) { return WindowCommon(L"Hamming", argCount, args, result); }
ZEQ_BUILTIN(BuiltinWBartlett) { return WindowCommon(L"Bartlett", argCount, args, result); }
ZEQ_BUILTIN(BuiltinWTapRect) { return WindowCommon(L"TapRectangle", argCount, args, result); }
ZEQ_BUILTIN(BuiltinWNutTall) { return WindowCommon(L"NutTall", argCount, args, result); }
ZEQ_BUILTIN(BuiltinWFlatTop) { return WindowCommon(L"FlatTop", argCount, args, result); }
ZEQ_BUILTIN(BuiltinWBlackman) { return WindowCommon(L"Blackman", argCount, args, result); }
ZEQ_BUILTIN(BuiltinWKaiser) { return WindowCommon(L"Kaiser", argCount, args, result); }
ZEQ_BUILTIN(BuiltinWGauss) { return WindowCommon(L"Gaussian", argCount, args, result); }
