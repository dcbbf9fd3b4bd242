#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "graph/picture_size_exchange.h"
#include "platform/draw/metafile_writer.h"

class CSPGraphPreviewWnd;
class QButtonGroup;
class QCheckBox;
class QSpinBox;

// The graph's "Copy/Print..." choice: what to do (copy, print, save), with
// which area (the graph or its whole display), in which colours, and the
// picture's size in pixels, with a preview of the picture. It starts from
// the print settings and stores the choices there when confirmed.
class CSPGraphCopyPrintSelectDlg : public QDialog {
 public:
  enum Command { kCopy = 0, kPrint = 1, kSave = 2 };
  enum Area { kGraph = 0, kDisplay = 1 };
  // The sizes of the graph and of its display (empty: no display) and the
  // pictures of either area in a picture mode.
  struct SSources {
    QSize m_graphSize;
    QSize m_displaySize;
    std::function<std::unique_ptr<platform::MetafileWriter>(int area, int mode)> m_picture;
  };

  explicit CSPGraphCopyPrintSelectDlg(SSources sources, QWidget* pParent = nullptr);

  int GetCommand() const;
  int GetArea() const;
  int GetPictureMode() const;
  QSize GetPixelSize() const;
  QButtonGroup* Areas() const { return m_pAreas; }
  QSpinBox* WidthEdit() const { return m_pWidth; }
  QSpinBox* HeightEdit() const { return m_pHeight; }
  QCheckBox* KeepAspect() const { return m_pKeepAspect; }
  // Opens the preview of the chosen area, colours and size.
  CSPGraphPreviewWnd* ShowPreview();

  void accept() override;

 private:
  // The pixel size of an area: that window's, 100 by 100 without one.
  QSize AreaSize(int area) const;
  void OnAreaChosen();
  void OnSizeTyped();

  SSources m_sources;
  QButtonGroup* m_pCommands = nullptr;
  QButtonGroup* m_pAreas = nullptr;
  QButtonGroup* m_pColours = nullptr;
  QSpinBox* m_pWidth = nullptr;
  QSpinBox* m_pHeight = nullptr;
  QCheckBox* m_pKeepAspect = nullptr;
  SPixelSize m_size;          // the size as last exchanged
  double m_dProportion = 0;   // width / height kept; 0: take it from the size
};
