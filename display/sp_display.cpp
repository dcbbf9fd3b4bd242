#include "display/sp_display.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <ctime>

#include "display/display_icons.h"
#include "display/graph_container.h"
#include "display/hosted_dialog.h"
#include "display/menu_builder.h"
#include "display/print_job.h"
#include "display/sp_graph.h"
#include "display/sp_tool_bar.h"
#include "graph/graph_settings.h"
#include "graph/print_layout.h"
#include "platform/joystick/joystick.h"
#include "platform/gdi/picture_file.h"
#include "platform/messages/message_box.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/graph_surface.h"
#include "platform/draw/virtual_keys.h"
#include "platform/ui/virtual_keys.h"
#include "shell/core/shell.h"

namespace {

constexpr int kFirstToolCommand = 4001, kLastToolCommand = 4099;
constexpr uint32_t kFirstMenuCommand = 4100, kLastMenuCommand = 4149;
constexpr int kJoystickInterval = 10;  // ms

// The one display in full screen: a second one waits until it leaves.
CSPDisplay* g_pFullScreenDisplay = nullptr;

const char* const kClassNames[] = {"defaultDisplay", "zeqDisplay",     "fileDisplay",
                                   "segmentDisplay", "datasetDisplay", "viewerDisplay"};

}  // namespace

// The frame's window events, handed to the display.
class CSPDisplay::CFrame final : public QMainWindow {
 public:
  explicit CFrame(CSPDisplay& display) : m_display(display) {}

 protected:
  void closeEvent(QCloseEvent* pEvent) override {
    pEvent->ignore();
    m_display.OnCloseRequested();
  }
  void keyPressEvent(QKeyEvent* pEvent) override {
    const int nKey = platform::VirtualKeyOf(pEvent->key(), pEvent->modifiers());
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
  m_bClosing = true;
  EnableParent();
  if (g_pFullScreenDisplay == this) g_pFullScreenDisplay = nullptr;
  {
    std::lock_guard lock(m_pOwnerLink->m_lock);
    m_pOwnerLink->m_pOwner.reset();
  }
  // The graphs' surfaces sit in the frame: the graphs go first.
  for (auto& pGraph : m_graphs) pGraph->SetDisplay(nullptr, nullptr);
  m_graphs.clear();
  if (m_pDialog && m_pFrame) {
    // The dialog deletes its widget itself; the frame must not.
    QWidget* pWidget = m_pDialog->Widget();
    if (pWidget) pWidget->setParent(nullptr);
  }
  m_pFrame.reset();
}

bool CSPDisplay::Create(const SDisplayCreation& creation, CSPDisplay* pParent) {
  {
    std::lock_guard lock(m_pOwnerLink->m_lock);
    if (creation.m_pOwner) m_pOwnerLink->m_pOwner = MakeShellOwner(*creation.m_pOwner);
    m_pOwnerLink->m_pSender = creation.m_pSender;
  }
  if (creation.m_nClassIndex < 0 || creation.m_nClassIndex > 5) {
    platform::ShowMessageBox(L"CSPDisplay::Create - No class can be specified - invalid nIcon value.", L"Zeq",
                             platform::MB_OK);
  }
  m_nKind = creation.m_nKind;
  m_nFlags = creation.m_nFlags;
  m_layout.m_nDialogSide = static_cast<int32_t>(creation.m_nFlags & 0x70u);

  m_pFrame = std::make_unique<CFrame>(*this);
  QMainWindow& frame = *m_pFrame;
  if (creation.m_nClassIndex >= 0 && creation.m_nClassIndex <= 5) {
    frame.setObjectName(QString::fromLatin1(kClassNames[creation.m_nClassIndex]));
    frame.setWindowIcon(DisplayClassIcon(creation.m_nClassIndex));
  }
  if (Type() == 1 || Type() == 2) frame.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                        (Type() == 1 ? Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                                                     : Qt::WindowType(0)));
  frame.setAttribute(Qt::WA_DeleteOnClose, false);
  frame.setFocusPolicy(Qt::StrongFocus);
  frame.resize(640, 480);
  SetCaption(creation.m_strCaption);
  if (Type() == 0 || Type() == 4) {
    m_pContainer = new CSPGraphContainerWnd(&frame, [this](platform::WindowHandle hGraph) { return GraphOf(hGraph); });
    SetCentral(m_pContainer);
  }
  CreateDefaultDialog();
  if (m_nKind & 8u) OpenJoystick();
  frame.setAcceptDrops(m_nKind != 0);

