/*
 * Asks the user where to save a picture, and reads the picture's format back from the extension of
 * a path.
 */
#include "display/picture_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/gdi/picture_file.h"
#include "platform/ui/modal_loops.h"

std::string AskPictureFileName(QWidget* pOwner) {
  QFileDialog dialog(pOwner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension becomes a .png one, which PictureFormatOf then reads as PNG.
  dialog.setDefaultSuffix(QStringLiteral("png"));
  dialog.setNameFilters({QStringLiteral("Portable Network Graphics (*.png)"), QStringLiteral("Windows Bitmap (*.bmp)"),
                         QStringLiteral("Windows Enhanced Metafile (*.emf)")});
  if (platform::ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

int PictureFormatOf(const std::string& path) {
  // Only the part after the last dot counts: "plot.v2.emf" gives "EMF", while "plot" gives an
  // empty suffix and so PNG.
  const QString suffix = QFileInfo(QFile::decodeName(path.c_str())).suffix().toUpper();
  if (suffix == QLatin1String("EMF")) return platform::kPictureEmf;
  if (suffix == QLatin1String("BMP")) return platform::kPictureBmp;
  return platform::kPicturePng;
}
