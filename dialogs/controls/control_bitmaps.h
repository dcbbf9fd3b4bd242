#pragma once

#include <QImage>
#include <cstdint>
#include <string>

#include "platform/draw/bitmap_file.h"

namespace dialogs {

class CSPCtrl;
struct SDialogItem;

// A loaded picture as an image.
QImage ImageOf(const platform::Bitmap& bitmap);

// Shows a picture file on a button or a static and gives it the tooltip
// (when not empty). A file that cannot be loaded, or a control of another
// kind, leaves or puts the text back; false then. The item's style follows.
bool SetCtrlBitmapFile(SDialogItem& item, CSPCtrl& ctrl, const std::wstring& path, const std::wstring& tooltip,
                       const platform::BitmapLoader& loader);
// The same with the picture of a toolbar button (4001 and up). Without a
// tooltip given a button takes the button's own.
bool SetCtrlBitmapResource(SDialogItem& item, CSPCtrl& ctrl, uint32_t resource, const std::wstring* pTooltip);

}  // namespace dialogs