  if (creation.m_bModal && pParent) {
    pParent->Frame()->setEnabled(false);
    m_hParent = creation.m_hParent;
  }
  if (pParent) m_pParentFrame = pParent->Frame();
  return true;
}

void CSPDisplay::SetCaption(const std::wstring& text) {
  m_pFrame->setWindowTitle(Type() == 2 ? QString() : QString::fromStdWString(text));
}

// --- owner notifications --------------------------------------------------

void CSPDisplay::PostOwnerNotification(const void* pSender, uint32_t code, uintptr_t param) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner) m_pOwnerLink->m_pOwner->Post(pSender, code, param);
}

void CSPDisplay::PostOwnerNotification(const void* pSender, uint32_t code, shell_msg::Payload payload) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner) m_pOwnerLink->m_pOwner->Post(pSender, code, std::move(payload));
}

void CSPDisplay::PassFocusOn(CSPGraph& graph, bool backwards) {
  if (!m_pContainer) return;
  if (backwards)
    m_pContainer->FocusPreviousGraph(&graph);
  else
    m_pContainer->FocusNextGraph(&graph);
}

void CSPDisplay::OnGraphClicked(CSPGraph& graph) {
  if (m_pContainer) m_pContainer->DeactivateOthers(&graph);
}

void CSPDisplay::PostDialogNotification(uint32_t code, uintptr_t param) {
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
  EnableParent();
  {
    std::lock_guard lock(m_pOwnerLink->m_lock);
    if (m_pOwnerLink->m_pOwner) {
      m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kClose, 0);
      return;
    }
  }
  End();
}

void CSPDisplay::OnKey(int virtualKey, bool control, bool shift) {
  if (virtualKey == platform::VK_SHIFT || virtualKey == platform::VK_CONTROL) return;
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (!m_pOwnerLink->m_pOwner) return;
  m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kKey,
                                      shell_msg::SKey{static_cast<uint16_t>(virtualKey), control, shift});
}

void CSPDisplay::OnWheel(int delta, bool control, bool shift, bool left, bool right) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (!m_pOwnerLink->m_pOwner) return;
  m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kWheel,
                                      shell_msg::SWheel{static_cast<int16_t>(delta), control, shift, left, right});
}

void CSPDisplay::OnDroppedFiles(const std::vector<std::wstring>& paths) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner) m_pOwnerLink->m_pOwner->PostDroppedFiles(paths, m_pOwnerLink->m_pSender);
}

void CSPDisplay::OnToolCommand(int command) {
  CSPToolBar* pToolBar = FindToolBarWith(command);
  QAction* pButton = pToolBar ? pToolBar->FindButton(command) : nullptr;
  uint32_t nCode = shell_msg::kToolCommand;
  if (pButton && pButton->isCheckable()) nCode = pButton->isChecked() ? shell_msg::kToolCheck : shell_msg::kToolUncheck;
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner)
    m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, nCode, static_cast<uintptr_t>(command));
}

void CSPDisplay::OnMenuCommand(int popup, uint32_t id) {
  if (id < kFirstMenuCommand || id > kLastMenuCommand) return;
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner)
    m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kMenuCommand,
                                        static_cast<uintptr_t>(popup * 100 + static_cast<int>(id - kFirstMenuCommand)));
}

// --- life -------------------------------------------------------------------

void CSPDisplay::EnableParent() {
  if (m_hParent) platform::PostRequest(m_hParent, SEnableDisplay{});
}

void CSPDisplay::End() {
  if (m_bClosing.exchange(true)) return;
  EnableParent();
  if (m_pJoystick) m_pJoystick.reset();
  if (g_pFullScreenDisplay == this) g_pFullScreenDisplay = nullptr;
  m_pFrame->hide();
  CSPDisplayThread::DestroyWhenIdle(GetHandle());
}

void CSPDisplay::OnRequest(platform::WindowRequest& request) {
  if (auto* pRequest = display_req::TypedRequest::From(request)) {
    if (!IsClosing()) std::visit([this](auto& typed) { Handle(typed); }, *pRequest);
  } else if (platform::TypedRequest<SEnableDisplay>::From(request)) {
    m_pFrame->setEnabled(true);
  } else if (platform::TypedRequest<SEndDisplay>::From(request)) {
    End();
  } else if (m_pDialog) {
    m_pDialog->OnDialogRequest(request);
  }
}

// --- graphs -------------------------------------------------------------------

