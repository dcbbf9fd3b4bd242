#pragma once

#include <string>

#include "platform/draw/metafile_writer.h"

namespace platform {

// The desktop clipboard as Unicode text. GUI thread only: other threads ask
// the GUI thread to call these.

// The clipboard's text; false when it holds none. With emptyAfter the
// clipboard is cleared once the text was taken.
bool ReadClipboardText(std::wstring& text, bool emptyAfter);
// Replaces the clipboard's content with the text; false without a clipboard.
bool WriteClipboardText(const std::wstring& text);
// Replaces the clipboard's content with the picture as an image of its
// client size; false for an empty picture or without a clipboard.
bool WriteClipboardPicture(const MetafileWriter& picture);

}  // namespace platform
