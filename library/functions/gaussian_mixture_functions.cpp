/*
 * Fits mixtures of Gaussians with one variance per dimension to a table of observations, and
 * scores observations under such a mixture. BuiltinEM takes one CGaussMixtureEM through Init, Run,
 * Report and HandBackModel in that order, so the caller's arguments change only after a successful
 * run. BuiltinDensity initialises a CGaussMixtureDensity, gets one log-likelihood per frame, and
 * may trim these between two quantiles before it returns them, their sum or their mean. The
 * mixture values lie component after component, while CNumMatrix stores column after column, so
 * ComponentMatrix and ComponentValues convert between the two.
 */
#include "library/functions/gaussian_mixture_functions.h"

#include <fcntl.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "dsp/statistics/gaussian_mixture.h"
#include "library/eval/ex_eval.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/path_kind.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/values/number_text.h"

namespace {

// Observations by dimension, as the mixture kernels read them.
struct SColumns {
  // Takes pointers into x and copies no elements, so x must outlive this object and keep its
  // storage while the kernels read through it.
  explicit SColumns(const CNumMatrix& x) : m_pointers(x.GetColumns()) {
    for (int c = 0; c < x.GetColumns(); ++c) m_pointers[c] = x.GetColumnPtr(c);
  }
  const double* const* Get() const { return m_pointers.data(); }
  std::vector<const double*> m_pointers;
};

// A K x d matrix (a d-vector for one component) of per-component values laid
// out component after component.
CNumMatrix ComponentMatrix(const std::vector<double>& values, int count, int d) {
  CNumMatrix m(count, d);
  double* out = Elements(m);
  for (int k = 0; k < count; ++k) {
    // The target is stored by column, so the index order swaps: with count 2 and d 3, component 1,
    // dimension 0 moves from values[3] to out[1].
    for (int c = 0; c < d; ++c) out[static_cast<size_t>(c) * count + k] = values[static_cast<size_t>(k) * d + c];
  }
  return m;
}

// The inverse of ComponentMatrix: a K x d matrix becomes K runs of d values, so element (1, 0) of
// a 2 x 3 matrix lands at index 3.
std::vector<double> ComponentValues(const CNumMatrix& m) {
  const int count = m.GetRows(), d = m.GetColumns();
  std::vector<double> values(static_cast<size_t>(count) * d);
  for (int k = 0; k < count; ++k) {
    for (int c = 0; c < d; ++c) values[static_cast<size_t>(k) * d + c] = m.GetAt(k, c);
  }
  return values;
}

// Expectation-maximisation from a labelling of the observations. Messages go
// to the shell's log.
class CGaussMixtureEM {
 public:
  // The observations are referenced, not copied, and must stay in place until the run is over.
  // HandBackModel may replace arguments 1, 3, 4 and 5, but not x, which is argument 0.
  CGaussMixtureEM(CExEval& eval, const CNumMatrix& x) : m_eval(eval), m_X(x), m_columns(x) {}

  bool Init(const CNumMatrix& labels, double floor, double limit, double threshold, int accuracy);
  bool Run();
  void Report(CNumMatrix& result) const;
  void HandBackModel(CNumMatrix* args) const;

 private:
  bool EStep();
  // Works from the responsibilities in m_resp, so an EStep for the current model has to come
  // first.
  bool MStep() {
    return MixtureMaximisation(m_columns.Get(), m_squareColumns.data(), m_nN, m_model, m_dFloor, m_resp.data());
  }

