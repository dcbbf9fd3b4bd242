#pragma once

#include <span>
#include <vector>

// The halving low-pass of the frame queue's downsampled versions: nSteps
// stages, stage v turning version v into version v + 1. Each stage is a
// 51-tap FIR (half length h = 25, tapered by 0.08 + 0.92 cos(pi k / h))
// that keeps every second output: output j of a stage is the filter over its
// inputs 2j .. 2j + 2h, standing for input h + 2j, so the first output comes
// after 2h + 1 inputs. A stage keeps the inputs its next output still needs,
// so the outputs do not depend on how the input is cut into blocks.
class COctaveDecimator {
 public:
  // Designs the low-pass for the upper edge f2 (a fraction of half the
  // sampling rate) and sets up nSteps stages. False with error 17 (edges)
  // unless 0.1 <= f1 < f2 <= 0.5; f1 only enters that test.
  bool Init(int* pError, int nSteps, double f2, double f1);
  // Feeds n inputs to stage v and writes its new outputs to out (room for
  // n / 2 + 1); returns their count. A null input stands for n zeros.
  int Process(int v, const double* in, int n, double* out);
  // Starts every stage afresh; with bFree also releases the design.
  void Reset(bool bFree);
  void ResetPhases() { Reset(false); }
  int GetHalfLength() const { return m_nHalf; }
  // The coefficients of offsets 0 .. h (offset -k has that of +k).
  std::span<const double> Coefficients() const { return m_coefficients; }

 private:
  int m_nHalf = 0;
  int m_nSteps = 0;
  std::vector<double> m_coefficients;  // h + 1
  std::vector<double> m_pending;       // per stage: the inputs from its next output's first on (< 2h + 1)
  std::vector<int> m_pendingCount;
  std::vector<double> m_join;          // the pending inputs and the first 2h + 1 new ones
};

// The decimator's half length (25) for valid edges, else -1 with error 17:
// the test of COctaveDecimator::Init without setting anything up.
int CheckDecimatorEdges(int* pError, double f2, double f1);
