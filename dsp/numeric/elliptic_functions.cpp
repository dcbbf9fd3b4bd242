#include "dsp/numeric/elliptic_functions.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPrecision = 1.1e-16;
// The means agree to the last bits within six steps from any start above
// 1e-300; the bound only stops a loop that rounding keeps one unit apart.
constexpr int kMaxMeanSteps = 40;

bool MeansDiffer(double a, double b, int step) { return std::fabs(a - b) > 2 * kPrecision * a && step < kMaxMeanSteps; }

}  // namespace

double EllipticKOfComplement(double mc) {
  if (!(mc >= 0 && mc <= 1)) return 0;
  if (mc == 0) return kEllipticHuge;
  if (mc < kPrecision) return std::log(4.0) - 0.5 * std::log(mc);
  double a = 1, b = std::sqrt(mc);
  for (int step = 0; MeansDiffer(a, b, step); ++step) {
    const double mean = (a + b) / 2;
    b = std::sqrt(a * b);
    a = mean;
  }
  return std::numbers::pi / (2 * a);
}

double EllipticF(double phi, double m) {
  if (m == 0) return phi;
  if (m == 1) {
    if (std::fabs(phi) >= std::numbers::pi / 2) return kEllipticHuge;
    return std::log(std::tan(std::numbers::pi / 4 + phi / 2));
  }
  // Descending Landen: phi(j+1) = phi(j) + atan((b/a) tan phi(j)) on the branch
  // that follows phi(j) through every multiple of pi, a and b their arithmetic
  // and geometric means; F = phi(N) / (2^N a(N)).
  double a = 1, b = std::sqrt(1 - m), scale = 1;
  for (int step = 0; MeansDiffer(a, b, step); ++step) {
    const double turns = std::floor(phi / std::numbers::pi + 0.5);
    const double rest = phi - turns * std::numbers::pi;  // in -pi/2 .. pi/2
    phi += turns * std::numbers::pi + std::atan(b / a * std::tan(rest));
    const double mean = (a + b) / 2;
    b = std::sqrt(a * b);
    a = mean;
    scale *= 2;
  }
  return phi / (scale * a);
}

void JacobiElliptic(double u, double m, double& sn, double& cn, double& dn) {
  if (!(m >= 0 && m <= 1)) {
    sn = cn = dn = 0;
    return;
  }
  if (m < 1e-9) {  // first order in m
    const double s = std::sin(u), c = std::cos(u);
    const double t = 0.25 * m * (u - s * c);
    sn = s - t * c;
    cn = c + t * s;
    dn = 1 - 0.5 * m * s * s;
    return;
  }
  if (m >= 0.9999999999) {  // first order in 1 - m
    const double mc = 1 - m;
    const double sech = 1 / std::cosh(u), th = std::tanh(u);
    const double twist = std::sinh(u) * std::cosh(u);
    sn = th + 0.25 * mc * (twist - u) * sech * sech;
    cn = sech - 0.25 * mc * (twist - u) * th * sech;
    dn = sech + 0.25 * mc * (twist + u) * th * sech;
    return;
  }
  // The AGM sequence, then back down: phi(j-1) = (phi(j) + asin(c(j)/a(j) sin phi(j))) / 2.
  constexpr int kMaxSteps = 16;
  double a[kMaxSteps + 1], c[kMaxSteps + 1];
  a[0] = 1;
  c[0] = std::sqrt(m);
  double b = std::sqrt(1 - m);
  int steps = 0;
  while (std::fabs(c[steps] / a[steps]) > kPrecision && steps < kMaxSteps) {
    const double mean = (a[steps] + b) / 2;
    c[steps + 1] = (a[steps] - b) / 2;
    b = std::sqrt(a[steps] * b);
    a[++steps] = mean;
  }
  double phi = std::ldexp(a[steps] * u, steps);
  double previous = phi;
  for (int j = steps; j > 0; --j) {
    previous = phi;
    phi = (phi + std::asin(c[j] / a[j] * std::sin(phi))) / 2;
  }
  sn = std::sin(phi);
  cn = std::cos(phi);
  const double denominator = std::cos(previous - phi);
  dn = steps > 0 && denominator != 0 ? cn / denominator : std::sqrt(1 - m * sn * sn);
}

double EllipticModulusFromNome(double q) {
  // theta_2 / (2 q^(1/4)) = 1 + q^2 + q^6 + q^12 + ..., theta_3 = 1 + 2 (q + q^4 + q^9 + ...).
  if (!(q > 0 && q < 1)) return q == 0 ? 0 : 1;
  double a = 1, b = 1, r = 1, p = q;
  for (int term = 0; term < 1000; ++term) {
    r *= p;
    a += 2 * r;
    const double t1 = std::fabs(r / a);
    r *= p;
    b += r;
    p *= q;
    const double t2 = std::fabs(r / b);
    if (std::fmax(t1, t2) <= kPrecision) break;
  }
  const double ratio = b / a;
  return 4 * std::sqrt(q) * ratio * ratio;
}
