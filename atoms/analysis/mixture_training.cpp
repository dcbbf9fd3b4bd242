/*
 * Trains a Gaussian mixture in place: a hard assignment of frames becomes a first model and 0/1
 * posteriors, after which two steps take turns. MaximisationStep turns the posteriors in m_P into
 * a new model, and PosteriorStep overwrites m_P from that model, so Start must have succeeded
 * before either runs. The frames are held by pointer and not copied, so the caller's matrix must
 * outlive the training and keep its storage.
 */
#include "atoms/analysis/mixture_training.h"

#include <algorithm>
#include <cmath>

#include "dsp/statistics/covariance_regularisation.h"

bool CMixtureTraining::Start(const CTableMatrix& frames, const double* members, double minVar, bool diagonal) {
  m_pFrames = &frames;
  m_dMinVar = minVar;
  m_bDiagonal = diagonal;
  const int n = frames.Rows(), d = frames.Columns();
  if (n == 0 || d == 0) return false;
  double largest = 0.0;
  m_members.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double member = std::trunc(members[i]);
    // Written as a negation so that a NaN member fails too. The upper bound keeps the component
    // count at n or less; -0.5 truncates to zero and passes as component 0.
    if (!(member >= 0.0 && member < n)) return false;
    largest = std::max(largest, member);
    m_members[static_cast<size_t>(i)] = member;
  }
  const int k = 1 + static_cast<int>(largest);
  m_model.Resize(k, d);
  m_squares.Resize(n, d);
  m_columns.resize(static_cast<size_t>(d));
  m_squareColumns.resize(static_cast<size_t>(d));
  for (int c = 0; c < d; ++c) {
    // These pointers stay valid only while neither matrix is resized, so m_squares gets its size
    // before the loop.
    m_columns[static_cast<size_t>(c)] = frames.Column(c);
    m_squareColumns[static_cast<size_t>(c)] = m_squares.Column(c);
    for (int i = 0; i < n; ++i) m_squares.At(i, c) = frames.At(i, c) * frames.At(i, c);
  }
  // Counts, means and the centred second moments each in one pass over the
  // frames, every sum still taken in the order of the frames.
  m_counts.assign(static_cast<size_t>(k), 0.0);
  m_moments.assign(static_cast<size_t>(k) * d * d, 0.0);
  for (int i = 0; i < n; ++i) {
    const auto m = static_cast<size_t>(m_members[static_cast<size_t>(i)]);
    m_counts[m] += 1.0;
    double* mean = m_model.m_means.data() + m * d;
    for (int c = 0; c < d; ++c) mean[c] += frames.At(i, c);
  }
  for (int m = 0; m < k; ++m) {
    const double count = m_counts[static_cast<size_t>(m)];
    // A gap in the labels ends here, before the division: members 0 and 2 alone give k = 3 with
    // component 1 empty.
    if (count == 0.0) return false;
    m_model.m_weights[static_cast<size_t>(m)] = count / n;
    double* mean = m_model.m_means.data() + static_cast<size_t>(m) * d;
    for (int c = 0; c < d; ++c) mean[c] *= 1.0 / count;
  }
  m_centred.resize(static_cast<size_t>(d));
  for (int i = 0; i < n; ++i) {
    const auto m = static_cast<size_t>(m_members[static_cast<size_t>(i)]);
    const double* mean = m_model.m_means.data() + m * d;
    for (int c = 0; c < d; ++c) m_centred[static_cast<size_t>(c)] = frames.At(i, c) - mean[c];
    double* moments = m_moments.data() + m * d * d;
    // Only elements with b >= a are summed; the loop that scales them mirrors each one.
    for (int a = 0; a < d; ++a)
      for (int b = a; b < d; ++b)
        moments[static_cast<size_t>(a) * d + b] += m_centred[static_cast<size_t>(b)] * m_centred[static_cast<size_t>(a)];
  }
  for (int m = 0; m < k; ++m) {
    const double count = m_counts[static_cast<size_t>(m)];
    const double* moments = m_moments.data() + static_cast<size_t>(m) * d * d;
    double* sigma = m_model.m_covariances.data() + static_cast<size_t>(m) * d * d;
    for (int a = 0; a < d; ++a)
      for (int b = a; b < d; ++b) {
        double v = moments[static_cast<size_t>(a) * d + b] * (1.0 / (count - 1.0));
        // A component of one frame gives 0 * (1 / 0), a NaN, which the negated test replaces by
        // minVar. Frames 0 and 1 give 0.5 / 1 = 0.5.
        if (a == b && !(v > minVar)) v = minVar;
        if (a != b && diagonal) v = 0.0;
        sigma[static_cast<size_t>(b) * d + a] = sigma[static_cast<size_t>(a) * d + b] = v;
      }
    if (!RegulariseCovariance(sigma, d, true)) return false;
  }
  m_P.Resize(n, k);
  // A member of 1.5 counted towards component 1 in the estimates above but sets no posterior here.
  for (int i = 0; i < n; ++i)
    if (members[i] == std::trunc(members[i])) m_P.At(i, static_cast<int>(members[i])) = 1.0;
  return true;
}

bool CMixtureTraining::MaximisationStep() {
  const int n = m_pFrames->Rows(), d = m_model.m_nDimensions, k = m_model.m_nComponents;
  m_fit.m_nComponents = k;
  m_fit.m_nDimensions = d;
  m_fit.m_means.resize(m_model.m_means.size());
  m_fit.m_variances.resize(m_model.m_means.size());
  m_fit.m_weights.resize(m_model.m_weights.size());
  // The posteriors pass as one block from the first column, component after component.
  const bool bShares = MixtureMaximisation(m_columns.data(), m_squareColumns.data(), n, m_fit, m_dMinVar, m_P.Column(0));
  m_model.m_weights = m_fit.m_weights;
  m_model.m_means = m_fit.m_means;
  // Weights and means are already replaced at this point, so a failed step leaves them beside the
  // old covariances.
  if (!bShares) return false;
  for (int m = 0; m < k; ++m) {
    double* sigma = m_model.m_covariances.data() + static_cast<size_t>(m) * d * d;
    // The diagonal case takes its variances from the fit; the full one goes over the frames again
    // around the new means, which therefore have to be in the model first.
    if (m_bDiagonal) {
      std::fill(sigma, sigma + static_cast<size_t>(d) * d, 0.0);
      for (int c = 0; c < d; ++c) sigma[static_cast<size_t>(c) * d + c] = m_fit.m_variances[static_cast<size_t>(m) * d + c];
    } else if (!MixtureFullCovariance(m_columns.data(), n, d, m_P.Column(m),
                                      m_model.m_means.data() + static_cast<size_t>(m) * d, m_dMinVar, sigma)) {
      return false;
    }
  }
  return true;
}

bool CMixtureTraining::PosteriorStep(double& logLikelihood) {
  return MixturePosteriors(*m_pFrames, m_model, m_bDiagonal, EPosteriorRows::kFailOnEmpty, m_P, m_work, logLikelihood);
}
