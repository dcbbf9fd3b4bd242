/*
 * Runs one display window: its frame turns window events into messages posted to an owner, and its
 * layout cells hold the graphs. Requests come in through OnRequest, which passes them to the
 * command bars, the dialog pane, the export or the Handle overloads here. The owner link is shared
 * state, used under its own lock. Layout and appearance are edited in copies: a get request makes
 * the copy and an applied commit takes it over. Create has to run first, because many handlers use
 * the frame and its helpers without a check.
 */
#include "display/sp_display.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>

#include "display/display_command_bars.h"
#include "display/display_dialog_pane.h"
#include "display/display_export.h"
#include "display/display_full_screen.h"
#include "display/display_icons.h"
#include "display/display_joystick.h"
#include "display/graph_container.h"
#include "display/sp_graph.h"
#include "graph/graph_settings.h"
#include "platform/gdi/metafile_player.h"
#include "platform/messages/message_box.h"
#include "platform/ui/graph_surface.h"
#include "platform/draw/virtual_keys.h"
#include "platform/ui/virtual_keys.h"
#include "shell/core/shell.h"

namespace {

// Indexed by the class index of the creation, which Create checks against 0 to 5 before it reads
// here.
const char* const kClassNames[] = {"defaultDisplay", "zeqDisplay",     "fileDisplay",
                                   "segmentDisplay", "datasetDisplay", "viewerDisplay"};

}  // namespace

// The frame's window events, handed to the display.
class CSPDisplay::CFrame final : public QMainWindow {
 public:
  explicit CFrame(CSPDisplay& display) : m_display(display) {}

 protected:
  void closeEvent(QCloseEvent* pEvent) override {
    // Ignoring the event keeps the frame open; OnCloseRequested decides whether the display ends
    // or the owner is asked.
    pEvent->ignore();
    m_display.OnCloseRequested();
  }
  void keyPressEvent(QKeyEvent* pEvent) override {
    const int nKey = platform::VirtualKeyOf(pEvent->key(), pEvent->modifiers());
    // A key without a virtual key code gives 0 and is not posted, but the event is accepted all
    // the same.
    if (nKey != 0)
      m_display.OnKey(nKey, pEvent->modifiers() & Qt::ControlModifier, pEvent->modifiers() & Qt::ShiftModifier);
    pEvent->accept();
  }
  void wheelEvent(QWheelEvent* pEvent) override {
    const Qt::KeyboardModifiers mods = pEvent->modifiers();
    const Qt::MouseButtons buttons = pEvent->buttons();
    m_display.OnWheel(pEvent->angleDelta().y(), mods & Qt::ControlModifier, mods & Qt::ShiftModifier,
                      buttons & Qt::LeftButton, buttons & Qt::RightButton);
    pEvent->accept();
  }
  void dragEnterEvent(QDragEnterEvent* pEvent) override {
    if (m_display.AcceptsDroppedFiles() && pEvent->mimeData()->hasUrls()) pEvent->acceptProposedAction();
  }
  void dropEvent(QDropEvent* pEvent) override {
    std::vector<std::wstring> paths;
    // Only local files are passed on, so a drop of nothing but web links posts nothing.
    for (const QUrl& url : pEvent->mimeData()->urls())
      if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
    if (!paths.empty()) m_display.OnDroppedFiles(paths);
    pEvent->acceptProposedAction();
  }

 private:
  CSPDisplay& m_display;
};

CSPDisplay::CSPDisplay() = default;

CSPDisplay::~CSPDisplay() {
  // Set before anything is taken down, so that a call to End from here on returns at once.
  m_bClosing = true;
  EnableParent();
  {
    // Posts hold the same lock, so none can be halfway through when the owner goes, and later ones
    // find no owner and do nothing.
    std::lock_guard lock(m_pOwnerLink->m_lock);
    m_pOwnerLink->m_pOwner.reset();
  }
  // The graphs' surfaces sit in the frame: the graphs go first.
  for (auto& pGraph : m_graphs) pGraph->SetDisplay(nullptr, nullptr);
  m_graphs.clear();
  // Has to come before the frame is destroyed, because Qt deletes a widget's children along with
  // it.
  if (m_pDialogPane) m_pDialogPane->ReleaseWidget();
  m_pFrame.reset();
}

