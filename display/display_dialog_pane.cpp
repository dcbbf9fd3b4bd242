/*
 * Hosts one dialog in a frame and arranges it with the graphs. A pane request goes through
 * SetDialogPane to showing, hiding or replacing the dialog, and these set m_bDialogShown and
 * m_bDialogEnabled before PlaceDialog rebuilds the arrangement from them. Size reports from the
 * dialog enter at OnDialogResized, which may resize the frame and queues another placement.
 * Widgets move between frame, dock and splitter, so each is detached from its old holder before
 * that holder is deleted.
 */
#include "display/display_dialog_pane.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <algorithm>

#include "display/display_command_bars.h"
#include "display_items/new_display_args.h"

void SetFrameCentral(QMainWindow& frame, QWidget* pWidget) {
  if (frame.centralWidget() == pWidget) return;
  // Taken out by hand, because setCentralWidget deletes the widget it replaces.
  if (QWidget* pOld = frame.takeCentralWidget()) {
    pOld->setParent(&frame);
    pOld->hide();
  }
  if (!pWidget) return;
  frame.setCentralWidget(pWidget);
  pWidget->show();
}

CDisplayDialogPane::CDisplayDialogPane(QMainWindow& frame, QWidget* pGraphs, const SDisplayLayout& layout,
                                       uint32_t type, uint32_t flags, IDialogHost& host,
                                       const CDisplayCommandBars& bars, const std::atomic<bool>& closing)
    : m_frame(frame),
      m_pGraphs(pGraphs),
      m_layout(layout),
      m_nType(type),
      m_nFlags(flags),
      m_host(host),
      m_bars(bars),
      m_bClosing(closing) {
  CreateDefaultDialog();
}

CDisplayDialogPane::~CDisplayDialogPane() = default;

QWidget* CDisplayDialogPane::ShownWidget() const { return m_pDialog && m_bDialogShown ? m_pDialog->Widget() : nullptr; }

bool CDisplayDialogPane::IsDialogOnly() const { return IsDialogDisplay(m_nType) || m_layout.m_nCellCount == 0; }

void CDisplayDialogPane::ReleaseWidget() {
  QWidget* pWidget = m_pDialog ? m_pDialog->Widget() : nullptr;
  // Without a parent the widget is no longer deleted along with the frame.
  if (pWidget) pWidget->setParent(nullptr);
}

void CDisplayDialogPane::CreateDefaultDialog() {
  // Hiding clears both flags and takes the widget out of the splitter. The widget must then leave
  // frame and dock before its dialog object is destroyed.
  if (m_bDialogShown) HideDialog();
  if (m_pDialog && m_pDialog->Widget()) m_pDialog->Widget()->setParent(nullptr);
  if (m_pDock) m_pDock->setWidget(nullptr);
  // The new dialog is made first; the assignment then destroys the old one.
  m_pDialog = MakeHostedDialog(m_host);
  m_dialogSize = m_pDialog->WantedSize();  // the empty dialog's, until a layout reports its own
}

void CDisplayDialogPane::HideDialog() {
  QWidget* pWidget = m_pDialog ? m_pDialog->Widget() : nullptr;
  if (!pWidget) return;
  pWidget->hide();
  pWidget->setEnabled(false);
  // Cleared before placing, since PlaceDialog reads m_bDialogShown to decide whether the graphs
  // get the frame to themselves.
  m_bDialogShown = m_bDialogEnabled = false;
  PlaceDialog();
}

void CDisplayDialogPane::ShowDialog() {
  QWidget* pWidget = m_pDialog ? m_pDialog->Widget() : nullptr;
  if (!pWidget) return;
  m_bDialogShown = true;
  // Showing always disables, even a dialog that was enabled; SetDialogPane enables it afterwards
  // if the mode asks for that.
  m_bDialogEnabled = false;
  pWidget->setEnabled(false);
  PlaceDialog();
  // Comes after placing, because a change of parent hides a widget.
  pWidget->show();
}

void CDisplayDialogPane::OnLayoutChanged() {
  if (m_bDialogShown) PlaceDialog();
}