CSPGraph* CSPDisplay::GetCellGraph(int cell, int pane) const {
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

SDisplayPictureParts CSPDisplay::PictureParts() const {
  SDisplayPictureParts parts;
  parts.m_pFrame = m_pFrame.get();
  parts.m_crBack = m_appearance.m_crFrameBack;
  parts.m_crBackPrint = m_appearance.m_crFrameBackPrint;
  for (int i = 0; i < m_layout.m_nCellCount; ++i) {
    const bool bTwo = m_layout.m_cells[static_cast<size_t>(i)].m_nKind == SGraphCell::kTwoPanes;
    for (int pane = 0; pane < (bTwo ? 2 : 1); ++pane)
      if (CSPGraph* pGraph = GetCellGraph(i, pane)) parts.m_graphs.push_back(pGraph);
  }
  if (!m_pFrame) return parts;
  if (!m_pFrame->isVisible()) LayOutHidden(*m_pFrame);
  QWidget* pCentral = m_pFrame->centralWidget();
  if (pCentral && pCentral->isVisibleTo(m_pFrame.get())) parts.m_client = pCentral->geometry();
  QWidget* pDialog = m_pDialog && m_bDialogShown ? m_pDialog->Widget() : nullptr;
  if (pDialog && pDialog->window() == m_pFrame.get() && pDialog->isVisibleTo(m_pFrame.get())) {
    parts.m_pDialog = pDialog;
    parts.m_client |= QRect(pDialog->mapTo(m_pFrame.get(), QPoint(0, 0)), pDialog->size());
  }
  return parts;
}

bool CSPDisplay::CopyToClipboard(int mode) const {
  const auto picture = CreateMetafile(mode);
  return picture && platform::WriteClipboardPicture(*picture);
}

bool CSPDisplay::SaveToFile(const std::string& path, int mode, int format) const {
  const auto picture = CreateMetafile(mode);
  return picture && platform::SavePictureFile(*picture, path, format);
}

CSPGraph* CSPDisplay::GraphOf(platform::WindowHandle hGraph) const {
  for (const auto& pGraph : m_graphs)
    if (hGraph && pGraph->GetHandle() == hGraph) return pGraph.get();
  return nullptr;
}

void CSPDisplay::Handle(display_req::SCreateGraph& r) {
  if (!m_pContainer || r.m_nCell < 0 || r.m_nCell >= m_layout.m_nCellCount) return;
  SGraphCell& cell = m_layout.m_cells[static_cast<size_t>(r.m_nCell)];
  // A pane other than 0 or 1, or a cell of neither kind, has no place.
  platform::WindowHandle* pPlace = nullptr;
  if (cell.m_nKind == SGraphCell::kOneGraph) pPlace = &cell.m_hGraph;
  else if (cell.m_nKind == SGraphCell::kTwoPanes && (r.m_nPane == 0 || r.m_nPane == 1)) pPlace = &cell.m_hPanes[r.m_nPane];
  if (!pPlace || *pPlace) return;

  auto pGraph = std::make_unique<CSPGraph>(r.m_nFlags);
  if (!pGraph->Create(m_pContainer, 100, 100)) return;
  const int nPane = cell.m_nKind == SGraphCell::kTwoPanes ? r.m_nPane : 0;
  pGraph->GetSurface()->setObjectName(QStringLiteral("graph%1%2").arg(r.m_nCell).arg(nPane));
  pGraph->SetDisplay(this, r.m_pSender);
  *pPlace = pGraph->GetHandle();
  if (m_pLayoutCopy) {
    SGraphCell& copy = m_pLayoutCopy->m_cells[static_cast<size_t>(r.m_nCell)];
    (cell.m_nKind == SGraphCell::kOneGraph ? copy.m_hGraph : copy.m_hPanes[nPane]) = pGraph->GetHandle();
  }
  r.m_hGraph = pGraph->GetHandle();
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
  auto clear = [&](SDisplayLayout& layout) {
    for (int i = 0; i < SGraphCell::kMaxCells; ++i) {
      SGraphCell& cell = layout.m_cells[static_cast<size_t>(i)];
      for (int p = 0; p < 3; ++p) {
        platform::WindowHandle& place = p == 0 ? cell.m_hGraph : cell.m_hPanes[p - 1];
        if (place != r.m_hGraph) continue;
        place = 0;
        if (nRow < 0) nRow = i, nPane = p == 2 ? 1 : 0;
      }
    }
  };
  clear(m_layout);
  if (m_pLayoutCopy) clear(*m_pLayoutCopy);
  if (m_pContainer) {
    m_pContainer->SetCells({m_layout.m_cells.data(), static_cast<size_t>(m_layout.m_nCellCount)});
    m_pContainer->RemovePane(pGraph, std::max(nRow, 0), nPane);
  }
  pGraph->SetDisplay(nullptr, nullptr);
  m_graphs.erase(std::find_if(m_graphs.begin(), m_graphs.end(), [&](const auto& p) { return p.get() == pGraph; }));
}

void CSPDisplay::Handle(display_req::SMeasureCells& r) {
  if (!m_pContainer) return;
  m_pContainer->LayOutNow();
  const auto size = [](const CSPGraph* pGraph) {
    return pGraph && pGraph->GetSurface() ? pGraph->GetSurface()->size() : QSize(0, 0);
  };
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
  if (CSPGraph* pGraph = GraphOf(r.m_hActivate)) m_pContainer->ActivateGraph(pGraph);
  if (m_layout.m_nCellCount < 1) return;
  CSPGraph* pActive = m_pContainer->GetActiveGraph();
  r.m_hResult = pActive ? pActive->GetHandle() : 0;
}

// --- layout and appearance -----------------------------------------------------

void CSPDisplay::Handle(display_req::SGetLayout& r) {
  if (!m_pLayoutCopy) m_pLayoutCopy = std::make_shared<SDisplayLayout>(m_layout);
  r.m_pResult = m_pLayoutCopy;
}

void CSPDisplay::Handle(display_req::SCommitLayout& r) {
  if (!r.m_bApply || !m_pLayoutCopy) return;
  m_layout = *m_pLayoutCopy;
  m_pLayoutCopy.reset();
  // A shell edits kinds and proportions: graphs stay where the display put them.
  m_layout.m_nCellCount = std::clamp(m_layout.m_nCellCount, 0, SGraphCell::kMaxCells);
  m_layout.m_nSplitterWidth = std::clamp(m_layout.m_nSplitterWidth, 0, 100);
  for (SGraphCell& cell : m_layout.m_cells) {
    for (platform::WindowHandle* pHandle : {&cell.m_hGraph, &cell.m_hPanes[0], &cell.m_hPanes[1]})
      if (*pHandle && !GraphOf(*pHandle)) *pHandle = 0;
  }
  ApplyLayout();
}

void CSPDisplay::Handle(display_req::SGetAppearance& r) {
  if (!m_pAppearanceCopy) m_pAppearanceCopy = std::make_shared<SDisplayAppearance>(m_appearance);
  r.m_pResult = m_pAppearanceCopy;
}

void CSPDisplay::Handle(display_req::SCommitAppearance& r) {
  if (!r.m_bApply || !m_pAppearanceCopy) return;
  m_appearance = *m_pAppearanceCopy;
  m_pAppearanceCopy.reset();
  for (int32_t i = 0; i < m_layout.m_nCellCount; ++i) {
    for (int pane = 0; pane < 2; ++pane) {
      const SGraphCell& cell = m_layout.m_cells[static_cast<size_t>(i)];
      if (pane == 1 && cell.m_nKind != SGraphCell::kTwoPanes) break;
      if (CSPGraph* pGraph = GetCellGraph(i, pane)) ApplyAppearanceToGraph(*pGraph);
    }
  }
}

void CSPDisplay::ApplyAppearanceToGraph(CSPGraph& graph) {
  if (SSPGraphSettings* pSettings = graph.GetEditSettings()) {
    m_appearance.CopyTo(*pSettings);
    graph.CommitSettings(true);
  }
}

void CSPDisplay::ApplyLayout() {
  SetFullScreen(m_layout.m_bFullScreen && Type() == 0);
  const bool bVisible = m_pFrame->isVisible();
  m_pFrame->setWindowFlag(Qt::WindowStaysOnTopHint, m_layout.m_bTopmost);
  if (bVisible) m_pFrame->show();
  if (Type() != 1 && Type() != 2 && m_layout.m_nCellCount > 0 && m_pContainer) {
    if (m_bDialogShown) PlaceDialog();
    m_pContainer->SetBarWidth(m_layout.m_nSplitterWidth);
    m_pContainer->SetCells({m_layout.m_cells.data(), static_cast<size_t>(m_layout.m_nCellCount)});
    m_pContainer->ApplyProportions();
    m_pContainer->show();
  } else if (m_pContainer) {
    m_pContainer->hide();
  }
}

void CSPDisplay::SetFullScreen(bool on) {
  // The window state changes; whether the window shows does not.
  const bool bIsFull = g_pFullScreenDisplay == this;
  if (on && !bIsFull && !g_pFullScreenDisplay) {
    m_savedGeometry = m_pFrame->geometry();
    m_savedPlacement = NormalPlacement();
    g_pFullScreenDisplay = this;
    m_pFrame->setWindowState(m_pFrame->windowState() | Qt::WindowFullScreen);
  } else if (!on && bIsFull) {
    g_pFullScreenDisplay = nullptr;
    m_pFrame->setWindowState(m_pFrame->windowState() & ~Qt::WindowFullScreen);
    m_pFrame->setGeometry(m_savedGeometry);
  }
}

// --- window placement ---------------------------------------------------------

// A placement's position is the frame's outer corner, its size the client
// area's: what is placed reads back the same, wherever the window system
// puts the client area within the frame.
QRect CSPDisplay::NormalPlacement() const {
  const QRect client = m_pFrame->normalGeometry().isValid() ? m_pFrame->normalGeometry() : m_pFrame->geometry();
  const QPoint frameOffset = m_pFrame->geometry().topLeft() - m_pFrame->pos();
  return client.translated(-frameOffset);
}

void CSPDisplay::Place(const QRect& placement) {
  m_pFrame->move(placement.topLeft());
  m_pFrame->resize(std::max(placement.width(), 1), std::max(placement.height(), 1));
}

void CSPDisplay::Handle(display_req::SSetPlacement& r) {
  if (g_pFullScreenDisplay == this) return;
  Place(QRect(r.m_nX, r.m_nY, r.m_nWidth, r.m_nHeight));
}

void CSPDisplay::Handle(display_req::SGetPlacement& r) {
  const QRect rect = g_pFullScreenDisplay == this ? m_savedPlacement : NormalPlacement();
  r = {rect.x(), rect.y(), rect.width(), rect.height()};
}

void CSPDisplay::Handle(display_req::SShowAndEnable& r) {
  m_pFrame->setEnabled(r.m_bEnable);
  m_pFrame->setVisible(r.m_bShow);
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
  if (!area.isValid()) {
    QScreen* pScreen = QGuiApplication::screenAt(QCursor::pos());
    if (!pScreen) pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return;
    area = pScreen->availableGeometry();
  }
  QRect frame = m_pFrame->frameGeometry();
  frame.moveCenter(area.center());
  m_pFrame->move(frame.topLeft());
}

void CSPDisplay::Handle(display_req::SSetCaption& r) { SetCaption(r.m_strCaption); }

// --- toolbars -------------------------------------------------------------------

CSPToolBar* CSPDisplay::FindToolBar(int id) const {
  for (CSPToolBar* pToolBar : m_toolBars)
    if (pToolBar->Id() == id) return pToolBar;
  return nullptr;
}

CSPToolBar* CSPDisplay::FindToolBarWith(int command) const {
  const int nCount = std::max<int>(1, static_cast<int>(m_toolBars.size()));
  for (int id = 1; id <= nCount; ++id) {
    CSPToolBar* pToolBar = FindToolBar(id);
    if (pToolBar && pToolBar->FindButton(command)) return pToolBar;
  }
  return nullptr;
}

void CSPDisplay::RemoveToolBar(CSPToolBar* pToolBar) {
  m_toolBars.erase(std::find(m_toolBars.begin(), m_toolBars.end(), pToolBar));
  m_pFrame->removeToolBar(pToolBar);
  delete pToolBar;
}

void CSPDisplay::Handle(display_req::SCreateToolBar& r) {
  if (CSPToolBar* pOld = FindToolBar(r.m_nId)) RemoveToolBar(pOld);
  auto* pToolBar = new CSPToolBar(r.m_nId, QString::fromStdWString(r.m_strName), m_pFrame.get());
  bool bAny = false;
  for (int32_t command : r.m_buttons) {
    if (command == 0) {
      pToolBar->addSeparator();
    } else if (command >= kFirstToolCommand && command <= kLastToolCommand && !FindToolBarWith(command)) {
      bAny |= pToolBar->AddButton(command, [this](int id) { OnToolCommand(id); });
    }
  }
  if (!bAny) {
    delete pToolBar;
    return;
  }
  // Each new toolbar docks right of the one before, on the top line.
  m_pFrame->addToolBar(Qt::TopToolBarArea, pToolBar);
  m_toolBars.push_back(pToolBar);
  r.m_nResult = 1;
}

void CSPDisplay::Handle(display_req::SDestroyToolBar& r) {
  if (CSPToolBar* pToolBar = FindToolBar(r.m_nId)) RemoveToolBar(pToolBar);
}

void CSPDisplay::Handle(display_req::SShowToolBar& r) {
  if (CSPToolBar* pToolBar = FindToolBar(r.m_nId)) pToolBar->setVisible(r.m_bShow);
}

void CSPDisplay::Handle(display_req::SSetToolBarButton& r) {
  CSPToolBar* pToolBar = FindToolBarWith(r.m_nCommand);
  if (!pToolBar) return;
  QAction* pButton = pToolBar->FindButton(r.m_nCommand);
  if (r.m_nEnable >= 0) pButton->setEnabled(r.m_nEnable > 0);
  if (r.m_nCheck >= 0 && pButton->isCheckable()) pButton->setChecked(r.m_nCheck > 0);
  if (r.m_nCheckStyle >= 0) {
    pButton->setCheckable(r.m_nCheckStyle > 0);
    pButton->setChecked(false);
    pButton->setEnabled(true);
  }
  r.m_nResult = 1;
}

// --- menu bar -------------------------------------------------------------------

void CSPDisplay::FillMenuPopup(size_t popup) {
  SMenuPopup& entry = m_menus[popup];
  entry.m_pMenu->clear();
  const int nPopup = static_cast<int>(popup);
  FillMenu(*entry.m_pMenu, BuildMenuEntries(entry.m_items.Items(), kFirstMenuCommand),
           [this, nPopup](uint32_t id) { OnMenuCommand(nPopup, id); });
}

void CSPDisplay::Handle(display_req::SBuildMenu& r) {
  QMenu* pMenu = m_pFrame->menuBar()->addMenu(QString::fromStdWString(r.m_strName));
  SMenuPopup popup{pMenu, {}};
  popup.m_items.Replace(r.m_items);
  m_menus.push_back(std::move(popup));
  FillMenuPopup(m_menus.size() - 1);
}

void CSPDisplay::Handle(display_req::SSetMenuItemState& r) {
  if (r.m_nCode < 0) return;
  const size_t nPopup = static_cast<size_t>(r.m_nCode / 100);
  if (nPopup >= m_menus.size()) return;
  if (!m_menus[nPopup].m_items.SetItemState(r.m_nCode % 100, r.m_nEnable, r.m_nCheck)) return;
  FillMenuPopup(nPopup);
  r.m_nResult = 1;
}

void CSPDisplay::Handle(display_req::SRemoveMenu& r) {
  m_menus.clear();
  m_pFrame->setMenuBar(nullptr);
  r.m_nResult = 1;
}

// --- the hosted dialog ------------------------------------------------------------

void CSPDisplay::SetCentral(QWidget* pWidget) {
  if (m_pFrame->centralWidget() == pWidget) return;
  // The one taken out stays the frame's, hidden, so that it goes with it.
  if (QWidget* pOld = m_pFrame->takeCentralWidget()) {
    pOld->setParent(m_pFrame.get());
    pOld->hide();
  }
  if (!pWidget) return;
  m_pFrame->setCentralWidget(pWidget);
  pWidget->show();
}

void CSPDisplay::CreateDefaultDialog() {
  if (m_bDialogShown) HideDialog();
  if (m_pDialog && m_pDialog->Widget()) m_pDialog->Widget()->setParent(nullptr);
  if (m_pDock) m_pDock->setWidget(nullptr);
  m_pDialog = MakeHostedDialog(*this);
  m_dialogSize = m_pDialog->WantedSize();  // the empty dialog's, until a layout reports its own
}

void CSPDisplay::HideDialog() {
  QWidget* pWidget = m_pDialog ? m_pDialog->Widget() : nullptr;
  if (!pWidget) return;
  pWidget->hide();
  pWidget->setEnabled(false);
  m_bDialogShown = m_bDialogEnabled = false;
  PlaceDialog();
}

void CSPDisplay::ShowDialog() {
  QWidget* pWidget = m_pDialog ? m_pDialog->Widget() : nullptr;
  if (!pWidget) return;
  m_bDialogShown = true;
  m_bDialogEnabled = false;
  pWidget->setEnabled(false);
  PlaceDialog();
  pWidget->show();
}

void CSPDisplay::PlaceDialog() {
  QWidget* pDialog = m_pDialog ? m_pDialog->Widget() : nullptr;
  const bool bGraphs = (Type() == 0 || Type() == 4) && m_pContainer && m_layout.m_nCellCount > 0;
  // Out of the splitter first; the splitter goes, the container and the
  // dialog stay.
  if (m_pDialogSplitter) {
    if (m_pFrame->centralWidget() == m_pDialogSplitter) m_pFrame->takeCentralWidget();
    if (m_pContainer) m_pContainer->setParent(m_pFrame.get());
    if (pDialog) pDialog->setParent(m_pFrame.get());
    delete m_pDialogSplitter;
    m_pDialogSplitter = nullptr;
  }
  if (!bGraphs) {
    // The dialog alone fills the frame.
    if (m_bDialogShown && pDialog) SetCentral(pDialog);
    else if (m_pContainer) SetCentral(m_pContainer);
    return;
  }
  if (m_nFlags & 2u) {
    SetCentral(m_pContainer);
    if (!m_pDock) {
      m_pDock = new QDockWidget(QStringLiteral("docked dialog"), m_pFrame.get());
      m_pDock->setObjectName(QStringLiteral("docked dialog"));
      Qt::DockWidgetArea area = Qt::BottomDockWidgetArea;
      switch (m_layout.m_nDialogSide) {
        case SDisplayLayout::kDialogAbove: area = Qt::TopDockWidgetArea; break;
        case SDisplayLayout::kDialogLeft: area = Qt::LeftDockWidgetArea; break;
        case SDisplayLayout::kDialogRight: area = Qt::RightDockWidgetArea; break;
        default: break;
      }
      m_pFrame->addDockWidget(area, m_pDock);
    }
    if (pDialog && m_pDock->widget() != pDialog) m_pDock->setWidget(pDialog);
    m_pDock->setVisible(m_bDialogShown);
    return;
  }
  if (!m_bDialogShown || !pDialog) {
    SetCentral(m_pContainer);
    return;
  }
  const int nSide = m_layout.m_nDialogSide;
  const bool bRows = nSide == SDisplayLayout::kDialogAbove || nSide == SDisplayLayout::kDialogBelow;
  const bool bDialogFirst = nSide == SDisplayLayout::kDialogAbove || nSide == SDisplayLayout::kDialogLeft;
  if (m_pFrame->centralWidget() == m_pContainer) m_pFrame->takeCentralWidget();
  m_pDialogSplitter = new QSplitter(bRows ? Qt::Vertical : Qt::Horizontal);
  m_pDialogSplitter->setHandleWidth(m_layout.m_nSplitterWidth);
  m_pDialogSplitter->setChildrenCollapsible(false);
  m_pDialogSplitter->addWidget(bDialogFirst ? pDialog : m_pContainer);
  m_pDialogSplitter->addWidget(bDialogFirst ? static_cast<QWidget*>(m_pContainer) : pDialog);
  // The dialog keeps its size when the display is resized.
  m_pDialogSplitter->setStretchFactor(bDialogFirst ? 0 : 1, 0);
  m_pDialogSplitter->setStretchFactor(bDialogFirst ? 1 : 0, 1);
  m_pFrame->setCentralWidget(m_pDialogSplitter);
  const QSize want = m_pDialog->WantedSize();
  const int nDialog = bRows ? want.height() : want.width();
  const int nTotal = bRows ? m_pDialogSplitter->height() : m_pDialogSplitter->width();
  const int nRest = std::max(0, nTotal - nDialog - m_pDialogSplitter->handleWidth());
  m_pDialogSplitter->setSizes(bDialogFirst ? QList<int>{nDialog, nRest} : QList<int>{nRest, nDialog});
  m_pContainer->show();
}

void CSPDisplay::Handle(display_req::SGetClientSize& r) {
  const QWidget* pClient = m_pFrame ? m_pFrame->centralWidget() : nullptr;
  if (!pClient) return;
  r.m_nWidth = pClient->width();
  r.m_nHeight = pClient->height();
}

void CSPDisplay::Handle(display_req::SPrint& r) {
  // The shell goes on at once: the page (and a message box) may take long.
  if (!m_pFrame) return Print(r.m_pPrinter, r.m_nPictureMode);
  QTimer::singleShot(0, m_pFrame.get(),
                     [this, pPrinter = r.m_pPrinter, mode = r.m_nPictureMode] { Print(pPrinter, mode); });
}

void CSPDisplay::Print(const std::shared_ptr<QPrinter>& pPrinter, int mode) {
  const PagePicture picture = MetafilePicture(CreateMetafile(mode));
  if (pPrinter) PrintPage(*pPrinter, GetPrintTitle(), picture);
  else PrintOnSettingsPrinter(GetPrintTitle(), picture);
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (m_pOwnerLink->m_pOwner) m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kDeviceStop, 0);
}

