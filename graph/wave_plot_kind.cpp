/*
 * Ties the waveform plot together: the words that select it, the data set and drawing function it
 * consists of, and the way its parameters reach them. MakeObjects builds the pair, Set changes
 * only the parameter record, and Apply carries that record to the objects. The set's length comes
 * from the parameters in Linked, while its input length waits for the first delivery.
 */
#include "graph/plot_kinds.h"

#include <algorithm>

#include "graph/wave_data_set.h"
#include "graph/wave_function.h"
#include "shell/items/argument_parsers.h"

namespace {

// A waveform: the samples of one input, drawn as lines or as a band of
// block extremes.
class CWavePlotKind final : public TPlotKind<SSPWaveFunctionParams, CWaveFunction, CWaveDataSet> {
 public:
  PlotType Type() const override { return kWavePlot; }
  std::span<const wchar_t* const> Words() const override { return kWords; }
  int32_t LineStyleValue(int32_t nWord) const override {
    static constexpr int32_t kDrawModes[] = {0, 0, 1, 0, 0};
    // Index 2 selects mode 1, the band; 0, 1, 3 and 4 give lines. nWord must lie in 0 to 4.
    return kDrawModes[nWord];
  }
  SPlotObjects MakeObjects(const std::wstring& name, const CSampleSource* pFirst, const CSampleSource*,
                           const SPlotRanges& r, bool ownRange) const override {
    auto set = std::make_unique<CWaveDataSet>(name, pFirst, 1024, 100, false, ownRange);
    // The function keeps a plain pointer to the set. It survives the move below, which hands over
    // ownership but leaves the set at its address.
    auto function = std::make_unique<CWaveFunction>(name, set.get(), r.m_dYMin, r.m_dYMax, kPlotWhite, 0, 0, true);
    return {std::move(set), std::move(function), nullptr, 1};
  }
  void OnFirstDelivery(CDataSet& set, int rows) const override {
    // Clamped before the cast, as a negative count would turn into a huge unsigned length.
    if (auto* wave = dynamic_cast<CWaveDataSet*>(&set)) wave->SetInputLength(static_cast<uint32_t>(std::max(0, rows)));
  }

 protected:
  void Set(const IPlotWords& p, SSPGraphSettings&, SSPWaveFunctionParams& r) const override {
    p.Count(0, r.m_nCount);
    p.Color(1, r.m_crColor, r.m_crPrint);
    p.LineStyle(2, *this, r.m_nDrawMode, nullptr);
    if (const std::wstring* pWrap = p.At(3)) {
      // A negative index leaves the wrap setting as it was, as does a missing word.
      const int32_t nWrap = FindOnOffIndex(*pWrap);
      if (nWrap >= 0) r.m_bWrap = nWrap != 0;
    }
  }
  void Apply(const SSPGraphSettings&, SSPWaveFunctionParams& r, CWaveFunction* f, CWaveDataSet* set) const override {
    if (set) set->SetWrap(r.m_bWrap);
    if (f) {
      f->SetScreenColor(r.m_crColor);
      f->SetPrintColor(r.m_crPrint);
      f->SetDrawMode(r.m_nDrawMode);
    }
    ActivatePlot(set, r);
  }
  // The producer may not have written yet; waiting for its value here would
  // hold the graph's thread: the first delivery gives the length.
  void Linked(const SPlotFeed& feed, const SSPWaveFunctionParams& r, CWaveDataSet& set) const override {
    set.SetLength(static_cast<uint32_t>(std::max(0, r.m_nCount)));
    feed.lengthPending = true;
  }

 private:
  static constexpr const wchar_t* kWords[] = {L"Waveform", L"Signal"};
};

}  // namespace

const CPlotKind& WavePlotKind() {
  static const CWavePlotKind kind;
  return kind;
}
