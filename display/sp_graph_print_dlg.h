#pragma once

#include <QPrintDialog>
#include <memory>

#include "graph/picture_size_exchange.h"
#include "shell/core/print_settings.h"

class CPrintPreviewButton;
class QButtonGroup;
class QDoubleSpinBox;
class QPrinter;

// The print dialog of graphs and displays: the desktop's print dialog with
// a page-layout tab (size mode, margins and free size in centimetres) and a
// live sketch of where the picture lands on the sheet. It starts from the
// print settings and stores the choices there when confirmed. Free width
// and height keep the picture's proportions.
class CSPGraphPrintDlg : public QPrintDialog {
 public:
  // The picture's size in pixels gives its proportions.
  CSPGraphPrintDlg(QPrinter* pPrinter, QSize picture, QWidget* pParent = nullptr);
  ~CSPGraphPrintDlg() override;

  // The tab's fields: size mode 0..5, margins, free size.
  int SizeMode() const;
  void SetSizeMode(int mode);
  QDoubleSpinBox* WidthEdit() const { return m_pWidth; }
  QDoubleSpinBox* HeightEdit() const { return m_pHeight; }
  QDoubleSpinBox* MarginEdit(int side) const { return m_margins[side]; }  // left, right, top, bottom
  CPrintPreviewButton* Preview() const { return m_pPreview; }

  void accept() override;

 protected:
  void childEvent(QChildEvent* pEvent) override;

 private:
  QWidget* CreateLayoutTab();
  void OnWidthTyped();
  void OnHeightTyped();
  // In the size mode that keeps the picture's proportions (3 for a typed
  // width, 4 for a typed height), the other side follows the one typed.
  void FollowTyped(int sizeMode, SCentimetreSize (*follow)(SCentimetreSize, int, int));
  // Enables the edits by the size mode and redraws the sketch.
  void Refresh();
  // The desktop dialog keeps the paper and orientation chosen in its page
  // set-up widgets until it is confirmed: the sketch follows them there.
  void FollowPageSetup();
  QSizeF ChosenPaperMillimetres() const;

  QSize m_picture;
  float m_fHeaderHeight = 1.0f;
  QButtonGroup* m_pSizeModes = nullptr;
  QDoubleSpinBox* m_margins[4] = {};
  QDoubleSpinBox* m_pWidth = nullptr;
  QDoubleSpinBox* m_pHeight = nullptr;
  CPrintPreviewButton* m_pPreview = nullptr;
};

// The printer set up from the print settings: a name ending in ".pdf"
// prints into that file, otherwise the printer of that name or the default.
std::shared_ptr<QPrinter> SettingsPrinterForDialog();

// Shows the print dialog modally in the GUI thread (from any thread) for a
// picture of the given size; the printer chosen, or null when cancelled and
// always without a display.
std::shared_ptr<QPrinter> RunGraphPrintDialog(QSize picture);