  CExEval& m_eval;
  const CNumMatrix& m_X;
  SColumns m_columns;
  // The accuracy steers no step of the fit; it is kept for Report alone.
  int m_nN = 0, m_nD = 0, m_nAccuracy = 0;
  double m_dFloor = 0.0, m_dLimit = 0.0, m_dThreshold = 0.0, m_dCounter = 0.0;
  double m_dLogLikelihood = -DBL_MAX;
  SDiagonalMixture m_model;
  std::vector<double> m_squares;
  // These point into m_squares, which must not be resized once Init has set them.
  std::vector<const double*> m_squareColumns;
  std::vector<double> m_resp;  // component after component
  std::vector<double> m_work;
};

// Labels must be whole numbers from 0, and no more components than
// observations: anything else would gather observations into components that
// the counting never made room for.
bool CGaussMixtureEM::Init(const CNumMatrix& labels, double floor, double limit, double threshold, int accuracy) {
  const int n = m_X.GetRows(), d = m_X.GetColumns();
  if (labels.GetRows() != n) return false;
  const double* label = Elements(labels);
  double largest = 0.0;
  for (int i = 0; i < n; ++i) {
    // The negated comparison makes a NaN label fail as well.
    if (!(label[i] >= 0.0) || label[i] != std::floor(label[i])) return false;
    largest = std::max(largest, label[i]);
  }
  // Compared as doubles before the cast, so a label such as 1e12 is refused instead of overflowing
  // int. With 3 observations the largest label accepted is 2.
  if (largest + 1.0 > n) return false;
  const int count = static_cast<int>(largest) + 1;
  m_nN = n;
  m_nD = d;
  m_dFloor = floor;
  m_dLimit = limit;
  m_dThreshold = threshold;
  m_nAccuracy = accuracy;
  m_model.m_nComponents = count;
  m_model.m_nDimensions = d;
  m_model.m_means.assign(static_cast<size_t>(count) * d, 0.0);
  m_model.m_variances.assign(static_cast<size_t>(count) * d, 0.0);
  m_model.m_weights.assign(count, 0.0);
  // The weights hold member counts until they are divided by n further down; the means and
  // variances need the counts first.
  for (int i = 0; i < n; ++i) m_model.m_weights[static_cast<int>(label[i])] += 1.0;
  for (int c = 0; c < d; ++c) {
    const double* x = m_X.GetColumnPtr(c);
    std::vector<double> sum(count, 0.0), square(count, 0.0);
    for (int i = 0; i < n; ++i) {
      const int k = static_cast<int>(label[i]);
      sum[k] += x[i];
      square[k] += x[i] * x[i];
    }
    for (int k = 0; k < count; ++k) {
      const double members = m_model.m_weights[k];
      // Labels may skip a number: with 0, 0, 2 component 1 has no members. It keeps zero means and
      // a zero weight, where a division would give NaN.
      if (members == 0.0) continue;
      const double mean = sum[k] / members;
      const size_t at = static_cast<size_t>(k) * d + c;
      m_model.m_means[at] = mean;
      // The mean of the squares less the square of the mean: members 1 and 3 give 10 / 2 - 4 = 1.
      // A lone member gets 0, which a positive floor then raises.
      m_model.m_variances[at] = members > 1.0 ? square[k] / members - mean * mean : 0.0;
    }
  }
  for (double& v : m_model.m_variances) v = v < floor ? floor : v;
  m_resp.assign(static_cast<size_t>(count) * n, 0.0);
  // Every observation starts wholly in its labelled component: with n = 5, observation 3 in
  // component 2 sets index 13.
  for (int i = 0; i < n; ++i) m_resp[static_cast<size_t>(label[i]) * n + i] = 1.0;
  for (double& w : m_model.m_weights) w /= n;
  m_squares.resize(static_cast<size_t>(n) * d);
  m_squareColumns.resize(d);
  for (int c = 0; c < d; ++c) {
    const double* x = m_X.GetColumnPtr(c);
    double* sq = &m_squares[static_cast<size_t>(c) * n];
    // The observations stay the same during the run, so their squares are computed once here for
    // use in every M step.
    for (int i = 0; i < n; ++i) sq[i] = x[i] * x[i];
    m_squareColumns[c] = sq;
  }
  m_work.resize(n);
  return true;
}

// A likelihood that is not finite leaves two lines in the log, its own and the general one;
// another failure leaves only the second.
bool CGaussMixtureEM::EStep() {
  const EExpectation outcome =
      MixtureExpectation(m_columns.Get(), m_nN, m_model, m_dFloor, m_resp.data(), m_work.data(), m_dLogLikelihood);
  if (outcome == EExpectation::kNotFinite) m_eval.WriteLog(L"EStep: m_LogLikelihood is not a number or infinite!");
  if (outcome == EExpectation::kDone) return true;
  m_eval.WriteLog(L"EStep failed, aborting!");
  return false;
}

// Alternates E and M steps. Each successful return comes after an E step on the latest model, so
// the likelihood and responsibilities handed out belong to the means, variances and weights beside
// them.
bool CGaussMixtureEM::Run() {
  m_dCounter = 0.0;
  double previous = m_dLogLikelihood = -DBL_MAX;
  if (!EStep()) return false;
  for (;;) {
    const double change = std::fabs(m_dLogLikelihood - previous);
    // The test for exactly 0 ends the loop even with a threshold of 0, where the first comparison
    // can never hold.
    if (change < m_dThreshold || change == 0.0) return true;
    // A falling likelihood ends the run but does not fail it: the lines are logged and the latest
    // model stands.
    if (m_dLogLikelihood < previous) {
      wchar_t line[96];
      m_eval.WriteLog(L"Weird Error!");
      swprintf(line, 96, L"m_LogLikelihood=%12.0f", m_dLogLikelihood);
      m_eval.WriteLog(line);
      swprintf(line, 96, L"dLLOld=%12.0f", previous);
      m_eval.WriteLog(line);
      return true;
    }
    if (!MStep()) {
      m_eval.WriteLog(L"MStep failed, aborting!");
      return false;
    }
    // A limit of 0 means no limit. The test follows the M step and precedes the count, so a limit
    // of 2 allows three M steps and leaves the counter at 2; the closing E step brings the
    // likelihood up to date.
    if (m_dCounter == m_dLimit && m_dLimit != 0.0) return EStep();
    m_dCounter += 1.0;
    previous = m_dLogLikelihood;
    if (!EStep()) return false;
  }
}

void CGaussMixtureEM::Report(CNumMatrix& result) const {
  result.Allocate(10, 1);
  const double values[10] = {static_cast<double>(m_nN), static_cast<double>(m_nD),
                             static_cast<double>(m_model.m_nComponents), m_dCounter, m_dLogLikelihood, -1.0,
                             m_dLimit, m_dThreshold, static_cast<double>(m_nAccuracy), 0.0};
  std::copy(values, values + 10, Elements(result));
}

void CGaussMixtureEM::HandBackModel(CNumMatrix* args) const {
  const int count = m_model.m_nComponents;
  HandBack(args[1], ComponentMatrix(m_model.m_means, count, m_nD));
  HandBack(args[3], ComponentMatrix(m_model.m_variances, count, m_nD));
  HandBack(args[4], ComponentMatrix(m_model.m_weights, count, 1));
  // A scalar here leaves the argument as it was and skips building the n x K matrix of
  // responsibilities.
  if (args[5].IsScalar()) return;
  CNumMatrix resp(m_nN, count);
  // One component after another is already the column order of an n x K matrix, so a plain copy
  // does, unlike for the means.
  std::copy(m_resp.begin(), m_resp.end(), Elements(resp));
  HandBack(args[5], std::move(resp));
}

// The frame log-likelihoods of a mixture (Density).
class CGaussMixtureDensity {
 public:
  // False for a variance that is not positive; the variances are then dumped.
  bool Init(CExEval& eval, const CNumMatrix& means, const CNumMatrix& variances, const CNumMatrix& weights);
  // The log-likelihood of every frame, at least ln of the smallest normal
  // double; false when a component density of a frame is not finite.
  bool FrameLikelihoods(const CNumMatrix& x, std::vector<double>& frames) const;

