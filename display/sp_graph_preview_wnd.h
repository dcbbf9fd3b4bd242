#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/draw/metafile_writer.h"

// A window that shows a picture stretched over its client area, titled
// "Zeq Graphic Print Preview". It blocks its owner until it is closed
// (Escape closes it) and then gives the owner the focus back.
class CSPGraphPreviewWnd : public QWidget {
 public:
  // The window, with its client area of the given size, shown at once and
  // deleted when closed. A null picture shows an empty window.
  static CSPGraphPreviewWnd* CreatePreview(std::unique_ptr<platform::MetafileWriter> pPicture, QSize client,
                                           QWidget* pOwner);
  ~CSPGraphPreviewWnd() override;

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;

 private:
  CSPGraphPreviewWnd(std::unique_ptr<platform::MetafileWriter> pPicture, QWidget* pOwner);

  std::unique_ptr<platform::MetafileWriter> m_pPicture;
  QPointer<QWidget> m_pOwner;
};
