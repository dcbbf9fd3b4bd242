#include "library/functions/random_functions.h"

#include <cmath>
#include <unordered_set>

#include "platform/sync/thread_owned.h"

namespace {

// The largest number of distinct indices a cycle of the generator can give.
constexpr int kDistinctDraws = 65536;

// A rows x columns matrix (rows and columns from 1 x 1 arguments at first
// and first + 1, default 1) of values made by make, in column order.
template <typename Make>
bool FillDrawn(int32_t argCount, const CNumMatrix* args, int32_t first, CNumMatrix& result, Make make) {
  int32_t rows = 0, columns = 0;
  if (!CountOr(argCount, args, first, 1, rows) || !CountOr(argCount, args, first + 1, 1, columns)) return false;
  if (rows < 1 || columns < 1 || !result.Allocate(rows, columns)) return false;
  double* out = Elements(result);
  for (int k = 0; k < result.GetElementCount(); ++k) out[k] = make();
  return true;
}

}  // namespace

void CRandomState::Seed(double value) {
  if (value > 0.0 && std::isfinite(value)) m_nState = static_cast<uint32_t>(std::fmod(value, 2.1778) * 30092.75415556984);
}

SRandomStates& ShellRandomStates() {
  thread_local SRandomStates* t_pStates = nullptr;
  auto& states = platform::ThreadOwned(t_pStates);
  return states;
}

// (seed, rows, columns): numbers in [-1, 1), multiples of 1/32768.
ZEQ_BUILTIN(BuiltinRand) {
  CRandomState& state = ShellRandomStates().m_Rand;
  state.Seed(ScalarOr(argCount, args, 0, 0.0));
  return FillDrawn(argCount, args, 1, result, [&state] { return 2.0 * (state.Draw() - 0.5); });
}

// (mean, spread, seed, rows, columns): each element the mean plus twelve
// uniform draws in [-spread, spread), standard deviation 2 spread.
ZEQ_BUILTIN(BuiltinGRand) {
  CRandomState& state = ShellRandomStates().m_GRand;
  const double mean = ScalarOr(argCount, args, 0, 0.0);
  double spread = ScalarOr(argCount, args, 1, 1.0);
  if (!(spread > 0.0)) spread = 1.0;
  state.Seed(ScalarOr(argCount, args, 2, 0.0));
  return FillDrawn(argCount, args, 3, result, [&] {
    double value = mean;
    for (int i = 0; i < 12; ++i) value += 2.0 * (state.Draw() - 0.5) * spread;
    return value;
  });
}

// (n, k): k distinct indices of 0..n-1; up to half of n in drawing order,
// more as the ascending complement of n - k excluded draws. A request that
// needs more distinct draws than one cycle of the generator holds fails.
ZEQ_BUILTIN(BuiltinSample) {
  int32_t n = 0, k = 0;
  if (!CountOr(argCount, args, 0, 1, n) || !CountOr(argCount, args, 1, 1, k)) return false;
  if (n < 1 || k < 1 || k > n) return false;
  const bool complement = k > n / 2;
  const int32_t wanted = complement ? n - k : k;
  if (wanted > kDistinctDraws || !result.Create(k, 1)) return false;
  CRandomState& state = ShellRandomStates().m_Sample;
  const double half = (n - 1) / 2.0;
  std::unordered_set<int> taken;
  double* out = Elements(result);
  while (static_cast<int32_t>(taken.size()) < wanted) {
    const int index = static_cast<int>(2.0 * (state.Draw() - 0.5) * half + half + 0.5);
    if (taken.insert(index).second && !complement) out[taken.size() - 1] = index;
  }
  if (complement) {
    for (int i = 0, j = 0; i < n; ++i) {
      if (!taken.contains(i)) out[j++] = i;
    }
  }
  return true;
}