bool CSPDisplay::Create(const SDisplayCreation& creation, CSPDisplay* pParent) {
  {
    std::lock_guard lock(m_pOwnerLink->m_lock);
    if (creation.m_pOwner) m_pOwnerLink->m_pOwner = MakeShellOwner(*creation.m_pOwner);
    m_pOwnerLink->m_pSender = creation.m_pSender;
  }
  // A wrong index only brings up the message: creation goes on, and the frame gets no object name
  // or icon.
  if (creation.m_nClassIndex < 0 || creation.m_nClassIndex > 5) {
    platform::ShowMessageBox(L"CSPDisplay::Create - No class can be specified - invalid nIcon value.", L"Zeq",
                             platform::MB_OK);
  }
  m_nKind = creation.m_nKind;
  // Only the side bits go into the layout; the dialog pane is given the full flags further down.
  m_layout.m_nDialogSide = static_cast<int32_t>(creation.m_nFlags & kPaneSideMask);

  m_pFrame = std::make_unique<CFrame>(*this);
  QMainWindow& frame = *m_pFrame;
  if (creation.m_nClassIndex >= 0 && creation.m_nClassIndex <= 5) {
    frame.setObjectName(QString::fromLatin1(kClassNames[creation.m_nClassIndex]));
    frame.setWindowIcon(DisplayClassIcon(creation.m_nClassIndex));
  }
  // CustomizeWindowHint turns off the default title bar hints, so just the ones named here apply:
  // kDialogDisplay gets a system menu and a close button, the other dialog types only a title.
  if (IsDialogDisplay(Type()))
    frame.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         (Type() == kDialogDisplay ? Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                                   : Qt::WindowType(0)));
  // The frame belongs to m_pFrame, so Qt must not delete it on close as well.
  frame.setAttribute(Qt::WA_DeleteOnClose, false);
  frame.setFocusPolicy(Qt::StrongFocus);
  frame.resize(640, 480);
  SetCaption(creation.m_strCaption);
  m_pBars = std::make_unique<CDisplayCommandBars>(frame, [this](uint32_t code, uintptr_t param) { PostToOwner(code, param); });
  m_pFullScreen = std::make_unique<CDisplayFullScreen>(frame);
  m_pExport = std::make_unique<CDisplayExport>(
      frame, [this](int mode, platform::Size output) { return CreateMetafile(mode, output); },
      [this](uint32_t code, uintptr_t param) { PostToOwner(code, param); },
      [this](std::wstring line) { PostOwnerLogLine(std::move(line)); });
  // Other types get no container, which is why the graph handlers test m_pContainer before they
  // use it.
  if (HoldsGraphCells(Type())) {
    m_pContainer = new CSPGraphContainerWnd(&frame, [this](platform::WindowHandle hGraph) { return GraphOf(hGraph); });
    SetFrameCentral(frame, m_pContainer);
  }
  // Made after the container and the bars because it is handed both.
  m_pDialogPane = std::make_unique<CDisplayDialogPane>(frame, m_pContainer, m_layout, Type(), creation.m_nFlags, *this,
                                                       *m_pBars, m_bClosing);
  // If no joystick opens, the style bit is cleared again. This also counts for the drops below: a
  // display whose only kind bit was the joystick ends up with m_nKind 0 and accepts none.
  if (m_nKind & kDisplayStyleJoystick) {
    m_pJoystick = CDisplayJoystick::OpenFirst([this](uint32_t code, uintptr_t param) { PostToOwner(code, param); });
    if (!m_pJoystick) m_nKind &= ~kDisplayStyleJoystick;
  }
  frame.setAcceptDrops(m_nKind != 0);

  // m_hParent is set only for a modal display, so EnableParent does nothing for the others.
  if (creation.m_bModal && pParent) {
    pParent->Frame()->setEnabled(false);
    m_hParent = creation.m_hParent;
  }
  if (pParent) m_pParentFrame = pParent->Frame();
  return true;
}

IHostedDialog* CSPDisplay::Dialog() const { return m_pDialogPane ? m_pDialogPane->Dialog() : nullptr; }

