#include <cmath>

#include "shell/values/num_matrix.h"

namespace {

double Sum(const double* x, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i];
  return sum;
}

double Mean(const double* x, int n) { return Sum(x, n) / n; }

// Index of the first element that wins against every later one.
template <typename Better>
int FirstBest(const double* x, int n, Better better) {
  int best = 0;
  for (int i = 1; i < n; ++i) {
    if (better(x[i], x[best])) best = i;
  }
  return best;
}

}  // namespace

bool CNumMatrix::Statistic(CNumMatrix& result, int kind) const {
  if (!IsValid() || kind < 0 || kind > 7) return false;
  const double* x = Data();
  int n = GetElementCount();
  if (n == 1) return result.CreateFilled(kind <= 3 ? x[0] : 0.0, 1, 1);

  auto less = [](double a, double b) { return a < b; };
  auto greater = [](double a, double b) { return a > b; };
  double value = 0.0;
  switch (kind) {
    case 0: value = x[FirstBest(x, n, less)]; break;
    case 1: value = x[FirstBest(x, n, greater)]; break;
    case 2: value = Sum(x, n); break;
    case 3: value = Mean(x, n); break;
    case 6: value = FirstBest(x, n, less); break;
    case 7: value = FirstBest(x, n, greater); break;
    default: {
      double mean = Mean(x, n);
      double squares = 0.0;
      for (int i = 0; i < n; ++i) squares += (x[i] - mean) * (x[i] - mean);
      value = squares / (n - 1);
      if (kind == 5) value = value > 0.0 ? std::sqrt(value) : 0.0;
    }
  }
  return result.CreateFilled(value, 1, 1);
}

bool CNumMatrix::CovarianceOrCorrelation(const CNumMatrix& other, int kind) {
  if (!IsVector() || !other.IsVector() || !IsSameSize(other) || (kind != 0 && kind != 1)) return false;
  int n = m_nRows;
  const double* x = m_data.Data();
  const double* y = other.GetColumnPtr(0);
  double mx = Mean(x, n);
  double my = Mean(y, n);
  double sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (int i = 0; i < n; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  sxx /= n - 1;
  syy /= n - 1;
  sxy /= n - 1;
  if (kind == 0) return CreateFilled(sxy, 1, 1);
  if (!(sxx > 0.0 && syy > 0.0)) return false;
  return CreateFilled(sxy / std::sqrt(sxx * syy), 1, 1);
}
