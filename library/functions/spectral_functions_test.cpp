/*
 * Compares the transforms with direct sums written out from their definitions, which share no code
 * with the fast versions. Test signals are put into the resolver under short names, expressions
 * using them are evaluated, and the results are compared within a tolerance. A further test runs
 * the same expressions on two threads and demands results identical to those of a single thread.
 */
#include "library/functions/spectral_functions.h"

#include <complex>
#include <functional>
#include <numbers>
#include <thread>

#include "library/functions/function_test_support.h"

namespace spectral_functions_test {

using Complex = std::complex<double>;

// X(k) = sum over j of x(j) e^(-+2 pi i j k / n), summed directly.
std::vector<Complex> NaiveDft(const std::vector<Complex>& x, bool inverse = false) {
  const size_t n = x.size();
  std::vector<Complex> out(n);
  // Neither direction is scaled here; a caller that needs the divided inverse divides by n itself.
  const double sign = inverse ? 1.0 : -1.0;
  for (size_t k = 0; k < n; ++k) {
    // Reducing j * k modulo n leaves the root of unity unchanged but keeps the angle below one
    // turn, so the reference stays accurate for long inputs.
    for (size_t j = 0; j < n; ++j)
      out[k] += x[j] * std::polar(1.0, sign * 2 * std::numbers::pi * double(j * k % n) / n);
  }
  return out;
}

// The conjugate-symmetric layout of a real signal's naive spectrum.
std::vector<double> HalfSpectrum(const std::vector<double>& x) {
  const std::vector<Complex> full = NaiveDft(std::vector<Complex>(x.begin(), x.end()));
  std::vector<double> out;
  // Bins 0 .. n/2 make n + 2 values.
  for (size_t k = 0; k <= x.size() / 2; ++k) {
    out.push_back(full[k].real());
    // The first and last bins of a real signal of even length are real. Writing 0 there removes
    // the rounding residue of the direct sum.
    out.push_back(k == 0 || 2 * k == x.size() ? 0.0 : full[k].imag());
  }
  return out;
}

// Quadratic phase makes the signal irregular, so that swapped bins or a wrong mirror would show;
// the same arguments reproduce the same samples.
std::vector<double> Signal(int n, double seed) {
  std::vector<double> x(n);
  for (int j = 0; j < n; ++j) x[j] = std::sin(seed * j * j + 0.3 * j) + 0.25 * std::cos(seed * 7 * j);
  return x;
}

CNumMatrix Column(const std::vector<double>& v) {
  CNumMatrix m(static_cast<int>(v.size()), 1);
  std::copy(v.begin(), v.end(), m.GetElementPtr(0, 0));
  return m;
}

class SpectralFunctionsTest : public testing::Test {
 protected:
  void Set(const wchar_t* name, const std::vector<double>& v) {
    m_resolver.Set(name, CFakeEvalResolver::EKind::kTable, Column(v));
  }
  // Returns a copy, which the caller can keep across later evaluations, or an empty matrix when
  // there is no result.
  CNumMatrix Eval(const wchar_t* text) {
    m_eval.SetExpression(text);
    EXPECT_TRUE(m_eval.Evaluate()) << "code " << m_eval.GetError();
    return m_eval.GetResult() ? *m_eval.GetResult() : CNumMatrix();
  }
  // The tolerance is relative to the largest expected magnitude but never to less than 1, so
  // values near zero are not held to an impossible precision. A wrong length ends this helper
  // before it indexes the result.
  void ExpectClose(const wchar_t* text, const std::vector<double>& want, double tolerance = 1e-12) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    const CNumMatrix got = Eval(text);
    ASSERT_EQ(got.GetElementCount(), static_cast<int>(want.size()));
    double scale = 1.0;
    for (double v : want) scale = std::max(scale, std::fabs(v));
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got.GetElementPtr(0, 0)[k], want[k], tolerance * scale) << k;
  }
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

