/*
 * Lets code that handles plots by kind work with scatter plots: MakeObjects builds a data set and
 * the function that draws it, and Apply carries a settings record over to that function.
 */
#include "graph/plot_kinds.h"

#include "graph/scatter_function.h"
#include "graph/xy_data_set.h"

namespace {

// Pairs of x and y deliveries as a cloud of symbols; no GRAPH word makes one.
class CScatterPlotKind final : public TPlotKind<SSPScatterFunctionParams, CScatterFunction, CScatterDataSet> {
 public:
  PlotType Type() const override { return kScatterPlot; }
  SPlotObjects MakeObjects(const std::wstring& name, const CSampleSource* pFirst, const CSampleSource* pSecond,
                           const SPlotRanges& r, bool ownRange) const override {
    auto set = std::make_unique<CScatterDataSet>(name, pFirst, pSecond, 100, ownRange);
    // The function keeps this raw pointer, which stays valid when the unique_ptr is moved below;
    // the set must outlive the function.
    auto function = std::make_unique<CScatterFunction>(name, set.get(), r.m_dXMin, r.m_dXMax, r.m_dYMin, r.m_dYMax, 0,
                                                       0, 1, kPlotWhite, 0, ownRange);
    return {std::move(set), std::move(function), nullptr, 0};
  }

 protected:
  void Apply(const SSPGraphSettings&, SSPScatterFunctionParams& r, CScatterFunction* f, CScatterDataSet*) const override {
    if (!f) return;
    // The whole style word is passed on, not the symbol alone: 5 draws single pixels and squares.
    f->SetStyle(static_cast<uint32_t>(r.m_nSymbol));
    f->SetPen(r.m_lpPen);
    f->SetPrintColor(r.m_crPrint);
  }
};

}  // namespace

const CPlotKind& ScatterPlotKind() {
  static const CScatterPlotKind kind;
  return kind;
}