void CSPDisplay::SetCaption(const std::wstring& text) {
  m_pFrame->setWindowTitle(Type() == kCaptionlessDialogDisplay ? QString() : QString::fromStdWString(text));
}

// --- owner notifications --------------------------------------------------

void CSPDisplay::PostOwnerNotification(const void* pSender, uint32_t code, uintptr_t param) {
  // The lock is held over the whole post, so the owner can't be replaced or reset in the middle of
  // it. Without an owner the message is dropped.
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner) m_pOwnerLink->m_pOwner->Post(pSender, code, param);
}

void CSPDisplay::PostOwnerNotification(const void* pSender, uint32_t code, shell_msg::Payload payload) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner) m_pOwnerLink->m_pOwner->Post(pSender, code, std::move(payload));
}

void CSPDisplay::PostOwnerLogLine(std::wstring line) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner) m_pOwnerLink->m_pOwner->PostLogLine(std::move(line));
}

void CSPDisplay::PostToOwner(uint32_t code, uintptr_t param) {
  // Unlike PostOwnerNotification, this posts under the sender given at creation, which is read
  // under the same lock as the owner.
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner) m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, code, param);
}

void CSPDisplay::PassFocusOn(platform::WindowHandle hGraph, bool backwards) {
  if (!m_pContainer) return;
  if (backwards)
    m_pContainer->FocusPreviousGraph(GraphOf(hGraph));
  else
    m_pContainer->FocusNextGraph(GraphOf(hGraph));
}

void CSPDisplay::OnGraphClicked(platform::WindowHandle hGraph) {
  if (m_pContainer) m_pContainer->DeactivateOthers(GraphOf(hGraph));
}

void CSPDisplay::TakeFocus() {
  // A dialog that already has the focus keeps it.
  if (!m_pContainer || (m_pDialogPane && m_pDialogPane->HasFocus())) return;
  // Without an active graph no view is made active: that would mark a view
  // the user never chose.
  CSPGraph* pActive = m_pContainer->GetActiveGraph();
  if (pActive && pActive->GetSurface()) pActive->GetSurface()->setFocus(Qt::OtherFocusReason);
}

void CSPDisplay::PostDialogNotification(uint32_t code, uintptr_t param) {
  // Needs a dialog sender as well as an owner: until SSetDialogSender has set one, dialog messages
  // are dropped.
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner && m_pOwnerLink->m_pDialogSender)
    m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pDialogSender, code, param);
}

void CSPDisplay::PostDialogNotification(uint32_t code, shell_msg::Payload payload) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner && m_pOwnerLink->m_pDialogSender)
    m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pDialogSender, code, std::move(payload));
}

void CSPDisplay::OnCloseRequested() {
  // Done on both paths, so a modal parent can be used again even if the owner is only told and
  // this window stays up.
  EnableParent();
  {
    // With an owner the close is only posted; without one the display ends itself. The scope
    // releases the lock before End runs.
    std::lock_guard lock(m_pOwnerLink->m_lock);
    if (m_pOwnerLink->m_pOwner) {
      m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kClose, 0);
      return;
    }
  }
  End();
}

void CSPDisplay::OnKey(int virtualKey, bool control, bool shift) {
  // Shift and Control are not posted on their own; they travel as flags with the next key.
  if (virtualKey == platform::VK_SHIFT || virtualKey == platform::VK_CONTROL) return;
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (!m_pOwnerLink->m_pOwner) return;
  m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kKey,
                                      shell_msg::SKey{static_cast<uint16_t>(virtualKey), control, shift});
}

void CSPDisplay::OnWheel(int delta, bool control, bool shift, bool left, bool right) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (!m_pOwnerLink->m_pOwner) return;
  // The delta is passed on in Qt's unit, where a usual wheel notch is 120, so one notch towards
  // the user posts -120.
  m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kWheel,
                                      shell_msg::SWheel{static_cast<int16_t>(delta), control, shift, left, right});
}

void CSPDisplay::OnDroppedFiles(const std::vector<std::wstring>& paths) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner) m_pOwnerLink->m_pOwner->PostDroppedFiles(paths, m_pOwnerLink->m_pSender);
}

// --- life -------------------------------------------------------------------