TEST_F(SpectralFunctionsTest, FftPadsToAPowerOfTwoAndInverts) {
  const std::vector<double> x = Signal(10, 0.37);
  Set(L"x", x);
  std::vector<double> padded = x;
  padded.resize(16, 0.0);
  ExpectClose(L"FFT(x)", HalfSpectrum(padded));
  // The inverse returns all 16 samples, the six padding zeros included, because the original
  // length of 10 is not stored in the spectrum.
  ExpectClose(L"IFFT(FFT(x))", padded);
  padded.resize(32, 0.0);
  // Asking for 17 points moves the length to the next power of two, 32.
  ExpectClose(L"FFT(x, 17)", HalfSpectrum(padded));
  // Two columns are transformed each on its own.
  m_resolver.Set(L"m", CFakeEvalResolver::EKind::kTable,
                 MakeMatrix(8, 2, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  const CNumMatrix two = Eval(L"FFT(m)");
  ASSERT_EQ(two.GetRows(), 10);
  // An impulse at sample 0 has the value 1 in every bin; row 2 is the real part of bin 1.
  EXPECT_NEAR(two.GetAt(2, 0), 1.0, 1e-15);
  // The second column's impulse is one sample late, so bin 1 is turned by an eighth of a circle
  // and its imaginary part is -sin(45 degrees).
  EXPECT_NEAR(two.GetAt(3, 1), -std::sqrt(0.5), 1e-15);
}

TEST_F(SpectralFunctionsTest, DftOfAnyEvenLengthAgainstTheDirectSum) {
  // The lengths cover the shortest allowed one, halves that are odd, and twice the prime 1009,
  // which does not split into small factors.
  for (int n : {4, 6, 30, 2 * 1009}) {
    SCOPED_TRACE(n);
    const std::vector<double> x = Signal(n, 0.11);
    Set(L"x", x);
    ExpectClose(L"DFT(x)", HalfSpectrum(x), 1e-11);
    // A mode outside 0 .. 3 is treated as mode 0.
    ExpectClose(L"DFT(x, 9)", HalfSpectrum(x), 1e-11);
    ExpectClose(L"DFT(DFT(x), 2)", x, 1e-11);
    std::vector<Complex> z(n / 2);
    // Modes 1 and 3 read the same n values as n / 2 complex numbers, real part first.
    for (int j = 0; j < n / 2; ++j) z[j] = Complex(x[2 * j], x[2 * j + 1]);
    std::vector<double> interleaved;
    for (const Complex& c : NaiveDft(z)) interleaved.insert(interleaved.end(), {c.real(), c.imag()});
    ExpectClose(L"DFT(x, 1)", interleaved, 1e-11);
    ExpectClose(L"DFT(DFT(x, 1), 3)", x, 1e-11);
  }
}

TEST_F(SpectralFunctionsTest, CepstrumAndLifter) {
  const std::vector<double> s = Signal(9, 0.2);  // N = 16
  Set(L"s", s);
  std::vector<double> full(16);
  // Nine values are bins 0 .. 8 of 16; the other seven mirror bins 7 .. 1, which makes the
  // spectrum even and its cepstrum real.
  for (int k = 0; k < 16; ++k) full[k] = s[k <= 8 ? k : 16 - k];
  std::vector<double> cepstrum;
  for (const Complex& c : NaiveDft(std::vector<Complex>(full.begin(), full.end()), true))
    cepstrum.push_back(c.real() / 16);
  // The function returns m - 1 = 8 values, so quefrency 8 is dropped here as well.
  cepstrum.resize(8);
  ExpectClose(L"Cepstrum(s)", cepstrum);
  // A lifter keeps the quefrencies o .. o + L - 1 with their mirrors: the
  // spectrum becomes their cosine series.
  auto liftered = [&](int first, int count) {
    std::vector<double> out(9);
    for (int k = 0; k <= 8; ++k) {
      for (int q = first; q < first + count; ++q) {
        // Quefrencies q and 16 - q contribute equal cosines, hence the factor 2; q = 0 has no
        // mirror. The ranges used below end before 8, which would be its own mirror.
        out[k] += (q == 0 ? 1 : 2) * cepstrum[q] * std::cos(2 * std::numbers::pi * q * k / 16);
      }
    }
    return out;
  };
  // With one extra argument it is the count and the offset is 0.
  ExpectClose(L"Cepstrum(s, 2)", liftered(0, 2));
  ExpectClose(L"Cepstrum(s, 0, 8)", liftered(0, 8));
  ExpectClose(L"Cepstrum(s, 1, 2)", liftered(1, 2));
  ExpectClose(L"Cepstrum(s, 3, 5)", liftered(3, 5));
}

TEST_F(SpectralFunctionsTest, DctAgainstItsDefinition) {
  const std::vector<double> x = Signal(8, 0.3);
  Set(L"x", x);
  std::vector<double> c(8);
  for (int k = 0; k < 8; ++k) {
    for (int j = 0; j < 8; ++j) c[k] += x[j] * std::cos(std::numbers::pi * (2 * j + 1) * k / 16);
    // The factors sqrt(1 / 8) and sqrt(2 / 8) make the transform orthonormal, so the inverse can
    // use the same ones.
    c[k] *= std::sqrt((k == 0 ? 1.0 : 2.0) / 8);
  }
  ExpectClose(L"DCT(x)", c);
  ExpectClose(L"DCT(x, 3)", {c[0], c[1], c[2]});
  // A count of 0 stands for all coefficients, which leaves the third argument free to choose the
  // inverse.
  ExpectClose(L"DCT(DCT(x), 0, 1)", x);
  // The inverse of the first three coefficients alone.
  std::vector<double> low(8);
  for (int j = 0; j < 8; ++j) {
    for (int k = 0; k < 3; ++k)
      low[j] += c[k] * std::sqrt((k == 0 ? 1.0 : 2.0) / 8) * std::cos(std::numbers::pi * (2 * j + 1) * k / 16);
  }
  ExpectClose(L"DCT(DCT(x), 3, 1)", low);
  // The eight given coefficients are extended with zeros, and the inverse then has 16 samples.
  EXPECT_EQ(Eval(L"DCT(x, 16, 1)").GetRows(), 16);
}

TEST_F(SpectralFunctionsTest, Shapes) {
  Set(L"x7", Signal(7, 0.1));
  Set(L"x9", Signal(9, 0.1));
  Set(L"x12", Signal(12, 0.1));
  Set(L"x64", Signal(64, 0.1));
  Set(L"x5", Signal(5, 0.1));
  Set(L"s256", Signal(256, 0.1));
  Set(L"s257", Signal(257, 0.1));
  // The limits follow from the sizes: 100 points are raised to 128, giving 130 rows, while 3 is
  // below the 64 rows and has no effect. For 257 bins the lifter must end by quefrency 256, so 200
  // + 57 fails, and 256 bins would mean 510 points, no power of two.
  ExpectCases(m_eval, {
                          Fails(L"FFT(x7)"),
                          Gives(L"Rows(FFT(x64, 100))", {130}),
                          Gives(L"Rows(FFT(x64, 3))", {66}),
                          Fails(L"IFFT(x9)"),
                          Fails(L"IFFT(x12)"),
                          Gives(L"Rows(DFT(Fill(6, 1)))", {8}),
                          Gives(L"Rows(DFT(Fill(8, 1), 2))", {6}),
                          Fails(L"DFT(x5)"),
                          Fails(L"DFT(2)"),
                          Gives(L"Rows(Cepstrum(s257))", {256}),
                          Gives(L"Rows(Cepstrum(s257, 256))", {257}),
                          Fails(L"Cepstrum(s257, 1)"),
                          Fails(L"Cepstrum(s257, 257)"),
                          Fails(L"Cepstrum(s257, 200, 57)"),
                          Fails(L"Cepstrum(s257, -1, 10)"),
                          Fails(L"Cepstrum(s256)"),
                          Fails(L"DCT(3)"),
                      });
}

// Each thread keeps its own transform set-ups: two threads cycling through
// more lengths than a cache keeps, at once, get what one thread alone gets.
TEST(SpectralFunctionsThreadsTest, TwoThreadsAtOnce) {
  const std::vector<std::wstring> texts = {L"FFT(x)",     L"IFFT(FFT(x, 64))", L"DFT(x)",         L"DCT(x)",
                                           L"FFT(x, 256)", L"Cepstrum(s, 1, 8)", L"WHanning(x)", L"DFT(x, 1)",
                                           L"DCT(x, 5)",  L"FFT(x, 1024)"};
  // Starting at another index rotates the list, so the two threads work on different transforms at
  // the same moment. A failed evaluation is stored as an empty matrix to keep positions aligned.
  auto evaluate = [&](const std::vector<double>& x, size_t first, std::vector<CNumMatrix>& out) {
    CFakeEvalResolver resolver;
    resolver.Set(L"x", CFakeEvalResolver::EKind::kTable, Column(x));
    resolver.Set(L"s", CFakeEvalResolver::EKind::kTable, Column({x.begin(), x.begin() + 33}));  // 64 points
    CExEval eval(resolver);
    out.clear();
    for (size_t c = 0; c < texts.size(); ++c) {
      eval.SetExpression(texts[(first + c) % texts.size()]);
      out.push_back(eval.Evaluate() ? *eval.GetResult() : CNumMatrix());
    }
  };
  const std::vector<double> x = Signal(40, 0.23), y = Signal(40, 0.31);
  std::vector<CNumMatrix> wantX, wantY;
  // The references are computed one after the other before any thread starts.
  evaluate(x, 0, wantX);
  evaluate(y, 5, wantY);
  auto run = [&](const std::vector<double>& signal, size_t first, const std::vector<CNumMatrix>& want, bool& same) {
    same = true;
    std::vector<CNumMatrix> got;
    for (int round = 0; round < 50; ++round) {
      evaluate(signal, first, got);
      for (size_t c = 0; c < got.size(); ++c) {
        // Equality is exact, since the same operations on the same input must give the same bits.
        // Requiring elements keeps two failed evaluations from counting as a match.
        same = same && got[c].GetElementCount() > 0 && got[c].GetElementCount() == want[c].GetElementCount() &&
               std::equal(want[c].GetElementPtr(0, 0), want[c].GetElementPtr(0, 0) + want[c].GetElementCount(),
                          got[c].GetElementPtr(0, 0));
      }
    }
  };
  bool sameX = false, sameY = false;
  // std::thread copies its arguments, so the wrappers are needed to pass references; the flags are
  // read only after both joins.
  std::thread a(run, std::cref(x), 0, std::cref(wantX), std::ref(sameX));
  std::thread b(run, std::cref(y), 5, std::cref(wantY), std::ref(sameY));
  a.join();
  b.join();
  EXPECT_TRUE(sameX);
  EXPECT_TRUE(sameY);
}

}  // namespace
