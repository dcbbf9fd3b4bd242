#pragma once

#include <cstdint>
#include <functional>

#include "platform/draw/drawing_context.h"

class CGraphView;

// Which view of a graph has the focus (-1 none), shown by the activation
// bars, and the moves of the focus over the shown views: Tab and the arrow
// keys skip hidden views; after the last or before the first shown view
// the focus leaves the graph for its display to pass on.
class CGraphViewFocus {
 public:
  struct SHooks {
    // The shown views, bit v for view v.
    std::function<uint32_t()> shownViews;
    // A shown view became active: the window takes the keyboard.
    std::function<void()> takeKeyboard;
    // The focus left the graph, forwards or backwards.
    std::function<void(bool backwards)> passOn;
  };
  CGraphViewFocus(CGraphView& view, platform::Color activationColor, SHooks hooks)
      : m_view(view), m_activationColor(activationColor), m_hooks(std::move(hooks)) {}

  int GetActiveView() const;
  void SetActiveView(int view);
  void DeactivateViews() { SetActiveView(-1); }
  void ActivateNextView();
  void ActivatePreviousView();
  void ActivateFirstView();
  void ActivateLastView();
  // Tab or Shift+Tab in a view.
  void OnTab(bool backwards);
  // A click on the graph's frame: the active view stays, else the first
  // shown view takes the focus.
  void OnFrameClick();

 private:
  bool IsShown(int view) const { return (m_hooks.shownViews() >> view & 1) != 0; }
  void PassFocusOn(bool backwards);

  CGraphView& m_view;
  platform::Color m_activationColor;
  SHooks m_hooks;
};
