/*
 * Defines the two plot kinds that show spectra: the spectrogram, a coloured picture, and the
 * waterfall, a set of lines with depth. Each kind makes its data set and function, reads its words
 * into the settings record, applies that record to the objects and reacts when the spectra input
 * is linked. Both share one way of starting a new picture, which sets the frame counts on the data
 * set and shows the function. The spectrogram also owns a palette, so it has to follow the z range
 * on zooming and to change its scroll mode when the link ends.
 */
#include "graph/plot_kinds.h"

#include <span>

#include "graph/3d_spectrogram.h"
#include "graph/graph_settings.h"
#include "graph/graph_view.h"
#include "graph/grid.h"
#include "graph/spectrogram.h"
#include "graph/spectrogram_palette.h"
#include "graph/spectrum_data_set.h"
#include "shell/values/number_parser.h"

namespace {

// A link to the spectra input starts a new picture that scrolls round as
// frames arrive: count frames shown, history frames kept.
void StartSpectraPicture(const SPlotFeed& feed, CSpecDataSet& set, int32_t count, int history) {
  // Each cast may give null, since the feed can carry no function or one of another type; the
  // steps for it are then skipped and the data set is still prepared.
  auto* function = dynamic_cast<CSpecFunction*>(feed.function);
  if (function) function->ResetImage();
  if (auto* spectrogram = dynamic_cast<CSpectrogram*>(function)) spectrogram->SetScrollMode(CSpectrogram::kCircular);
  // Without a view the old image is still dropped, but the frame counts stay as they are and
  // nothing is shown.
  if (feed.view0 < 0) return;
  set.SetDisplayFrames(count);
  set.SetHistoryLength(history);
  if (function) function->SetVisible(true);
  feed.view.PlotArea(feed.view0).SafeInvalidate(true);
}

// Spectra over the frames of a recording as a coloured picture; the z
// range spans the palette.
class CSpectrogramPlotKind final : public TPlotKind<SSPSpectrogramParams, CSpectrogram, CSpecDataSet> {
 public:
  PlotType Type() const override { return kSpectrogramPlot; }
  std::span<const wchar_t* const> Words() const override { return kWords; }
  SPlotObjects MakeObjects(const std::wstring& name, const CSampleSource* pFirst, const CSampleSource* pSecond,
                           const SPlotRanges&, bool ownRange) const override {
    // The function keeps plain pointers to the set and the palette, so these are made first and
    // travel in the same result, which owns all three. Moving the unique_ptrs does not move the
    // objects, so the pointers stay good.
    auto set = std::make_unique<CSpecDataSet>(name, pFirst, pSecond, 100, 100, 512, ownRange);
    auto palette = std::make_unique<CSpecPalette>();
    auto function = std::make_unique<CSpectrogram>(name, set.get(), 0, palette.get(), 0, ownRange);
    return {std::move(set), std::move(function), std::move(palette), 2};
  }
  bool ReadsXInput() const override { return true; }
  bool LookFollowsRanges() const override { return true; }
  bool IsPicture() const override { return true; }
  bool PaintsDirect() const override { return true; }
  bool TakesUnlinkedValues() const override { return true; }
  bool ShowsWhileRecording() const override { return true; }

 protected:
  void Set(const IPlotWords& p, SSPGraphSettings& s, SSPSpectrogramParams& r) const override {
    p.Count(0, r.m_nCount);
    double dMin = 0.0, dMax = 0.0;
    // The z range is taken whole or not at all: both words must parse and rise, so 10 followed by
    // 5 leaves the axis as it was.
    if (p.At(2) && ParseNumber(*p.At(1), dMin) && ParseNumber(*p.At(2), dMax) && dMin < dMax) {
      s.m_axes[kAxisZ].range.dMin = dMin;
      s.m_axes[kAxisZ].range.dMax = dMax;
      // The visible range is set along with the full one because the palette takes its limits from
      // the visible range.
      s.SetVisibleRange(kAxisZ, {dMin, dMax});
    }
    p.Palette(3, r);
    s.m_bZUsed = true;
  }
  void Apply(const SSPGraphSettings& s, SSPSpectrogramParams& r, CSpectrogram* f, CSpecDataSet* set) const override {
    if (f) {
      if (CSpecPalette* palette = f->GetPalette()) {
        // Only the leading entries that the record counts as used are passed on, for the screen
        // and for print.
        palette->SetColors(std::span(r.m_crColors).first(static_cast<size_t>(r.ColorCount())),
                           std::span(r.m_crPrintColors).first(static_cast<size_t>(r.PrintColorCount())));
        const SViewRange z = s.GetVisibleRange(kAxisZ);
        palette->SetRange(z.low, z.high);
        // Setting the same palette again is no waste: it drops the image, whose pixels are indices
        // made with the old limits, and so forces a redraw with the new ones.
        f->SetPalette(palette);
      }
      f->SetSettingsWord(r.m_nOption);
    }
    ActivatePlot(set, r);
    if (set) set->SetShellItem(r.m_pItem.Get(), r.m_bItemChanged);
    // The mark is handed over once. Left set, it would report a new item again at the next
    // re-apply, for example after a mere range change.
    r.m_bItemChanged = false;
  }
  // The palette spans the visible z range: a new one draws the picture again.
  void Zoomed(const SSPGraphSettings& s, CSpectrogram& f) const override {
    CSpecPalette* palette = f.GetPalette();
    const SViewRange z = s.GetVisibleRange(kAxisZ);
    // Returning early for unchanged limits matters, as SetPalette discards the image and has all
    // shown lines drawn again.
    if (!palette || (palette->GetLow() == z.low && palette->GetHigh() == z.high)) return;
    palette->SetRange(z.low, z.high);
    f.SetPalette(palette);
  }
  // The picture is one column per pixel of the view, without grid lines.
  void Linked(const SPlotFeed& feed, const SSPSpectrogramParams& r, CSpecDataSet& set) const override {
    // The reset comes before the test of the source, so a link clears the set even when another
    // source feeds it.
    set.Reset();
    if (!set.IsFedBy(&feed.source)) return;
    if (feed.view0 >= 0) {
      feed.view.Grid(feed.view0, true).SetVisible(false);
      feed.view.Grid(feed.view0, false).SetVisible(false);
    }
    // The width becomes the history length, one kept frame per pixel column. Without a view it is
    // 0, but StartSpectraPicture returns before using it.
    const int width = feed.view0 >= 0 ? feed.view.PlotArea(feed.view0).GetRect().Width() : 0;
    StartSpectraPicture(feed, set, r.m_nCount, width);
  }
  // The finished picture stands still, under the grid lines the settings show.
  void Unlinked(const SPlotFeed& feed, CSpecDataSet& set) const override {
    if (!set.IsFedBy(&feed.source)) return;
    // Going back to linear mode unrolls the circular image, so the oldest column ends up at the
    // left.
    if (auto* spectrogram = dynamic_cast<CSpectrogram*>(feed.function))
      spectrogram->SetScrollMode(CSpectrogram::kLinear);
    if (feed.view0 < 0) return;
    const int32_t mask = feed.settings.m_appearance.m_grid.nMask;
    // Bit 1 of the mask controls the grid fetched with false and bit 2 the one fetched with true;
    // a mask of 1 brings back just the first.
    feed.view.Grid(feed.view0, false).SetVisible((mask & 1) != 0);
    feed.view.Grid(feed.view0, true).SetVisible((mask & 2) != 0);
  }