void CSPDisplay::EnableParent() {
  // Posted to the parent's handle instead of touching its frame; the parent's own OnRequest then
  // enables it.
  if (m_hParent) platform::PostRequest(m_hParent, SEnableDisplay{});
}

void CSPDisplay::End() {
  // exchange gives back the old value, so only the first call gets past this line and the steps
  // below run once.
  if (m_bClosing.exchange(true)) return;
  EnableParent();
  m_pJoystick.reset();
  m_pFullScreen->Release();
  m_pFrame->hide();
  // The caller may still be inside one of this object's methods, such as the frame's close event,
  // so the object is not deleted here.
  CSPDisplayThread::DestroyWhenIdle(GetHandle());
}

void CSPDisplay::OnRequest(platform::WindowRequest& request) {
  // Once the display is closing, these requests are dropped with their result fields as they came.
  // Enabling and ending are tested separately and still served, and what is left goes to the
  // hosted dialog if there is one.
  if (auto* pRequest = display_req::TypedRequest::From(request)) {
    if (!IsClosing()) std::visit([this](auto& typed) { Dispatch(typed); }, *pRequest);
  } else if (platform::TypedRequest<SEnableDisplay>::From(request)) {
    m_pFrame->setEnabled(true);
  } else if (platform::TypedRequest<SEndDisplay>::From(request)) {
    End();
  } else if (IHostedDialog* pDialog = Dialog()) {
    pDialog->OnDialogRequest(request);
  }
}

// The handler is picked at compile time: the first of bars, dialog pane and export with a Handle
// that takes the request gets it, and otherwise the display's own overload does. Adding an
// overload to one of those helpers therefore silently takes that request away from the display.
template <class Request>
void CSPDisplay::Dispatch(Request& r) {
  if constexpr (requires { m_pBars->Handle(r); }) m_pBars->Handle(r);
  else if constexpr (requires { m_pDialogPane->Handle(r); }) m_pDialogPane->Handle(r);
  else if constexpr (requires { m_pExport->Handle(r); }) m_pExport->Handle(r);
  else Handle(r);
}

// --- graphs -------------------------------------------------------------------

CSPGraph* CSPDisplay::GetCellGraph(int cell, int pane) const {
  // The pane counts only for a two-pane cell; a one-graph cell gives its graph for any pane. An
  // empty place gives null as well, so callers have to test the result.
  if (cell < 0 || cell >= m_layout.m_nCellCount) return nullptr;
  const SGraphCell& c = m_layout.m_cells[static_cast<size_t>(cell)];
  if (c.m_nKind == SGraphCell::kOneGraph) return GraphOf(c.m_hGraph);
  if (c.m_nKind == SGraphCell::kTwoPanes && (pane == 0 || pane == 1)) return GraphOf(c.m_hPanes[pane]);
  return nullptr;
}

namespace {

// A window that was never shown has not been laid out: its cells still have
// the size every new widget starts with. Rendering a corner of it lays it out
// at its set size as showing it would (layouts activated, sizes delivered).
void LayOutHidden(QWidget& frame) {
  QImage corner(1, 1, QImage::Format_RGB32);
  frame.render(&corner, QPoint(), QRegion(0, 0, 1, 1));
}

}  // namespace

