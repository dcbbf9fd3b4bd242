#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "graph/data_set.h"
#include "graph/function.h"
#include "graph/function_params.h"
#include "graph/spectrogram_palette.h"

class CGraphView;
class CPlotKind;
class CSampleSource;
class SSPGraphSettings;

// The objects of a new plot: its data set, the function that draws it, the
// palette the function draws with (spectrograms) and how many of the two
// inputs given feed the set.
struct SPlotObjects {
  std::unique_ptr<CDataSet> set;
  std::unique_ptr<CFunction> function;
  std::unique_ptr<CSpecPalette> palette;
  int inputs = 0;
};

// The value ranges a new plot starts with.
struct SPlotRanges {
  double m_dXMin = -1.0, m_dXMax = 1.0, m_dYMin = -1.0, m_dYMax = 1.0;
};

// The plot parameters p0, p1, ... of a GRAPH Y command as a kind reads
// them: each reader leaves its field when the word is missing or does not
// parse. Colours go to the screen or the printer colour as the command says.
class IPlotWords {
 public:
  virtual ~IPlotWords() = default;
  virtual const std::wstring* At(size_t n) const = 0;
  virtual void Color(size_t n, platform::Color& screen, platform::Color& printer) const = 0;
  // An integer above 1 (counts and depths).
  virtual void Count(size_t n, int32_t& field) const = 0;
  virtual void PenStyle(size_t n, platform::Pen& pen) const = 0;
  // 0..4 give the widths 1..5.
  virtual void PenWidth(size_t n, platform::Pen& pen) const = 0;
  // The whole style the kind stores for a line-style word (clearing the
  // symbol); with a gap value given, also the gap value and its bit.
  virtual void LineStyle(size_t n, const CPlotKind& kind, int32_t& style, double* pGapValue) const = 0;
  // The symbol above the low three bits of the style.
  virtual void Symbol(size_t n, int32_t& style) const = 0;
  // A palette TABLE named by word n into the screen or printer table.
  virtual void Palette(size_t n, SSPSpectrogramParams& params) const = 0;
};

// A data set whose input link came or went, with what the feed knows of it.
struct SPlotFeed {
  CDataSet& set;
  CFunction* function;  // null when the graph has none of the name
  const SSPFunctionParams& params;
  const SSPGraphSettings& settings;
  CGraphView& view;
  int view0;  // the plot's view 0..7; -1 for none
  const CSampleSource& source;  // the input whose link changed
  bool& lengthPending;          // the input waits for its first delivery's length
};

// One kind of plot: its settings record, the words that name it and set
// its parameters, the objects it draws with and how they are fed. Every
// kind is one subclass, listed once in the table of kinds (plot_kind.cpp).
class CPlotKind {
 public:
  virtual ~CPlotKind() = default;

  virtual PlotType Type() const = 0;
  // The two words of GRAPH Y that choose the kind, the first the one
  // macros read back; none for a kind macros cannot choose.
  virtual std::span<const wchar_t* const> Words() const { return {}; }

  // Settings: a new record with the values a graph gives a new plot, and
  // the plot parameters of a Y command written into it.
  virtual std::unique_ptr<SSPFunctionParams> MakeParams(std::wstring name, int32_t view) const = 0;
  virtual void SetParameters(const IPlotWords&, SSPGraphSettings&, SSPFunctionParams&) const {}
  // The style value a line-style word (0..4) stores; 0 for kinds without.
  virtual int32_t LineStyleValue(int32_t) const { return 0; }
  // A GRAPH Y plot of the kind reads the input "X" first, then its own;
  // else its own alone.
  virtual bool ReadsXInput() const { return false; }

