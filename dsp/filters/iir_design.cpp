/*
 * Turns a filter type, band kind and edge frequencies into polynomial coefficients.
 * DesignIIRFilter checks the arguments and fills an SDesign, which the helpers then extend in a
 * fixed order: the elliptic parameters if needed, the prototype's roots in SPlane, their images in
 * ZPlane, and the polynomials from Expand. SPlane keeps one root of each conjugate pair, and
 * ZPlane adds the partners so that the expanded coefficients come out real. The caller's result is
 * written only after every check has passed.
 */
#include "dsp/filters/iir_design.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

#include "dsp/numeric/elliptic_functions.h"

namespace {

using Complex = std::complex<double>;

// For example, 40 dB gives exp(40 / 4.343) = 10^4 as a power ratio.
constexpr double kDecibel = 10 / std::numbers::ln10;  // dB = kDecibel ln(power ratio)
// Large but finite, so that the root arithmetic after a division by zero goes on with ordinary
// numbers.
constexpr double kHuge = 1.5e38;
constexpr int kMaxOrder = 24;      // the s plane holds 25 roots
constexpr int kMaxBandOrder = 12;  // a band transformation doubles the roots

// Complex division that gives (huge, huge) for a zero divisor instead of infinities.
Complex Divide(Complex numerator, Complex divisor) {
  if (divisor == Complex(0, 0)) return {kHuge, kHuge};
  return numerator / divisor;
}

// (re, im) / (re^2 + im^2): the mirror of a root through the unit circle.
Complex Invert(Complex r) {
  const double norm = std::norm(r);
  return norm == 0 ? Complex(kHuge, kHuge) : r / norm;
}

// Everything one design derives on its way.
struct SDesign {
  int type = 0, kind = 0, n = 0;
  double rn = 0, dbr = 0, dbd = 0, fs = 0, f1 = 0, f2 = 0;
  double fnyq = 0, eps = 0, scale = 1, phi = 0, c = 0, wc = 0, cgam = 0, cbp = 0, wr = 0, cang = 0;
  double k = 0, m = 0, kk = 0, u = 0;
  std::vector<Complex> sPoles, sZeros, zPoles, zZeros;