// Undoes any splitter, then picks one of three arrangements: a single central widget, graphs with
// a dock, or a new splitter. It can be called again at any time and starts from the current flags
// and layout.
void CDisplayDialogPane::PlaceDialog() {
  if (m_pDialog) m_pDialog->SetShownAlone(IsDialogOnly());
  QWidget* pDialog = m_pDialog ? m_pDialog->Widget() : nullptr;
  const bool bGraphs = HoldsGraphCells(m_nType) && m_pGraphs && m_layout.m_nCellCount > 0;
  // Out of the splitter first; the splitter goes, the container and the
  // dialog stay.
  if (m_pDialogSplitter) {
    if (m_frame.centralWidget() == m_pDialogSplitter) m_frame.takeCentralWidget();
    // Both children go back to the frame before the delete, which would otherwise destroy them
    // with the splitter.
    if (m_pGraphs) m_pGraphs->setParent(&m_frame);
    if (pDialog) pDialog->setParent(&m_frame);
    delete m_pDialogSplitter;
    m_pDialogSplitter = nullptr;
  }
  if (!bGraphs) {
    // The dialog alone fills the frame.
    if (m_bDialogShown && pDialog) SetFrameCentral(m_frame, pDialog);
    else if (m_pGraphs) SetFrameCentral(m_frame, m_pGraphs);
    return;
  }
  if (m_nFlags & kPaneDocked) {
    SetFrameCentral(m_frame, m_pGraphs);
    // The dock is made once, in the area for the dialog side at that moment, with the bottom for
    // any side not listed. Later calls reuse it and only change its widget and visibility.
    if (!m_pDock) {
      m_pDock = new QDockWidget(QStringLiteral("docked dialog"), &m_frame);
      m_pDock->setObjectName(QStringLiteral("docked dialog"));
      Qt::DockWidgetArea area = Qt::BottomDockWidgetArea;
      switch (m_layout.m_nDialogSide) {
        case SDisplayLayout::kDialogAbove: area = Qt::TopDockWidgetArea; break;
        case SDisplayLayout::kDialogLeft: area = Qt::LeftDockWidgetArea; break;
        case SDisplayLayout::kDialogRight: area = Qt::RightDockWidgetArea; break;
        default: break;
      }
      m_frame.addDockWidget(area, m_pDock);
    }
    if (pDialog && m_pDock->widget() != pDialog) m_pDock->setWidget(pDialog);
    m_pDock->setVisible(m_bDialogShown);
    return;
  }
  if (!m_bDialogShown || !pDialog) {
    SetFrameCentral(m_frame, m_pGraphs);
    return;
  }
  const int nSide = m_layout.m_nDialogSide;
  const bool bRows = nSide == SDisplayLayout::kDialogAbove || nSide == SDisplayLayout::kDialogBelow;
  const bool bDialogFirst = nSide == SDisplayLayout::kDialogAbove || nSide == SDisplayLayout::kDialogLeft;
  // The graphs must leave the centre before the splitter goes in, or setCentralWidget would delete
  // them.
  if (m_frame.centralWidget() == m_pGraphs) m_frame.takeCentralWidget();
  m_pDialogSplitter = new QSplitter(bRows ? Qt::Vertical : Qt::Horizontal);
  m_pDialogSplitter->setHandleWidth(m_layout.m_nSplitterWidth);
  m_pDialogSplitter->setChildrenCollapsible(false);
  m_pDialogSplitter->addWidget(bDialogFirst ? pDialog : m_pGraphs);
  m_pDialogSplitter->addWidget(bDialogFirst ? m_pGraphs : pDialog);
  // The dialog keeps its size when the display is resized.
  m_pDialogSplitter->setStretchFactor(bDialogFirst ? 0 : 1, 0);
  m_pDialogSplitter->setStretchFactor(bDialogFirst ? 1 : 0, 1);
  m_frame.setCentralWidget(m_pDialogSplitter);
  const QSize want = m_pDialog->WantedSize();
  const int nDialog = bRows ? want.height() : want.width();
  const int nTotal = bRows ? m_pDialogSplitter->height() : m_pDialogSplitter->width();
  // With 600 pixels in all, a dialog of 200 and a handle of 4, the graphs get 396. A splitter
  // smaller than the dialog gives 0, not a negative size.
  const int nRest = std::max(0, nTotal - nDialog - m_pDialogSplitter->handleWidth());
  m_pDialogSplitter->setSizes(bDialogFirst ? QList<int>{nDialog, nRest} : QList<int>{nRest, nDialog});
  // The graphs may still be hidden from a time when the dialog filled the frame alone.
  m_pGraphs->show();
}

