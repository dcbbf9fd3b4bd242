/*
 * Moves the focus by scanning the view indexes up or down for a shown one. The active index itself
 * is kept in the graph view, and SetActiveView changes it and asks for the keyboard. When next or
 * previous finds nothing, the index becomes -1 first and then the focus is passed on.
 */
#include "graph/graph_view_focus.h"

#include "graph/graph_view.h"

int CGraphViewFocus::GetActiveView() const { return m_view.GetActiveView(); }

void CGraphViewFocus::SetActiveView(int view) {
  m_view.SetActiveView(view, m_activationColor);
  // The range is tested before IsShown, which shifts the mask by the index and needs 0..7.
  if (view >= 0 && view < kGraphViews && IsShown(view) && m_hooks.takeKeyboard) m_hooks.takeKeyboard();
}

void CGraphViewFocus::ActivateNextView() {
  const int active = m_view.GetActiveView();
  if (active >= 0)
    for (int v = active + 1; v < kGraphViews; ++v)
      if (IsShown(v)) return SetActiveView(v);
  SetActiveView(-1);
  PassFocusOn(false);
}

void CGraphViewFocus::ActivatePreviousView() {
  const int active = m_view.GetActiveView();
  if (active >= 0)
    for (int v = active - 1; v >= 0; --v)
      if (IsShown(v)) return SetActiveView(v);
  SetActiveView(-1);
  PassFocusOn(true);
}

void CGraphViewFocus::ActivateFirstView() {
  for (int v = 0; v < kGraphViews; ++v)
    if (IsShown(v)) return SetActiveView(v);
  SetActiveView(-1);
}

void CGraphViewFocus::ActivateLastView() {
  for (int v = kGraphViews - 1; v >= 0; --v)
    if (IsShown(v)) return SetActiveView(v);
  SetActiveView(-1);
}

void CGraphViewFocus::OnTab(bool backwards) {
  if (backwards)
    ActivatePreviousView();
  else
    ActivateNextView();
}

// Setting the active view again is not idle: it takes the keyboard back.
void CGraphViewFocus::OnFrameClick() {
  if (m_view.GetActiveView() < 0)
    ActivateFirstView();
  else
    SetActiveView(m_view.GetActiveView());
}

void CGraphViewFocus::PassFocusOn(bool backwards) {
  if (m_hooks.passOn) m_hooks.passOn(backwards);
}