 private:
  static constexpr const wchar_t* kWords[] = {L"Spectrogram", L"ColorSpectrogram"};
};

// Spectra drawn one behind the other.
class CWaterfallPlotKind final : public TPlotKind<SSPWaterfallParams, C3DSpectrogram, CSpecDataSet> {
 public:
  PlotType Type() const override { return kWaterfallPlot; }
  std::span<const wchar_t* const> Words() const override { return kWords; }
  SPlotObjects MakeObjects(const std::wstring& name, const CSampleSource* pFirst, const CSampleSource* pSecond,
                           const SPlotRanges&, bool ownRange) const override {
    auto set = std::make_unique<CSpecDataSet>(name, pFirst, pSecond, 100, 50, 512, ownRange);
    const platform::Pen line{platform::PS_SOLID, 1, 0};
    auto function = std::make_unique<C3DSpectrogram>(name, set.get(), 0.5, C3DSpectrogram::kDefaultHeightFraction,
                                                     line, C3DSpectrogram::Colors{}, ownRange);
    return {std::move(set), std::move(function), nullptr, 2};
  }
  bool ReadsXInput() const override { return true; }
  bool IsPicture() const override { return true; }
  bool NeedsWaterfallLayout() const override { return true; }
  bool TakesUnlinkedValues() const override { return true; }

 protected:
  void Set(const IPlotWords& p, SSPGraphSettings& s, SSPWaterfallParams& r) const override {
    p.Count(0, r.m_nCount);
    p.Count(1, r.m_nDepth);
    p.Color(2, r.m_lpPen.color, r.m_crPenPrint);
    p.Color(3, r.m_crSecond, r.m_crSecondPrint);
    p.PenStyle(4, r.m_lpPen);
    p.PenWidth(5, r.m_lpPen);
    s.m_bZUsed = true;
  }
  void Apply(const SSPGraphSettings& s, SSPWaterfallParams& r, C3DSpectrogram* f, CSpecDataSet* set) const override {
    if (f) {
      C3DSpectrogram::Colors colors;
      colors.line = r.m_lpPen.color;
      colors.printLine = r.m_crPenPrint;
      colors.fill = r.m_crSecond;
      colors.printFill = r.m_crSecondPrint;
      // The background comes from the graph's view and not from the record, so a changed view
      // colour reaches this function only when the look is applied again.
      colors.background = s.m_appearance.m_viewBack.screen;
      colors.printBackground = s.m_appearance.m_viewBack.print;
      f->SetColors(colors);
      f->SetPen(r.m_lpPen);
      f->SetDepth(s.m_dDepthX, s.m_dDepthY);
    }
    ActivatePlot(set, r);
  }
  void Linked(const SPlotFeed& feed, const SSPWaterfallParams& r, CSpecDataSet& set) const override {
    // The history kept is the depth the user gave as the second word, where the spectrogram keeps
    // one frame per pixel.
    if (set.IsFedBy(&feed.source)) StartSpectraPicture(feed, set, r.m_nCount, r.m_nDepth);
  }

 private:
  static constexpr const wchar_t* kWords[] = {L"Waterfall", L"3DSpectrogram"};
};

}  // namespace

const CPlotKind& SpectrogramPlotKind() {
  // One shared instance, built on the first call and kept until the program ends, so callers may
  // hold the reference.
  static const CSpectrogramPlotKind kind;
  return kind;
}

const CPlotKind& WaterfallPlotKind() {
  static const CWaterfallPlotKind kind;
  return kind;
}