platform::Size CSPDisplay::GetPictureSize() const {
  const QRect client = PictureParts().m_client;
  return {client.width(), client.height()};
}

std::wstring CSPDisplay::GetPrintTitle() const {
  return PrintTitle(m_pFrame ? m_pFrame->windowTitle().toStdWString() : std::wstring(), std::time(nullptr));
}

void CSPDisplay::OnDialogResized(QSize size) {
  if (IsClosing() || size == m_dialogSize) return;
  m_dialogSize = size;
  if (IsDialogOnly()) FitFrameToDialog();
  // Placed again once the dialog's request is done; gone with the frame.
  QMetaObject::invokeMethod(
      m_pFrame.get(), [this] {
        if (m_bDialogShown && !IsClosing()) PlaceDialog();
      },
      Qt::QueuedConnection);
}

void CSPDisplay::FitFrameToDialog() {
  if (m_pFrame->isMaximized() || m_pFrame->isFullScreen()) return;
  int nBars = 0;
  for (const CSPToolBar* pToolBar : m_toolBars) nBars += pToolBar->sizeHint().height();
  // The menu bar sits inside the Qt frame, above its client area.
  const QWidget* pMenuBar = m_pFrame->menuWidget();
  const int nMenu = pMenuBar && !pMenuBar->isHidden() ? pMenuBar->sizeHint().height() : 0;
  m_pFrame->resize(m_dialogSize.width() + nBars, m_dialogSize.height() + nBars + nMenu);
}

