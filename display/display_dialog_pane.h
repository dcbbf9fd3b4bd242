#pragma once

#include <QSize>
#include <atomic>
#include <cstdint>
#include <memory>

#include "display/hosted_dialog.h"
#include "display_items/display_layout.h"
#include "display_items/display_requests.h"

class CDisplayCommandBars;
class QDockWidget;
class QMainWindow;
class QSplitter;
class QWidget;

// Makes `pWidget` the frame's central widget. The one taken out stays the
// frame's, hidden, so that it goes with the frame.
void SetFrameCentral(QMainWindow& frame, QWidget* pWidget);

// A display's dialog pane: the dialog it hosts, hidden, shown (disabled) or
// shown and enabled, and where it sits: alone in the frame, in a dock, or
// beside the graphs in a splitter on the layout's dialog side.
class CDisplayDialogPane {
 public:
  // `pGraphs` is the frame's graph container (none for a display without
  // graphs); `layout` and `bars` are the display's and outlive the pane.
  // Starts with a fresh empty dialog, hidden.
  CDisplayDialogPane(QMainWindow& frame, QWidget* pGraphs, const SDisplayLayout& layout, uint32_t type, uint32_t flags,
                     IDialogHost& host, const CDisplayCommandBars& bars, const std::atomic<bool>& closing);
  ~CDisplayDialogPane();

  IHostedDialog* Dialog() const { return m_pDialog.get(); }
  // The dialog's widget while it shows, else null.
  QWidget* ShownWidget() const;
  // A display of dialog type, or without cells, shows its dialog alone.
  bool IsDialogOnly() const;

  void Handle(display_req::SSetDialogPane& r);
  // All but the dialog's sender, which the display keeps.
  void FillState(display_req::SGetDialogState& r) const;
  // The layout changed: a shown dialog is placed again.
  void OnLayoutChanged();
  void OnDialogResized(QSize size);
  void ToggleDialogFocus();
  // Whether the keyboard focus of the frame is on a control of the shown dialog.
  bool HasFocus() const;
  // Before the frame goes: the dialog deletes its widget itself.
  void ReleaseWidget();

 private:
  void SetDialogPane(display_req::SSetDialogPane& r);
  void CreateDefaultDialog();
  void HideDialog();
  void ShowDialog();
  void PlaceDialog();
  // The frame's client area takes the dialog's size (the toolbars' height
  // added to both sides) unless the frame fills the screen.
  void FitFrameToDialog();

  QMainWindow& m_frame;
  QWidget* m_pGraphs;  // owned by the frame
  const SDisplayLayout& m_layout;
  uint32_t m_nType, m_nFlags;
  IDialogHost& m_host;
  const CDisplayCommandBars& m_bars;
  const std::atomic<bool>& m_bClosing;
  std::unique_ptr<IHostedDialog> m_pDialog;
  bool m_bDialogShown = false;
  bool m_bDialogEnabled = false;
  QSize m_dialogSize;  // the size the dialog last asked for
  QSplitter* m_pDialogSplitter = nullptr;  // owned by the frame while it is central
  QDockWidget* m_pDock = nullptr;          // owned by the frame
};