  bool IsBand() const { return kind == kIirBandPass || kind == kIirBandStop; }
  // These kinds are made from the low-pass prototype by inverting its roots, which swaps the pass
  // band and the stop band.
  bool Inverted() const { return kind == kIirHighPass || kind == kIirBandStop; }
};

// The stop-band edge of an elliptic design from its attenuation (dbd <= 0).
double StopEdgeFromAttenuation(const SDesign& d) {
  const double attenuation = std::exp(-d.dbd / kDecibel);
  const double m1 = (d.eps / std::sqrt(attenuation - 1)) * (d.eps / std::sqrt(attenuation - 1));
  const double kk1 = EllipticKOfComplement(1 - m1);
  const double kpk1 = EllipticKOfComplement(m1);
  const double q = std::exp(-std::numbers::pi * kpk1 / (d.rn * kk1));
  const double k = EllipticModulusFromNome(q);
  const double wr = d.Inverted() ? k : 1 / k;
  // The arc tangent undoes the prewarping, so EllipticStopBand gets the same ratio back from the
  // returned frequency.
  if (!d.IsBand()) return std::atan(d.c * wr) * d.fs / std::numbers::pi;
  const double a = (d.c * wr) * (d.c * wr);
  // Solves (cgam - x)^2 = a (1 - x^2) for x, the cosine of the edge's angle. The plus sign picks
  // the larger cosine and so the lower of the two stop-band edges.
  const double b = (d.cgam + std::sqrt(a * (1 - d.cgam * d.cgam) + a * a)) / (1 + a);
  return (std::numbers::pi / 2 - std::asin(b)) * d.fs / (2 * std::numbers::pi);
}

// Checks the stop-band edge and sets the elliptic design's selectivity.
int EllipticStopBand(SDesign& d, double a) {
  // Comes before the stop edge is worked out, since a band kind needs cgam for it. For a low pass,
  // f1 is 0 and a is f2, so cgam is 1.
  d.cgam = std::cos((a + d.f1) * std::numbers::pi / d.fs) / d.cang;
  const double f3 = d.dbd > 0 ? d.dbd : StopEdgeFromAttenuation(d);
  switch (d.kind) {
    case kIirLowPass: if (f3 <= d.f2) return 8; break;
    case kIirBandPass: if (f3 >= d.f1 && f3 <= d.f2) return 9; break;
    case kIirHighPass: if (f3 >= d.f2) return 10; break;
    default: if (!(f3 > d.f1 && f3 < d.f2)) return 11; break;
  }
  double ang = f3 * std::numbers::pi / d.fs;
  double cang = std::cos(ang), sang = std::sin(ang);
  double wr;
  if (!d.IsBand()) {
    wr = sang / (cang * d.c);
  } else {
    // Doubles the angle by cos 2x = cos^2 x - sin^2 x and sin 2x = 2 sin x cos x. The new cosine
    // waits in q because the sine still needs the old one.
    const double q = cang * cang - sang * sang;
    sang = 2 * cang * sang;
    cang = q;
    wr = (d.cgam - cang) / (sang * d.c);
  }
  // For a high pass the stop edge lies below the pass edge and the ratio is under 1. Inverting it
  // puts it above 1, so that k = 1 / wr stays below 1.
  if (d.Inverted()) wr = 1 / wr;
  // A stop edge below the band centre gives a negative ratio and one above it a positive ratio;
  // the magnitude serves for both.
  d.wr = std::fabs(wr);
  d.cbp = d.wr;
  return 0;
}

// The degree equation: from the selectivity to the modulus and argument of the zeros and poles.
void EllipticLambdaPlane(SDesign& d) {
  d.wc = 1;
  d.k = 1 / d.wr;
  d.m = d.k * d.k;
  d.kk = EllipticKOfComplement(1 - d.m);
  const double kpk = EllipticKOfComplement(d.m);
  const double q = std::exp(-std::numbers::pi * d.rn * kpk / d.kk);
  const double k1 = EllipticModulusFromNome(q);
  const double m1 = k1 * k1;
  const double kk1 = EllipticKOfComplement(1 - m1);
  const double phi = std::atan(1 / d.eps);
  d.u = EllipticF(phi, 1 - m1) * d.kk / (d.rn * kk1);
}

void SPlane(SDesign& d) {
  // Half the order, rounded up: order 5 has two complex pairs and one real pole, so three entries.
  const int np = (d.n + 1) / 2;
  if (d.type == kIirElliptic) {
    double sn1, cn1, dn1;
    JacobiElliptic(d.u, 1 - d.m, sn1, cn1, dn1);
    // Runs to n / 2 only, because an odd order's last argument is b = 0, where sn is 0 and the
    // zero would lie at infinity. The pole loop below includes that argument, and it yields the
    // real pole.
    for (int i = 0; i < d.n / 2; ++i) {
      const double b = (d.n - 1 - 2 * i) * d.kk / d.rn;
      double sn, cn, dn;
      JacobiElliptic(b, d.m, sn, cn, dn);
      d.sZeros.push_back({0, d.wc / (d.k * sn)});
    }
    for (int i = 0; i < np; ++i) {
      const double b = (d.n - 1 - 2 * i) * d.kk / d.rn;
      double sn, cn, dn;
      JacobiElliptic(b, d.m, sn, cn, dn);
      const double r = d.k * sn * sn1;
      const double den = 1 / (cn1 * cn1 + r * r);
      d.sPoles.push_back({-d.wc * cn * dn * sn1 * cn1 * den, d.wc * sn * dn1 * den});
    }
    if (d.Inverted()) {
      for (Complex& r : d.sPoles) r = Invert(r);
      for (Complex& r : d.sZeros) r = Invert(r);
      while (static_cast<int>(d.sZeros.size()) < np) d.sZeros.push_back(0);
    }
    return;
  }
  // Butterworth poles on the unit circle, Chebyshev poles on an ellipse.
  double a = 1, b = 1;
  if (d.type == kIirChebyshev) {
    d.eps = std::sqrt(d.phi * d.phi - 1);
    // Since eps^2 = phi^2 - 1, this is exp(asinh(1 / eps) / n), which makes b and a the hyperbolic
    // cosine and sine that form the ellipse's half axes.
    const double r = std::pow((d.phi + 1) / d.eps, 1 / d.rn);
    b = (r + 1 / r) / 2;
    a = (r - 1 / r) / 2;
  }
  // Order 4 starts at 22.5 degrees and goes on to 67.5. Order 5 starts at 0, its real pole,
  // followed by 36 and 72.
  double t = d.n % 2 == 0 ? std::numbers::pi / (2 * d.n) : 0;
  for (int i = 0; i < np; ++i, t += std::numbers::pi / d.n) d.sPoles.push_back({-a * std::cos(t), b * std::sin(t)});
  if (d.Inverted()) {
    for (Complex& r : d.sPoles) r = Invert(r);
    // A band stop needs all n zeros at the origin, because each becomes one conjugate pair in the
    // z plane. A high pass gets np of them here, and the caller fills up the rest.
    const int zeros = d.kind == kIirBandStop ? np + d.n / 2 : np;
    d.sZeros.assign(zeros, 0);
  }
}

// Maps s-plane roots into the z plane, conjugates included.
void ZPlane(const SDesign& d, const std::vector<Complex>& sRoots, std::vector<Complex>& zRoots) {
  // The elliptic prototype is normalised with wc = 1, so the prewarped tangent is taken from c;
  // for the other types wc already holds it.
  const double warp = d.type == kIirElliptic ? d.c : d.wc;
  for (const Complex& r : sRoots) {
    const bool complexRoot = r.imag() != 0;
    if (!d.IsBand()) {
      // The bilinear transform takes the left half plane into the unit circle, and a root at 0 to
      // z = 1.
      const Complex z = Divide(1.0 + warp * r, 1.0 - warp * r);
      zRoots.push_back(z);
      if (complexRoot) zRoots.push_back(std::conj(z));
      continue;
    }
    // (1 - ca) z^2 - 2 cgam z + (1 + ca) = 0 with ca = w r.
    const Complex ca = (d.type == kIirChebyshev ? d.cbp : d.c) * r;
    const Complex root = std::sqrt(Complex(4 * d.cgam * d.cgam) - 4.0 * (1.0 - ca * ca));
    const Complex twice = 2.0 * (1.0 - ca);
    const Complex first = Divide(2 * d.cgam + root, twice);
    zRoots.push_back(first);
    // A complex root gives four z roots. A real one gives two: either a conjugate pair, when the
    // second solution is just the partner and is skipped, or two real values. An order 5 band pass
    // thus gets 4 + 4 + 2 = 10 poles.
    const bool firstComplex = first.imag() != 0;
    if (complexRoot || firstComplex) zRoots.push_back(std::conj(first));
    if (complexRoot || !firstComplex) {
      const Complex second = Divide(2 * d.cgam - root, twice);
      zRoots.push_back(second);
      if (complexRoot || second.imag() != 0) zRoots.push_back(std::conj(second));
    }
  }
}

// The real coefficients of the monic polynomial with these roots, highest power first.
std::vector<double> Expand(const std::vector<Complex>& roots) {
  std::vector<Complex> p(roots.size() + 1, 0.0);
  p[0] = 1;
  for (size_t i = 0; i < roots.size(); ++i) {
    // Runs downwards so that p[j - 1] still holds the value from before this root. The roots 0.5
    // and -0.5 take 1, 0, 0 to 1, -0.5, 0 and then to 1, 0, -0.25.
    for (size_t j = i + 1; j > 0; --j) p[j] -= roots[i] * p[j - 1];
  }
  std::vector<double> real(p.size());
  for (size_t i = 0; i < p.size(); ++i) real[i] = p[i].real();
  return real;
}

// The responses of numerator and denominator at the band's reference point.
std::pair<double, double> ReferenceValues(const SDesign& d, const std::vector<double>& pp,
                                          const std::vector<double>& aa) {
  double pn = 0, an = 0;
  const int order = static_cast<int>(aa.size()) - 1;
  if (d.kind == kIirBandPass) {
    // The band centre, where both polynomials times z^-order/2 are real (even
    // symmetry) or imaginary (odd symmetry, an odd half order).
    const double gam = std::numbers::pi / 2 - std::asin(d.cgam);
    const int mh = order / 2;
    const int ai = mh % 2;
    pn = ai ? 0 : pp[mh];
    an = ai ? 0 : aa[mh];
    for (int j = 1; j <= mh; ++j) {
      const double cg = std::cos(j * gam - ai * std::numbers::pi / 2);
      pn += cg * (pp[mh + j] + (1 - 2 * ai) * pp[mh - j]);
      an += cg * (aa[mh + j] + (1 - 2 * ai) * aa[mh - j]);
    }
    return {pn, an};
  }
  // z = 1 for low pass and band stop, z = -1 for high pass.
  const double sign = d.kind == kIirHighPass ? -1 : 1;
  double power = 1;
  for (int i = 0; i <= order; ++i, power *= sign) {
    pn += power * pp[i];
    an += power * aa[i];
  }
  return {pn, an};
}

}  // namespace

