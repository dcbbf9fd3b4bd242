#pragma once

#include <array>
#include <memory>
#include <span>

#include "graph/graph_layout.h"
#include "graph/settings_targets.h"

class CGOCursorWnd;
class CGraphData;
class CGraphOwnerLink;
class CGraphSettingsApplier;
class CGraphView;
class CGraphViewFocus;

// What a graph's settings reach: the view's titles, labels, scales, grids
// and marks, its windows' backgrounds, the plots and data sets, and the
// layout, which follows the current record (views, titles, sides, fonts).
class CGraphSettingsTarget : public IGraphSettingsTarget {
 public:
  struct SParts {
    CGraphView& view;
    CGraphData& data;
    const std::array<std::unique_ptr<CGOCursorWnd>, kGraphViews>& plots;
    const CGraphSettingsApplier& settings;
    const CGraphViewFocus& focus;
    const CGraphOwnerLink& owner;  // the display that holds the graph, if any
    platform::Color activationColor;
  };
  explicit CGraphSettingsTarget(SParts parts) : m_parts(std::move(parts)) {}

  CText* GetTitle() override;
  CText* GetAxisTitle(AxisIndex axis) override;
  CLabel* GetXLabels(bool top) override;
  SViewObjects GetViewObjects(int view) override;
  std::span<CDataSet* const> GetDataSets() override;
  std::span<CFunction* const> GetFunctions() override;
  void SetFrameBackgrounds(int view, platform::Color screen, platform::Color print, platform::Color bars) override;
  int GetActiveView() const override;
  platform::Color GetActivationColor() const override { return m_parts.activationColor; }
  void InvalidateGraph(bool erase) override;
  void RecalcLayout() override;
  void FocusDisplay() override;

 private:
  SParts m_parts;
};