 private:
  SDiagonalMixture m_model;
  std::vector<double> m_constants, m_inverse;
};

bool CGaussMixtureDensity::Init(CExEval& eval, const CNumMatrix& means, const CNumMatrix& variances,
                                const CNumMatrix& weights) {
  const int count = means.GetRows(), d = means.GetColumns();
  m_model = {count, d, ComponentValues(means), ComponentValues(variances),
             std::vector<double>(Elements(weights), Elements(weights) + count)};
  m_constants.resize(count);
  if (!MixtureLogConstants(m_model, m_constants.data())) {
    // The dump is a single column, component after component: for d = 3, the fifth line is
    // component 1, dimension 1.
    CNumMatrix laidOut(count * d, 1);
    std::copy(m_model.m_variances.begin(), m_model.m_variances.end(), Elements(laidOut));
    std::wstring why;
    const std::wstring path = WriteMatrixDump(laidOut, eval.TempFolder(), why);
    eval.WriteLog(path.empty() ? L"Density: a variance is not positive; the variances could not be written: " + why
                               : L"Density: a variance is not positive, see " + path);
    return false;
  }
  m_inverse.resize(m_model.m_variances.size());
  for (size_t j = 0; j < m_inverse.size(); ++j) m_inverse[j] = 1.0 / m_model.m_variances[j];
  return true;
}

// Every frame is checked, the first one too.
bool CGaussMixtureDensity::FrameLikelihoods(const CNumMatrix& x, std::vector<double>& frames) const {
  const int n = x.GetRows(), count = m_model.m_nComponents, d = m_model.m_nDimensions;
  const SColumns columns(x);
  std::vector<double> values(static_cast<size_t>(count) * n), work(2 * static_cast<size_t>(n));
  MixtureLogDensities(columns.Get(), n, d, count, m_model.m_means.data(), m_inverse.data(), m_constants.data(),
                      values.data());
  // This must precede the lower bound below, which would turn minus infinity into an ordinary
  // value and let NaN through.
  if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) return false;
  frames.resize(n);
  LogNormalise(values.data(), count, n, n, frames.data(), work.data());
  const double lowest = std::log(DBL_MIN);
  for (double& f : frames) f = f < lowest ? lowest : f;
  return true;
}