// Gathers what a picture of the display is drawn from: the graphs in cell order, pane 0 before
// pane 1, and the client area in frame coordinates. It can lay out a hidden frame on the way, so
// even asking for the size may do so.
SDisplayPictureParts CSPDisplay::PictureParts() const {
  SDisplayPictureParts parts;
  parts.m_pFrame = m_pFrame.get();
  parts.m_crBack = m_appearance.m_frameBack.screen;
  parts.m_crBackPrint = m_appearance.m_frameBack.print;
  for (int i = 0; i < m_layout.m_nCellCount; ++i) {
    const bool bTwo = m_layout.m_cells[static_cast<size_t>(i)].m_nKind == SGraphCell::kTwoPanes;
    for (int pane = 0; pane < (bTwo ? 2 : 1); ++pane)
      if (CSPGraph* pGraph = GetCellGraph(i, pane)) parts.m_graphs.push_back(pGraph);
  }
  if (!m_pFrame) return parts;
  if (!m_pFrame->isVisible()) LayOutHidden(*m_pFrame);
  QWidget* pCentral = m_pFrame->centralWidget();
  // isVisibleTo asks whether the widget would show if the frame did, so a frame that is hidden
  // still yields its parts.
  if (pCentral && pCentral->isVisibleTo(m_pFrame.get())) parts.m_client = pCentral->geometry();
  QWidget* pDialog = m_pDialogPane ? m_pDialogPane->ShownWidget() : nullptr;
  // A dialog in a window of its own is not part of the picture.
  if (pDialog && pDialog->window() == m_pFrame.get() && pDialog->isVisibleTo(m_pFrame.get())) {
    parts.m_pDialog = pDialog;
    // The dialog need not be a direct child, hence the mapping to the frame. The area grows to
    // hold both: a central widget of 400 by 300 at the origin and a dialog of 100 by 300 at x 400
    // give 500 by 300.
    parts.m_client |= QRect(pDialog->mapTo(m_pFrame.get(), QPoint(0, 0)), pDialog->size());
  }
  return parts;
}

// Handle 0 marks an empty place and never matches a graph.
CSPGraph* CSPDisplay::GraphOf(platform::WindowHandle hGraph) const {
  for (const auto& pGraph : m_graphs)
    if (hGraph && pGraph->GetHandle() == hGraph) return pGraph.get();
  return nullptr;
}

void CSPDisplay::Handle(display_req::SCreateGraph& r) {
  // On this and the other early returns m_hGraph is left as it came, and no graph is kept.
  if (!m_pContainer || r.m_nCell < 0 || r.m_nCell >= m_layout.m_nCellCount) return;
  SGraphCell& cell = m_layout.m_cells[static_cast<size_t>(r.m_nCell)];
  // A pane other than 0 or 1, or a cell of neither kind, has no place.
  platform::WindowHandle* pPlace = nullptr;
  if (cell.m_nKind == SGraphCell::kOneGraph) pPlace = &cell.m_hGraph;
  else if (cell.m_nKind == SGraphCell::kTwoPanes && (r.m_nPane == 0 || r.m_nPane == 1)) pPlace = &cell.m_hPanes[r.m_nPane];
  // An occupied place keeps its graph; that one has to be removed before another can go in.
  if (!pPlace || *pPlace) return;

  auto pGraph = std::make_unique<CSPGraph>(r.m_nFlags);
  if (!pGraph->Create(m_pContainer, 100, 100)) return;
  // A one-graph cell ignores the requested pane and counts as pane 0.
  const int nPane = cell.m_nKind == SGraphCell::kTwoPanes ? r.m_nPane : 0;
  // The name is made of cell and pane: cell 2, pane 1 becomes "graph21".
  pGraph->GetSurface()->setObjectName(QStringLiteral("graph%1%2").arg(r.m_nCell).arg(nPane));
  pGraph->SetDisplay(this, r.m_pSender);
  *pPlace = pGraph->GetHandle();
  // If a layout copy is out for editing, it gets the handle too. Otherwise the next commit would
  // put back an empty place and the new graph would drop out of its cell.
  if (m_pLayoutCopy) {
    SGraphCell& copy = m_pLayoutCopy->m_cells[static_cast<size_t>(r.m_nCell)];
    (cell.m_nKind == SGraphCell::kOneGraph ? copy.m_hGraph : copy.m_hPanes[nPane]) = pGraph->GetHandle();
  }
  r.m_hGraph = pGraph->GetHandle();
  // Taken before the move below, which leaves pGraph empty.
  CSPGraph* pPlaced = pGraph.get();
  m_graphs.push_back(std::move(pGraph));
  m_pContainer->SetBarWidth(m_layout.m_nSplitterWidth);
  m_pContainer->SetCells({m_layout.m_cells.data(), static_cast<size_t>(m_layout.m_nCellCount)});
  m_pContainer->AddPane(pPlaced, r.m_nCell, nPane);
}

