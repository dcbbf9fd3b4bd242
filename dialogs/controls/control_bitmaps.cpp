/*
 * Turns a picture file or a toolbar icon into a QImage and puts it on a push button or a static.
 * Both setters end in Show, which changes the control and the style bits of its dialog item
 * together. A null image carries a failure through: it clears the picture and makes the setter
 * return false. The tooltip is touched only after a picture was shown, so a failed call leaves the
 * old one.
 */
#include "dialogs/controls/control_bitmaps.h"

#include "dialogs/controls/dialog_template.h"
#include "dialogs/controls/sp_button.h"
#include "dialogs/controls/sp_static.h"
#include "display/display_icons.h"
#include "shell/core/tool_buttons.h"

namespace dialogs {

namespace {

constexpr uint32_t kButtonBitmapFile = 0xB80;      // picture, centred, at the bottom
constexpr uint32_t kButtonBitmapResource = 0x380;  // picture, centred
constexpr uint32_t kStaticBitmapFile = 0xA0E;      // picture, centred, real size
constexpr uint32_t kStaticBitmapResource = 0x20E;  // picture, centred
constexpr int kToolImageSize = 16;

// Puts the image on the control (a null image puts the text back) and sets
// or clears the item's picture style; false for other controls.
bool Show(SDialogItem& item, CSPCtrl& ctrl, const QImage& image, uint32_t buttonBits, uint32_t staticBits) {
  if (auto* pButton = dynamic_cast<CSPPushButton*>(&ctrl)) {
    pButton->SetBitmap(image);
    // For a resource picture a style of 0x1 becomes 0x381, and a null image brings it back to 0x1.
    item.m_nStyle = image.isNull() ? item.m_nStyle & ~0x380u : item.m_nStyle | buttonBits;
    return !image.isNull();
  }
  if (auto* pStatic = dynamic_cast<CSPStatic*>(&ctrl)) {
    pStatic->SetBitmap(image);
    item.m_nStyle = image.isNull() ? item.m_nStyle & ~0x20Eu : item.m_nStyle | staticBits;
    return !image.isNull();
  }
  return false;
}

}  // namespace

QImage ImageOf(const platform::Bitmap& bitmap) {
  // The loops below index the pixels by width and height alone, so the count has to match exactly;
  // a 2 x 1 picture with one pixel gives a null image.
  if (bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height))
    return {};
  QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
  for (int y = 0; y < bitmap.height; ++y) {
    // Format_RGB32 holds 32 bits a pixel, the size of QRgb, so a row can be written as an array;
    // asking scanLine for each row leaves the row stride to Qt.
    auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.width; ++x) {
      const platform::Color c = bitmap.pixels[static_cast<size_t>(y) * bitmap.width + x];
      pLine[x] = qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
    }
  }
  return image;
}

bool SetCtrlBitmapFile(SDialogItem& item, CSPCtrl& ctrl, const std::wstring& path, const std::wstring& tooltip,
                       const platform::BitmapLoader& loader) {
  platform::Bitmap bitmap;
  const QImage image = loader.LoadBitmapFile(path, bitmap) ? ImageOf(bitmap) : QImage();
  const bool bShown = Show(item, ctrl, image, kButtonBitmapFile, kStaticBitmapFile);
  if (bShown && !tooltip.empty()) ctrl.GetWnd()->setToolTip(QString::fromStdWString(tooltip));
  return bShown;
}

bool SetCtrlBitmapResource(SDialogItem& item, CSPCtrl& ctrl, uint32_t resource, const std::wstring* pTooltip) {
  const QIcon icon = ToolButtonIcon(static_cast<int>(resource));
  const QImage image = icon.isNull() ? QImage() : icon.pixmap(kToolImageSize, kToolImageSize).toImage();
  const bool bShown = Show(item, ctrl, image, kButtonBitmapResource, kStaticBitmapResource);
  if (!bShown) return false;
  std::wstring tooltip;
  // Null and empty differ here: null lets a push button look up the toolbar button's own tooltip,
  // while an empty string leaves the tooltip unchanged. A static gets no such lookup.
  if (pTooltip) {
    tooltip = *pTooltip;
  } else if (dynamic_cast<CSPPushButton*>(&ctrl)) {
    ToolButtonRecord record;
    record.m_nId = resource;
    if (LoadResourceFields(record)) tooltip = record.m_strTooltip;
  }
  if (!tooltip.empty()) ctrl.GetWnd()->setToolTip(QString::fromStdWString(tooltip));
  return true;
}

}  // namespace dialogs
