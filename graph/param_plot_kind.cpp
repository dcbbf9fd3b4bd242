/*
 * Describes the parameter plot to the code that handles plot kinds. MakeObjects builds a data set
 * and the function that draws it, Set reads the plot's words into its parameters, and Apply and
 * Linked carry those parameters to the two objects. One shared instance, handed out by
 * ParamPlotKind, serves all callers.
 */
#include "graph/plot_kinds.h"

#include <algorithm>

#include "graph/param_data_set.h"
#include "graph/param_function.h"

namespace {

// A parameter track: values over the frames of one input.
class CParamPlotKind final : public TPlotKind<SSPParamFunctionParams, CParamFunction, CParamDataSet> {
 public:
  PlotType Type() const override { return kParamPlot; }
  std::span<const wchar_t* const> Words() const override { return kWords; }
  int32_t LineStyleValue(int32_t nWord) const override {
    static constexpr int32_t kStyles[] = {0, 3, 2, 1, 1};
    // The word must be 0 to 4, as it indexes the table unchecked. The results are CParamFunction
    // kinds: line, points, filled, then steps for both 3 and 4.
    return kStyles[nWord];
  }
  SPlotObjects MakeObjects(const std::wstring& name, const CSampleSource* pFirst, const CSampleSource*,
                           const SPlotRanges& r, bool ownRange) const override {
    // The length of 100 is a starting value that Linked replaces with the count from the
    // parameters.
    auto set = std::make_unique<CParamDataSet>(name, const_cast<CSampleSource*>(pFirst), 100, ownRange);
    const platform::Pen pen{platform::PS_SOLID, 1, kPlotWhite};
    // The function keeps the raw pointer. Moving the unique_ptr below does not move the set, so it
    // stays valid.
    auto function = std::make_unique<CParamFunction>(name, set.get(), r.m_dYMin, r.m_dYMax, 0, pen, 0, ownRange);
    return {std::move(set), std::move(function), nullptr, 1};
  }

 protected:
  void Set(const IPlotWords& p, SSPGraphSettings&, SSPParamFunctionParams& r) const override {
    p.Count(0, r.m_nCount);
    p.Color(1, r.m_lpPen.color, r.m_crPrint);
    // Line style and symbol share r.m_nStyle, which Apply passes on whole as the function's flags.
    p.LineStyle(2, *this, r.m_nStyle, &r.m_dGapValue);
    p.PenStyle(3, r.m_lpPen);
    p.PenWidth(4, r.m_lpPen);
    p.Symbol(5, r.m_nStyle);
  }
  void Apply(const SSPGraphSettings&, SSPParamFunctionParams& r, CParamFunction* f, CParamDataSet* set) const override {
    if (f) {
      f->SetGapValue(r.m_dGapValue);
      f->SetFlags(static_cast<unsigned>(r.m_nStyle));
      f->SetPen(r.m_lpPen);
      f->SetPrintColor(r.m_crPrint);
    }
    ActivatePlot(set, r);
  }
  void Linked(const SPlotFeed&, const SSPParamFunctionParams& r, CParamDataSet& set) const override {
    // A negative count becomes 0, not a huge unsigned length. An unchanged count keeps the values
    // already in the track.
    set.SetLength(static_cast<unsigned>(std::max(0, r.m_nCount)));
  }

 private:
  static constexpr const wchar_t* kWords[] = {L"Parameter", L"Parameter"};
};

}  // namespace

const CPlotKind& ParamPlotKind() {
  static const CParamPlotKind kind;
  return kind;
}