void CDisplayDialogPane::OnDialogResized(QSize size) {
  // A repeated report of the size already held ends here, so it neither resizes the frame nor
  // queues a placement.
  if (m_bClosing.load() || size == m_dialogSize) return;
  m_dialogSize = size;
  if (IsDialogOnly()) FitFrameToDialog();
  // Placed again once the dialog's request is done; gone with the frame.
  QMetaObject::invokeMethod(
      &m_frame, [this] {
        // Both are tested when the queued call runs, as the dialog may have been hidden or closing
        // begun since.
        if (m_bDialogShown && !m_bClosing.load()) PlaceDialog();
      },
      Qt::QueuedConnection);
}

void CDisplayDialogPane::FitFrameToDialog() {
  if (m_frame.isMaximized() || m_frame.isFullScreen()) return;
  const int nBars = m_bars.ToolBarsHeight();
  // The menu bar sits inside the Qt frame, above its client area.
  const QWidget* pMenuBar = m_frame.menuWidget();
  // isHidden rather than isVisible, which is also false while the frame itself isn't shown.
  // menuWidget, unlike menuBar, doesn't create a bar when there is none.
  const int nMenu = pMenuBar && !pMenuBar->isHidden() ? pMenuBar->sizeHint().height() : 0;
  // A 300 x 200 dialog with 30 of toolbars and a menu bar of 20 asks for 330 x 250.
  QSize size(m_dialogSize.width() + nBars, m_dialogSize.height() + nBars + nMenu);
  // Never beyond the screen's free area, where the user could not reach it.
  if (const QScreen* pScreen = m_frame.screen()) size = size.boundedTo(pScreen->availableGeometry().size());
  m_frame.resize(size);
}

void CDisplayDialogPane::ToggleDialogFocus() {
  QWidget* pDialog = m_pDialog ? m_pDialog->Widget() : nullptr;
  // Focus on the dialog goes to the graphs, and from anywhere else to the dialog. With the dialog
  // hidden, HasFocus is false and nothing moves.
  if (HasFocus() && m_pGraphs) m_pGraphs->setFocus(Qt::OtherFocusReason);
  else if (pDialog && m_bDialogShown) pDialog->setFocus(Qt::OtherFocusReason);
}

// The frame's focus widget, which it keeps while another window is active.
bool CDisplayDialogPane::HasFocus() const {
  const QWidget* pDialog = ShownWidget();
  return pDialog && pDialog->isAncestorOf(m_frame.focusWidget());
}

void CDisplayDialogPane::FillState(display_req::SGetDialogState& r) const {
  QWidget* pWidget = m_pDialog ? m_pDialog->Widget() : nullptr;
  // A hidden dialog still counts as a window if HasWindow says so. Each flag below requires the
  // one before: enabled implies visible, visible implies window.
  r.m_bWindow = pWidget && (m_bDialogShown || m_pDialog->HasWindow());
  r.m_bVisible = r.m_bWindow && m_bDialogShown;
  r.m_bEnabled = r.m_bVisible && m_bDialogEnabled;
  r.m_bDialogOnly = IsDialogOnly();
}

void CDisplayDialogPane::Handle(display_req::SSetDialogPane& r) {
  // The pane may make the dialog's controls now, for the waiting shell.
  if (m_pDialog) m_pDialog->SetRequester(r.m_pShell);
  SetDialogPane(r);
  // Runs after the early returns of SetDialogPane too. After kPaneNewDialog, m_pDialog is already
  // the new dialog.
  if (m_pDialog) m_pDialog->SetRequester(nullptr);
}

void CDisplayDialogPane::SetDialogPane(display_req::SSetDialogPane& r) {
  QWidget* pWidget = m_pDialog ? m_pDialog->Widget() : nullptr;
  const bool bVisible = pWidget && m_bDialogShown;
  // Without m_bShow, a dialog that is already visible is left alone and m_nResult isn't set.
  if (!r.m_bShow && bVisible) return;
  if (r.m_bShow && !bVisible) ShowDialog();
  // The mode is applied after any showing above, so kPaneHidden with m_bShow ends hidden. An
  // unknown mode returns without a result.
  switch (r.m_nMode) {
    case display_req::kPaneNewDialog: CreateDefaultDialog(); break;
    case display_req::kPaneHidden: HideDialog(); break;
    case display_req::kPaneShownDisabled: ShowDialog(); break;
    case display_req::kPaneShownEnabled:
      ShowDialog();
      if (m_pDialog && m_pDialog->Widget()) {
        m_pDialog->Widget()->setEnabled(true);
        m_bDialogEnabled = true;
      }
      break;
    default: return;
  }
  r.m_nResult = 1;
}