  // Drawing: the objects of a new plot, and the record applied to them
  // (either may be null or of another kind, which is left alone).
  virtual SPlotObjects MakeObjects(const std::wstring& name, const CSampleSource* pFirst,
                                   const CSampleSource* pSecond, const SPlotRanges& ranges,
                                   bool ownRange) const = 0;
  virtual void ApplyLook(const SSPGraphSettings& settings, SSPFunctionParams& record, CFunction* function,
                         CDataSet* set) const = 0;
  // The look depends on the ranges too (a palette spans the z range).
  virtual bool LookFollowsRanges() const { return false; }
  // What of the look follows a zoom (function null or of another kind: left alone).
  virtual void FollowZoom(const SSPGraphSettings&, CFunction*) const {}
  // A picture lies beneath the curves of its view.
  virtual bool IsPicture() const { return false; }
  // A view showing the kind paints straight onto the surface, without a
  // back buffer; it is laid out as a waterfall.
  virtual bool PaintsDirect() const { return false; }
  virtual bool NeedsWaterfallLayout() const { return false; }

  // Feeding: a link came or went.
  virtual void OnLinked(const SPlotFeed&) const {}
  virtual void OnUnlinked(const SPlotFeed&) const {}
  // A delivery of rows while the input waits for its length.
  virtual void OnFirstDelivery(CDataSet&, int) const {}
  // Takes the values of inputs without a synchronous link (x values, axes).
  virtual bool TakesUnlinkedValues() const { return false; }
  // A delivery that left the set waiting reads those inputs again (a new
  // length cleared the other coordinate).
  virtual bool RereadsUnlinkedValues() const { return false; }
  // An inactive plot shows each delivery at once instead of at the end.
  virtual bool ShowsWhileRecording() const { return false; }
};

// A kind over its record, function and data set classes, which its hooks
// get typed; a record, function or data set of another class is left alone.
template <class Record, class Function, class DataSet>
class TPlotKind : public CPlotKind {
 public:
  std::unique_ptr<SSPFunctionParams> MakeParams(std::wstring name, int32_t view) const override {
    return std::make_unique<Record>(std::move(name), view);
  }
  void SetParameters(const IPlotWords& words, SSPGraphSettings& settings, SSPFunctionParams& params) const override {
    if (auto* record = dynamic_cast<Record*>(&params)) Set(words, settings, *record);
  }
  void ApplyLook(const SSPGraphSettings& settings, SSPFunctionParams& record, CFunction* function,
                 CDataSet* set) const override {
    if (auto* typed = dynamic_cast<Record*>(&record))
      Apply(settings, *typed, dynamic_cast<Function*>(function), dynamic_cast<DataSet*>(set));
  }
  void FollowZoom(const SSPGraphSettings& settings, CFunction* function) const override {
    if (auto* typed = dynamic_cast<Function*>(function)) Zoomed(settings, *typed);
  }
  void OnLinked(const SPlotFeed& feed) const override {
    const auto* record = dynamic_cast<const Record*>(&feed.params);
    if (auto* set = dynamic_cast<DataSet*>(&feed.set); set && record) Linked(feed, *record, *set);
  }
  void OnUnlinked(const SPlotFeed& feed) const override {
    if (auto* set = dynamic_cast<DataSet*>(&feed.set)) Unlinked(feed, *set);
  }

 protected:
  virtual void Set(const IPlotWords&, SSPGraphSettings&, Record&) const {}
  virtual void Apply(const SSPGraphSettings& settings, Record& record, Function* function, DataSet* set) const = 0;
  virtual void Zoomed(const SSPGraphSettings&, Function&) const {}
  virtual void Linked(const SPlotFeed&, const Record&, DataSet&) const {}
  virtual void Unlinked(const SPlotFeed&, DataSet&) const {}
};

// The kinds, in the order of their words.
std::span<const CPlotKind* const> PlotKinds();
// The kind of a type; null for none.
const CPlotKind* FindPlotKind(int32_t type);
// A new record of the plot type with the values a graph gives a new plot;
// null for an unknown type.
std::unique_ptr<SSPFunctionParams> MakeFunctionParams(int32_t type, std::wstring name, int32_t view);