// q(p) of the ascending values, between neighbours.
double Quantile(const std::vector<double>& sorted, double p) {
  // Needs at least one value and p from 0 to 1. For ten values and p = 0.25 the position is 2.5,
  // halfway between sorted[2] and sorted[3]; p = 1 gives the last value.
  const int m = static_cast<int>(sorted.size());
  const double pos = m * p;
  const int j = static_cast<int>(pos);
  return j <= m - 2 ? sorted[j] + (pos - j) * (sorted[j + 1] - sorted[j]) : sorted[m - 1];
}

}  // namespace

// Returns the path written, or an empty string with the reason in why. The name is the local time
// to the millisecond, such as 09-05-07042.txt, so a second dump within the same millisecond is
// refused by O_EXCL.
std::wstring WriteMatrixDump(const CNumMatrix& m, const std::wstring& folder, std::wstring& why) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int millis =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  wchar_t name[32];
  swprintf(name, 32, L"%02d-%02d-%02d%03d.txt", local.tm_hour, local.tm_min, local.tm_sec, millis);
  const std::wstring path = folder + L"/" + name;
  std::wstring text;
  if (m.IsVector()) {
    for (int r = 0; r < m.GetRows(); ++r) {
      AppendNumber(m.GetAt(r, 0), text);
      text += L'\n';
    }
  } else if (m.IsMatrix()) {
    for (int r = 0; r < m.GetRows(); ++r) {
      for (int c = 0; c < m.GetColumns(); ++c) {
        AppendNumber(m.GetAt(r, c), text);
        text += L'\t';
      }
      text += L'\n';
    }
  }
  // Never over an existing file; one that could not be written whole goes.
  const std::string native = platform::NativeFormOf(path);
  const int fd = platform::FileCalls().Open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = platform::PathRefusal(platform::EPathSide::kFile, path, errno);
    return {};
  }
  const bool written = platform::WriteAll(fd, platform::ToUtf8(text));
  // Saved at once, because Close may overwrite errno; the reason is likewise built before Unlink.
  const int writeError = errno;
  const bool closed = platform::FileCalls().Close(fd) == 0;
  if (written && closed) return path;
  why = platform::PathRefusal(platform::EPathSide::kFile, path, written ? errno : writeError);
  platform::FileCalls().Unlink(native.c_str());
  return {};
}

