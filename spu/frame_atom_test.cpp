/*
 * Checks the framing done by FrameAtom through a small atom that puts out the spectrum of each
 * frame. Setup hands the parameters to SetFrame, Compute passes the input vector to ComputeFrame,
 * and that calls back into Transform with the windowed frame. The tests feed vectors of ones, so
 * the first output element, the sum of the windowed frame, can be worked out by hand.
 */
#include "spu/frame_atom.h"

#include <gtest/gtest.h>

#include <vector>

#include "spu/atom_test_harness.h"
#include "dsp/kit/window_functions.h"
#include "spu/atom_values.h"

namespace {

// The spectrum of each frame in the CCS layout: N-point frames moved on by
// HOP, windowed by WND, transformed with an FFT of length NFFT.
class FrameTestAtom : public AtomOf<FrameTestAtom, FrameAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {{L"X", EInputKind::kVector},
                                           {L"N", EInputKind::kInteger, 4.0, 1.0},
                                           {L"HOP", EInputKind::kInteger, 2.0, 1.0},
                                           {L"NFFT", EInputKind::kInteger, 4.0, 0.0},
                                           {L"WND", EInputKind::kText, 0.0}};
  static constexpr const wchar_t* kOutputs[] = {L"Y"};
  static constexpr SAtomDescription kDescription{L"FRAMETEST", kInputs, kOutputs};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kWindow = InputOf(kInputs, L"WND");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const CShellData* pWindow = Value(kWindow);
    const std::wstring window = IsGiven(kWindow) ? *pWindow->GetString() : L"Rectangle";
    const int32_t nFft = Integer(InputOf(kInputs, L"NFFT"));
    m_padded.assign(static_cast<size_t>(nFft), 0.0);
    // A real FFT of length NFFT gives NFFT / 2 + 1 complex bins of two values each, hence nFft + 2
    // outputs: 6 for a length of 4.
    return SetFrame(kY, Integer(InputOf(kInputs, L"N")), Integer(InputOf(kInputs, L"HOP")), window, nFft, nFft + 2);
  }
  bool Compute() override { return ComputeFrame(In(kX)); }
  bool Transform(std::span<const double> frame, std::span<double> out) override {
    // The copy fills only the first N elements; with N 4 and NFFT 8 the last four are the zero
    // padding assigned in Setup.
    std::copy(frame.begin(), frame.end(), m_padded.begin());
    return Fft().Forward(m_padded, out) == 0;
  }

 private:
  std::vector<double> m_padded;
};

TEST(FrameAtom, SlidesTheFrameByTheHopAndTransformsEachWithoutAllocating) {
  CAtomHarness h(FrameTestAtom().Clone());
  h.Feed(L"X").SetVector(2, 1.0);
  ASSERT_TRUE(h.Prepare());
  EXPECT_EQ(h.Output(L"Y").GetRows(), 6);
  ASSERT_TRUE(h.RunSteady(1));
  EXPECT_EQ(ElementsOf(h.Output(L"Y"))[0], 2.0);  // 0 0 1 1
  ASSERT_TRUE(h.RunSteady(3));
  EXPECT_EQ(ElementsOf(h.Output(L"Y"))[0], 4.0);  // 1 1 1 1
  // The frame is constant by now, so bins other than 0 vanish; element 2 is the real part of bin
  // 1.
  EXPECT_EQ(ElementsOf(h.Output(L"Y"))[2], 0.0);
}

TEST(FrameAtom, WindowsTheFrameByName) {
  CAtomHarness h(FrameTestAtom().Clone());
  h.Feed(L"X").SetVector(4, 1.0);
  // A hop as long as the frame fills it with ones in a single cycle, so element 0 is the plain sum
  // of the window's values.
  h.SetConstant(L"HOP", 4.0);
  h.SetConstant(L"WND", std::wstring(L"hann"));
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(1), 1);
  std::vector<double> window(4);
  MakeWindowByName(L"Hanning", 0, window.data(), 4, 0.0);
  EXPECT_NEAR(ElementsOf(h.Output(L"Y"))[0], window[0] + window[1] + window[2] + window[3], 1e-12);
}

TEST(FrameAtom, RefusesFramesItCannotMake) {
  struct SCase {
    double m_nFft;
    const wchar_t* m_pszWindow;
    double m_nHop;
    const wchar_t* m_pszError;
  };
  // N stays at its default of 4: 3 is no power of two, 2 is one but shorter than the frame, and a
  // hop of 5 exceeds the frame.
  const SCase cases[] = {
      {3.0, L"Rectangle", 2.0, L"atom FRAMETEST, FFT length is no power of two at least the frame length"},
      {2.0, L"Rectangle", 2.0, L"atom FRAMETEST, FFT length is no power of two at least the frame length"},
      {4.0, L"Triangle", 2.0, L"atom FRAMETEST, no window of that name"},
      {4.0, L"Rectangle", 5.0, L"atom FRAMETEST, frame length or hop out of range"},
  };
  for (const SCase& c : cases) {
    // A new atom for each case keeps one refusal and its text from reaching the next.
    CAtomHarness h(FrameTestAtom().Clone());
    h.Feed(L"X").SetVector(2, 1.0);
    h.SetConstant(L"NFFT", c.m_nFft);
    h.SetConstant(L"WND", std::wstring(c.m_pszWindow));
    h.SetConstant(L"HOP", c.m_nHop);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), c.m_pszError);
  }
}

}  // namespace