void CSPDisplay::Handle(display_req::SRemoveGraph& r) {
  CSPGraph* pGraph = GraphOf(r.m_hGraph);
  if (!pGraph) return;
  int nRow = -1, nPane = 0;
  // Empties every place that holds the handle: p 0 is the single graph, p 1 and 2 are panes 0 and
  // 1. All kMaxCells cells are searched, not just the used ones, since a commit may lower the
  // count and leave handles in cells beyond it.
  auto clear = [&](SDisplayLayout& layout) {
    for (int i = 0; i < SGraphCell::kMaxCells; ++i) {
      SGraphCell& cell = layout.m_cells[static_cast<size_t>(i)];
      for (int p = 0; p < 3; ++p) {
        platform::WindowHandle& place = p == 0 ? cell.m_hGraph : cell.m_hPanes[p - 1];
        if (place != r.m_hGraph) continue;
        place = 0;
        // Only the first hit counts, and m_layout is searched before the copy, so the copy decides
        // only when m_layout doesn't hold the graph. A hit at p 2 means pane 1.
        if (nRow < 0) nRow = i, nPane = p == 2 ? 1 : 0;
      }
    }
  };
  clear(m_layout);
  if (m_pLayoutCopy) clear(*m_pLayoutCopy);
  if (m_pContainer) {
    m_pContainer->SetCells({m_layout.m_cells.data(), static_cast<size_t>(m_layout.m_nCellCount)});
    // A graph found in no cell leaves nRow at -1, which becomes row 0 here.
    m_pContainer->RemovePane(pGraph, std::max(nRow, 0), nPane);
  }
  pGraph->SetDisplay(nullptr, nullptr);
  // GraphOf found the graph in this list, so the search can't come back empty. Erasing destroys
  // the graph, and pGraph must not be used after it.
  m_graphs.erase(std::find_if(m_graphs.begin(), m_graphs.end(), [&](const auto& p) { return p.get() == pGraph; }));
}

void CSPDisplay::Handle(display_req::SMeasureCells& r) {
  if (!m_pContainer) return;
  // The sizes are read from the surfaces, so the layout has to be brought up to date first.
  m_pContainer->LayOutNow();
  const auto size = [](const CSPGraph* pGraph) {
    return pGraph && pGraph->GetSurface() ? pGraph->GetSurface()->size() : QSize(0, 0);
  };
  // Each row adds one entry to all three lists, which keeps them in step. Widths are given only if
  // both panes are filled: a two-pane cell with just pane 0, 300 high, adds 300, 0 and 0.
  for (int row = 0; row < m_layout.m_nCellCount; ++row) {
    const SGraphCell& cell = m_layout.m_cells[static_cast<size_t>(row)];
    const bool bTwo = cell.m_nKind == SGraphCell::kTwoPanes;
    r.m_heights.push_back(size(GraphOf(bTwo ? cell.m_hPanes[0] : cell.m_hGraph)).height());
    const bool bBoth = bTwo && cell.m_hPanes[0] && cell.m_hPanes[1];
    r.m_leftWidths.push_back(bBoth ? size(GraphOf(cell.m_hPanes[0])).width() : 0);
    r.m_rightWidths.push_back(bBoth ? size(GraphOf(cell.m_hPanes[1])).width() : 0);
  }
}

void CSPDisplay::Handle(display_req::SActivateGraph& r) {
  if (!m_pContainer) return;
  // An unknown handle or 0 activates nothing, and the active graph is still reported below, so 0
  // works as a plain query.
  if (CSPGraph* pGraph = GraphOf(r.m_hActivate)) m_pContainer->ActivateGraph(pGraph);
  if (m_layout.m_nCellCount < 1) return;
  CSPGraph* pActive = m_pContainer->GetActiveGraph();
  r.m_hResult = pActive ? pActive->GetHandle() : 0;
}

// --- layout and appearance -----------------------------------------------------

void CSPDisplay::Handle(display_req::SGetLayout& r) {
  // Repeated gets share one copy until a commit takes it over, so edits add up in it while
  // m_layout stays as it is.
  if (!m_pLayoutCopy) m_pLayoutCopy = std::make_shared<SDisplayLayout>(m_layout);
  r.m_pResult = m_pLayoutCopy;
}

