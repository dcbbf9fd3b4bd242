/*
 * Moves text and pictures between the program and Qt's clipboard: text crosses as a QString, a
 * picture is rendered to a QImage first. Without a clipboard object each function returns false.
 */
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/gdi/metafile_player.h"
#include "platform/text/utf8.h"

namespace platform {

bool ReadClipboardText(std::wstring& text, bool emptyAfter) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasText()) return false;
  text = data->text().toStdWString();
  // Clearing drops the data that was read, so it comes after the copy into text.
  if (emptyAfter) clipboard->clear();
  return true;
}

bool WriteClipboardText(const std::wstring& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  // As UTF-8 gives it: a name's byte that is not UTF-8 shows as \xE9.
  clipboard->setText(QString::fromStdString(ToUtf8(text)));
  return true;
}

bool WriteClipboardPicture(const MetafileWriter& picture) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QImage image = RenderMetafile(picture);
  // A null image returns before setImage, leaving the clipboard's content as it was.
  if (!clipboard || image.isNull()) return false;
  clipboard->setImage(image);
  return true;
}

}  // namespace platform
