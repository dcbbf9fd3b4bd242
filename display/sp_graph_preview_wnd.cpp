/*
 * Shows a recorded picture in a window of its own. CreatePreview() builds, sizes, centres and
 * shows it; each paint replays the picture over the current client rectangle, so resizing rescales
 * it, and the destructor activates the owner again.
 */
#include "display/sp_graph_preview_wnd.h"

#include <QKeyEvent>
#include <QPainter>

#include "platform/gdi/metafile_player.h"

CSPGraphPreviewWnd::CSPGraphPreviewWnd(std::unique_ptr<platform::MetafileWriter> pPicture, QWidget* pOwner)
    : QWidget(pOwner, Qt::Window), m_pPicture(std::move(pPicture)), m_pOwner(pOwner) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  setWindowTitle(QStringLiteral("Zeq Graphic Print Preview"));
}

CSPGraphPreviewWnd* CSPGraphPreviewWnd::CreatePreview(std::unique_ptr<platform::MetafileWriter> pPicture,
                                                      QSize client, QWidget* pOwner) {
  auto* pWindow = new CSPGraphPreviewWnd(std::move(pPicture), pOwner);
  // At least one pixel each way: a client of 0 x 300 opens as 1 x 300.
  pWindow->resize(client.expandedTo({1, 1}));
  if (pOwner) pWindow->move(pOwner->geometry().center() - pWindow->rect().center());
  pWindow->show();
  return pWindow;
}

CSPGraphPreviewWnd::~CSPGraphPreviewWnd() {
  // A QPointer turns null when its widget goes, so an owner destroyed first is skipped.
  if (m_pOwner) m_pOwner->activateWindow();
}

void CSPGraphPreviewWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(backgroundRole()));
  if (m_pPicture) platform::PlayMetafile(*m_pPicture, painter, QRectF(rect()));
}

void CSPGraphPreviewWnd::keyPressEvent(QKeyEvent* pEvent) {
  if (pEvent->key() == Qt::Key_Escape) close();
  else QWidget::keyPressEvent(pEvent);
}