ZEQ_BUILTIN(BuiltinEM) {
  const CNumMatrix& x = args[0];
  if (!x.IsMatrix() || !args[2].IsVector()) return false;
  CGaussMixtureEM em(eval, x);
  const int accuracy = TruncatedOption(args[9].GetAt(0, 0));
  // Truncated to a whole number so that Run's counter can equal it; 0.5 becomes 0 and thus no
  // limit.
  const double limit = std::trunc(args[7].GetAt(0, 0));
  if (!em.Init(args[2], args[6].GetAt(0, 0), limit, args[8].GetAt(0, 0), accuracy) || !em.Run()) return false;
  em.Report(result);
  em.HandBackModel(args);
  return true;
}

ZEQ_BUILTIN(BuiltinDensity) {
  const CNumMatrix &x = args[0], &means = args[1], &variances = args[2], &weights = args[3];
  if (!x.IsMatrix() || !means.IsMatrix() || !variances.IsMatrix() || !weights.IsVector()) return false;
  if (means.GetColumns() != x.GetColumns() || variances.GetColumns() != x.GetColumns()) return false;
  if (variances.GetRows() != means.GetRows() || weights.GetRows() != means.GetRows()) return false;
  // Only 1 asks for the mean, whereas any nonzero whole part asks for the values per frame, which
  // takes precedence over the mean.
  const bool mean = TruncatedOption(args[5].GetAt(0, 0)) == 1;
  const bool perFrame = TruncatedOption(args[6].GetAt(0, 0)) != 0;

  CGaussMixtureDensity density;
  std::vector<double> frames;
  if (!density.Init(eval, means, variances, weights) || !density.FrameLikelihoods(x, frames)) return false;
  if (argCount == 9 && args[7].IsScalar() && args[8].IsScalar()) {
    const double lower = ScalarValue(args[7]), upper = ScalarValue(args[8]);
    if (lower >= 0.0 && lower < upper && upper <= 1.0) {
      std::vector<double> sorted = frames;
      std::sort(sorted.begin(), sorted.end());
      const double low = Quantile(sorted, lower), high = Quantile(sorted, upper);
      std::vector<double> kept;
      for (double v : sorted) {
        // Both bounds are exclusive: for 1 to 10 with quantiles 0 and 1, the values 2 to 9 remain.
        if (low < v && v < high) kept.push_back(v);
      }
      // If nothing lies strictly between, as when all frames are equal, the full set stays.
      // Otherwise the frames are now fewer and in ascending order, no longer in order of time,
      // which also shows in the per-frame result.
      if (!kept.empty()) frames = std::move(kept);
    }
  }
  if (perFrame) {
    if (!result.Allocate(static_cast<int>(frames.size()), 1)) return false;
    std::copy(frames.begin(), frames.end(), Elements(result));
    return true;
  }
  double total = 0.0;
  for (double f : frames) total += f;
  // Divides by the number of frames left after trimming, not by the rows of x.
  if (mean) total /= static_cast<double>(frames.size());
  return result.CreateFilled(total, 1, 1);
}
