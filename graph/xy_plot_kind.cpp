/*
 * Describes the XYPlot kind: it builds the data set with its curve, fills a parameter record from
 * command words in Set, and hands that record to the curve in Apply. The kind keeps no state of
 * its own, so one shared constant instance serves all callers.
 */
#include "graph/plot_kinds.h"

#include "graph/xy_data_set.h"
#include "graph/xy_function.h"

namespace {

// Curves of y over x values, each from its own input.
class CXYPlotKind final : public TPlotKind<SSPXYFunctionParams, CXYFunction, CXYDataSet> {
 public:
  PlotType Type() const override { return kXYPlot; }
  std::span<const wchar_t* const> Words() const override { return kWords; }
  // Translates the position of a style word into line mode bits: word 4 becomes 3, no line, and
  // words 0 and 3 both become the plain line. nWord must lie in 0 to 4.
  int32_t LineStyleValue(int32_t nWord) const override {
    static constexpr int32_t kStyles[] = {0, 1, 2, 0, 3};
    return kStyles[nWord];
  }
  SPlotObjects MakeObjects(const std::wstring& name, const CSampleSource* pFirst, const CSampleSource* pSecond,
                           const SPlotRanges& r, bool ownRange) const override {
    // The set starts with one point. The function keeps the plain pointer, which stays valid when
    // the set is moved into the result, since the move passes on ownership and not the object.
    auto set = std::make_unique<CXYDataSet>(name, pFirst, pSecond, 1, ownRange);
    auto function = std::make_unique<CXYFunction>(name, set.get(), r.m_dXMin, r.m_dXMax, r.m_dYMin, r.m_dYMax, 0, 0, 1,
                                                  kPlotWhite, 0, ownRange);
    return {std::move(set), std::move(function), nullptr, 2};
  }
  bool ReadsXInput() const override { return true; }
  bool TakesUnlinkedValues() const override { return true; }
  bool RereadsUnlinkedValues() const override { return true; }

 protected:
  void Set(const IPlotWords& p, SSPGraphSettings&, SSPXYFunctionParams& r) const override {
    p.Color(0, r.m_lpPen.color, r.m_crPrint);
    // Line style and symbol go into the same style word, and a gap value is stored beside it.
    p.LineStyle(1, *this, r.m_nStyle, &r.m_dGapValue);
    p.PenStyle(2, r.m_lpPen);
    p.PenWidth(3, r.m_lpPen);
    p.Symbol(4, r.m_nStyle);
  }
  void Apply(const SSPGraphSettings&, SSPXYFunctionParams& r, CXYFunction* f, CXYDataSet*) const override {
    if (!f) return;
    f->SetGapValue(r.m_dGapValue);
    f->SetStyle(static_cast<uint32_t>(r.m_nStyle));
    f->SetPen(r.m_lpPen);
    f->SetPrintColor(r.m_crPrint);
  }

 private:
  static constexpr const wchar_t* kWords[] = {L"XYPlot", L"Function"};
};

}  // namespace

const CPlotKind& XYPlotKind() {
  static const CXYPlotKind kind;
  return kind;
}
