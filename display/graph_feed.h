#pragma once

#include <functional>
#include <string>

#include "graph/plot_kind.h"

class CGraphData;
class CGraphInputPort;
class CGraphSettingsApplier;
class CGraphView;
struct SInputNews;

// What a graph's inputs deliver, in the graph's thread: a link that comes
// or goes sets the modes and lengths of the data sets it feeds, handed-over
// values and values written without a link reach those data sets, and the
// views that show them repaint.
class CGraphFeed {
 public:
  struct SHooks {
    // A link went: the data set holds all it will get.
    std::function<void(const std::wstring& name)> dataSetLoaded;
    // A recording goes on (the user waits until its link goes) or ended.
    std::function<void(bool waiting)> showWaiting;
  };
  CGraphFeed(CGraphData& data, CGraphView& view, const CGraphSettingsApplier& settings, SHooks hooks)
      : m_data(data), m_view(view), m_settings(settings), m_hooks(std::move(hooks)) {}

  // An input's news.
  void OnNews(const SInputNews& news);
  // Feeds what the sources of the set's inputs without a synchronous link
  // (a VALUE item, an axis set once) show now into the set, except for
  // pExcept: a plot made on inputs that already hold values, or whose new
  // length waits for its other coordinate. True when the set completed a
  // delivery.
  bool ReadUnlinkedInputsOf(const CDataSet& set, const CGraphInputPort* pExcept);

 private:
  void OnLinkAttached(CGraphInputPort& input);
  void OnLinkDetached(CGraphInputPort& input);
  void OnHandedOver(CGraphInputPort& input);
  // What the set's kind gets when input's link changes.
  SPlotFeed Feed(CDataSet& set, const SSPFunctionParams& params, CGraphInputPort& input) const;
  // The same for one input into the data sets it feeds, or into pOnly alone.
  bool ReadUnlinkedInput(CGraphInputPort& input, const CDataSet* pOnly);
  // Calls f(set, params) for each data set the input feeds, in order, with
  // its plot's record; a set without one is left out.
  template <typename F>
  void ForPlotsFedBy(CGraphInputPort& input, F&& f);

  CGraphData& m_data;
  CGraphView& m_view;
  const CGraphSettingsApplier& m_settings;
  SHooks m_hooks;
};