void CSPDisplay::Handle(display_req::SCommitLayout& r) {
  // A commit without apply leaves the copy in place, and the next get hands out the same edits
  // again.
  if (!r.m_bApply || !m_pLayoutCopy) return;
  // The copy is taken over as it stands and then brought into range: the cell count later indexes
  // m_cells, so it may not exceed kMaxCells, and a splitter width of 150 becomes 100.
  m_layout = *m_pLayoutCopy;
  m_pLayoutCopy.reset();
  // A shell edits kinds and proportions: graphs stay where the display put them.
  m_layout.m_nCellCount = std::clamp(m_layout.m_nCellCount, 0, SGraphCell::kMaxCells);
  m_layout.m_nSplitterWidth = std::clamp(m_layout.m_nSplitterWidth, 0, 100);
  // A handle that belongs to none of this display's graphs is set to 0, in the unused cells too.
  for (SGraphCell& cell : m_layout.m_cells) {
    for (platform::WindowHandle* pHandle : {&cell.m_hGraph, &cell.m_hPanes[0], &cell.m_hPanes[1]})
      if (*pHandle && !GraphOf(*pHandle)) *pHandle = 0;
  }
  ApplyLayout();
}

void CSPDisplay::Handle(display_req::SGetAppearance& r) {
  // Works like the layout copy: shared between gets, and dropped once an applied commit has taken
  // it over.
  if (!m_pAppearanceCopy) m_pAppearanceCopy = std::make_shared<SGraphAppearance>(m_appearance);
  r.m_pResult = m_pAppearanceCopy;
}

void CSPDisplay::Handle(display_req::SCommitAppearance& r) {
  if (!r.m_bApply || !m_pAppearanceCopy) return;
  m_appearance = *m_pAppearanceCopy;
  m_pAppearanceCopy.reset();
  for (int32_t i = 0; i < m_layout.m_nCellCount; ++i) {
    for (int pane = 0; pane < 2; ++pane) {
      const SGraphCell& cell = m_layout.m_cells[static_cast<size_t>(i)];
      // GetCellGraph ignores the pane of a one-graph cell, so without this break the same graph
      // would be committed twice.
      if (pane == 1 && cell.m_nKind != SGraphCell::kTwoPanes) break;
      if (CSPGraph* pGraph = GetCellGraph(i, pane)) ApplyAppearanceToGraph(*pGraph);
    }
  }
}

void CSPDisplay::ApplyAppearanceToGraph(CSPGraph& graph) {
  if (SSPGraphSettings* pSettings = graph.GetEditSettings()) {
    pSettings->m_appearance = m_appearance;
    graph.CommitSettings(true);
  }
}

void CSPDisplay::ApplyLayout() {
  // Only a graph display goes full screen; for other types the flag counts as off.
  m_pFullScreen->Set(m_layout.m_bFullScreen && Type() == kGraphDisplay);
  // Qt hides a window when its flags change, so the visibility is noted first and the frame is
  // shown again afterwards.
  const bool bVisible = m_pFrame->isVisible();
  m_pFrame->setWindowFlag(Qt::WindowStaysOnTopHint, m_layout.m_bTopmost);
  if (bVisible) m_pFrame->show();
  // A dialog display, or a layout without cells, hides the container instead.
  if (!IsDialogDisplay(Type()) && m_layout.m_nCellCount > 0 && m_pContainer) {
    m_pDialogPane->OnLayoutChanged();
    m_pContainer->SetBarWidth(m_layout.m_nSplitterWidth);
    m_pContainer->SetCells({m_layout.m_cells.data(), static_cast<size_t>(m_layout.m_nCellCount)});
    m_pContainer->ApplyProportions();
    m_pContainer->show();
  } else if (m_pContainer) {
    m_pContainer->hide();
  }
}

// --- window placement ---------------------------------------------------------

void CSPDisplay::Place(const QRect& placement) {
  m_pFrame->move(placement.topLeft());
  // A width or height of 0 or less becomes 1.
  m_pFrame->resize(std::max(placement.width(), 1), std::max(placement.height(), 1));
}

void CSPDisplay::Handle(display_req::SSetPlacement& r) {
  // In full screen the new placement is dropped, not kept for later.
  if (m_pFullScreen->IsOn()) return;
  Place(QRect(r.m_nX, r.m_nY, r.m_nWidth, r.m_nHeight));
}