void CSPDisplay::ToggleDialogFocus() {
  QWidget* pDialog = m_pDialog ? m_pDialog->Widget() : nullptr;
  const bool bInDialog = pDialog && pDialog->isAncestorOf(QApplication::focusWidget());
  if (bInDialog && m_pContainer) m_pContainer->setFocus(Qt::OtherFocusReason);
  else if (pDialog && m_bDialogShown) pDialog->setFocus(Qt::OtherFocusReason);
}

void CSPDisplay::Handle(display_req::SSetDialogSender& r) {
  std::lock_guard lock(m_pOwnerLink->m_lock);
  m_pOwnerLink->m_pDialogSender = r.m_pSender;
}

void CSPDisplay::Handle(display_req::SGetDialogState& r) {
  {
    std::lock_guard lock(m_pOwnerLink->m_lock);
    r.m_pSender = m_pOwnerLink->m_pDialogSender;
  }
  QWidget* pWidget = m_pDialog ? m_pDialog->Widget() : nullptr;
  r.m_bWindow = pWidget && (m_bDialogShown || m_pDialog->HasWindow());
  r.m_bVisible = r.m_bWindow && m_bDialogShown;
  r.m_bEnabled = r.m_bVisible && m_bDialogEnabled;
  r.m_bDialogOnly = IsDialogOnly();
}