int DesignIIRFilter(int type, int kind, double order, double passRipple, double stopBand, double fs, double f2,
                    double f1, SIirDesign& design) {
  if (type < kIirButterworth || type > kIirElliptic) return 1;
  if (kind < kIirLowPass || kind > kIirBandStop) return 2;
  if (!(order >= 1)) return 3;
  SDesign d;
  d.type = type;
  d.kind = kind;
  // Limited before the cast, as a huge double does not fit an int. An order of 24.9 becomes 24 and
  // is accepted.
  d.n = order > kMaxOrder + 1 ? kMaxOrder + 1 : static_cast<int>(order);  // truncated; any larger order is refused
  d.rn = d.n;
  d.dbr = passRipple;
  d.dbd = stopBand;
  d.fs = fs;
  d.f1 = f1;
  d.f2 = f2;
  if (type != kIirButterworth) {
    if (!(passRipple > 0)) return 4;
    if (type == kIirChebyshev) {
      d.phi = std::exp(0.5 * passRipple / kDecibel);
      // An even order has its ripple minimum at the reference point, so the gain there must be 1 /
      // scale for the peaks to reach 1. A ripple of 3 dB gives a scale of about 1.41.
      d.scale = d.n % 2 == 0 ? d.phi : 1;
    } else {
      const double e = std::exp(passRipple / kDecibel);
      d.scale = d.n % 2 == 0 ? std::sqrt(e) : 1;
      d.eps = std::sqrt(e - 1);
    }
  }
  if (!(fs > 0)) return 5;
  d.fnyq = fs / 2;
  if (!(f2 > 0 && f2 < d.fnyq)) return 6;
  if (d.IsBand()) {
    if (!(f1 > 0 && f1 < d.fnyq)) return 7;
  } else {
    d.f1 = 0;
  }
  if (d.f2 < d.f1) std::swap(d.f1, d.f2);

  const double bw = kind == kIirHighPass ? d.f2 : d.f2 - d.f1;
  const double a = kind == kIirHighPass ? d.fnyq : d.f2;
  // The bandwidth is below fs / 2, so the angle stays below pi / 2 and the cosine is positive. A
  // low pass at fs / 4 gives pi / 4 and c = 1.
  const double ang = bw * std::numbers::pi / fs;
  d.cang = std::cos(ang);
  d.c = std::sin(ang) / d.cang;
  if (type == kIirElliptic) {
    if (const int error = EllipticStopBand(d, a); error != 0) return error;
    EllipticLambdaPlane(d);
    // Tested only after the stop-band edge, so a bad edge is reported ahead of too high an order.
    if (d.n > kMaxOrder) return 12;
  } else {
    d.wc = d.c;
    d.cgam = std::cos((a + d.f1) * std::numbers::pi / fs) / d.cang;
    d.cbp = (d.cgam - std::cos(2 * std::numbers::pi * d.f2 / fs)) / std::sin(2 * std::numbers::pi * d.f2 / fs);
    if (type == kIirButterworth) d.scale = 1;
    if (d.n > kMaxOrder) return 12;
  }
  if (d.IsBand() && d.n > kMaxBandOrder) return 13;
  SPlane(d);
  ZPlane(d, d.sPoles, d.zPoles);
  ZPlane(d, d.sZeros, d.zZeros);

  // Zeros the transformation did not place go to z = -1 (Nyquist) or +1 (DC).
  const size_t zord = d.zPoles.size();
  const bool alternate = kind == kIirBandPass || (type == kIirElliptic && d.IsBand());
  const double fill = type != kIirElliptic && kind == kIirHighPass ? 1 : -1;
  // An order 4 Butterworth band pass has 8 poles and no prototype zeros, so four zeros go to -1
  // and four to +1, blocking both ends of the spectrum.
  for (int i = 0; d.zZeros.size() < zord; ++i) d.zZeros.push_back(alternate ? (i % 2 == 0 ? -1 : 1) : fill);
  d.zZeros.resize(zord);

  std::vector<double> aa = Expand(d.zPoles);
  std::vector<double> pp = Expand(d.zZeros);
  const auto [pn, an] = ReferenceValues(d, pp, aa);
  // Sets the response at the reference point to 1 / scale. The denominator is left alone, so its
  // leading coefficient stays 1.
  const double gain = type != kIirElliptic && pn == 0 ? 1 : an / (pn * d.scale);
  for (double& b : pp) b *= gain;
  design.order = static_cast<int>(zord);
  design.denominator = std::move(aa);
  design.numerator = std::move(pp);
  return 0;
}