void CSPDisplay::Handle(display_req::SGetPlacement& r) {
  // In full screen the frame's own geometry is not the one to go back to, so the saved placement
  // is reported.
  const QRect rect = m_pFullScreen->IsOn() ? m_pFullScreen->SavedPlacement() : NormalPlacement(*m_pFrame);
  r = {rect.x(), rect.y(), rect.width(), rect.height()};
}

void CSPDisplay::Handle(display_req::SShowAndEnable& r) {
  m_pFrame->setEnabled(r.m_bEnable);
  m_pFrame->setVisible(r.m_bShow);
  // A request to come to the front counts only if the window is shown as well.
  if (r.m_bShow && r.m_bForeground) {
    m_pFrame->raise();
    m_pFrame->activateWindow();
  }
}

void CSPDisplay::Handle(display_req::SSetShowState& r) {
  switch (r.m_state) {
    case display_req::ShowState::kMinimized: m_pFrame->showMinimized(); break;
    case display_req::ShowState::kRestored: m_pFrame->showNormal(); break;
    case display_req::ShowState::kMaximized: m_pFrame->showMaximized(); break;
    case display_req::ShowState::kShown: m_pFrame->show(); break;
  }
}

void CSPDisplay::Handle(display_req::SCenter&) {
  // On the parent display, else on the screen under the mouse.
  QRect area;
  if (m_pParentFrame) area = m_pParentFrame->frameGeometry();
  // Without a parent frame the area is still the empty default, which is not valid.
  if (!area.isValid()) {
    QScreen* pScreen = QGuiApplication::screenAt(QCursor::pos());
    if (!pScreen) pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return;
    area = pScreen->availableGeometry();
  }
  // The frame geometry includes the title bar and borders, and move places that outer corner too.
  // A frame of 400 by 300 over a parent of 800 by 600 at the origin lands at 200, 150.
  QRect frame = m_pFrame->frameGeometry();
  frame.moveCenter(area.center());
  m_pFrame->move(frame.topLeft());
}

void CSPDisplay::Handle(display_req::SSetCaption& r) { SetCaption(r.m_strCaption); }

// --- the hosted dialog ------------------------------------------------------------

void CSPDisplay::Handle(display_req::SGetClientSize& r) {
  const QWidget* pClient = m_pFrame ? m_pFrame->centralWidget() : nullptr;
  // Without a central widget the request keeps the values it came with.
  if (!pClient) return;
  r.m_nWidth = pClient->width();
  r.m_nHeight = pClient->height();
}

// Records the display as a metafile in its own size and sets the output size apart from that. The
// result is null if there is nothing to show, so callers have to test it. Finish comes after the
// last drawing.
std::unique_ptr<platform::MetafileWriter> CSPDisplay::CreateMetafile(int mode, platform::Size outputSize) const {
  const platform::Size size = GetPictureSize();
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  auto picture = std::make_unique<platform::MetafileWriter>(size, platform::ScreenTextMeasure());
  picture->SetOutputSize(outputSize);
  DrawPicture(*picture, picture->Bounds(), mode);
  picture->Finish();
  return picture;
}

platform::Size CSPDisplay::GetPictureSize() const {
  const QRect client = PictureParts().m_client;
  return {client.width(), client.height()};
}

std::wstring CSPDisplay::GetPrintTitle() const { return m_pExport->GetPrintTitle(); }

void CSPDisplay::OnDialogResized(QSize size) {
  if (m_pDialogPane) m_pDialogPane->OnDialogResized(size);
}

void CSPDisplay::ToggleDialogFocus() {
  if (m_pDialogPane) m_pDialogPane->ToggleDialogFocus();
}

void CSPDisplay::Handle(display_req::SSetDialogSender& r) {
  // PostDialogNotification reads the sender under this lock, possibly while it is being changed
  // here.
  std::lock_guard lock(m_pOwnerLink->m_lock);
  m_pOwnerLink->m_pDialogSender = r.m_pSender;
}

void CSPDisplay::Handle(display_req::SGetDialogState& r) {
  {
    // The lock covers only the sender and is released before the pane fills in the rest.
    std::lock_guard lock(m_pOwnerLink->m_lock);
    r.m_pSender = m_pOwnerLink->m_pDialogSender;
  }
  m_pDialogPane->FillState(r);
}