void CSPDisplay::Handle(display_req::SSetDialogPane& r) {
  // The pane may make the dialog's controls now, for the waiting shell.
  if (m_pDialog) m_pDialog->SetRequester(r.m_pShell);
  SetDialogPane(r);
  if (m_pDialog) m_pDialog->SetRequester(nullptr);
}

void CSPDisplay::SetDialogPane(display_req::SSetDialogPane& r) {
  QWidget* pWidget = m_pDialog ? m_pDialog->Widget() : nullptr;
  const bool bVisible = pWidget && m_bDialogShown;
  if (!r.m_bShow && bVisible) return;
  if (r.m_bShow && !bVisible) ShowDialog();
  switch (r.m_nMode) {
    case 0: CreateDefaultDialog(); break;
    case 1: HideDialog(); break;
    case 2: ShowDialog(); break;
    case 3:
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

// --- joystick ---------------------------------------------------------------------

void CSPDisplay::OpenJoystick() {
  m_pJoystick = platform::Joystick::OpenFirst();
  if (!m_pJoystick) {
    platform::ShowMessageBox(L"Failed to initialise joystick", L"Zeq", platform::MB_OK);
    m_nKind &= ~8u;
    return;
  }
  auto* pTimer = new QTimer(m_pFrame.get());
  QObject::connect(pTimer, &QTimer::timeout, m_pFrame.get(), [this] { PollJoystick(); });
  pTimer->start(kJoystickInterval);
}

void CSPDisplay::PollJoystick() {
  if (!m_pJoystick) return;
  const uint32_t nButtons = m_pJoystick->Buttons();
  const int nDirection = m_pJoystick->Direction();
  if (!m_pJoystick->Poll()) {
    platform::ShowMessageBox(L"Failed to get joystick device state", L"Zeq", platform::MB_OK);
    m_pJoystick.reset();
    return;
  }
  std::lock_guard lock(m_pOwnerLink->m_lock);
  if (!m_pOwnerLink->m_pOwner) return;
  if (m_pJoystick->Buttons() != nButtons)
    m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kJoystickButton, m_pJoystick->Buttons());
  if (m_pJoystick->Direction() != nDirection)
    m_pOwnerLink->m_pOwner->Post(m_pOwnerLink->m_pSender, shell_msg::kJoystickPov,
                                        static_cast<uintptr_t>(static_cast<intptr_t>(m_pJoystick->Direction())));
}
