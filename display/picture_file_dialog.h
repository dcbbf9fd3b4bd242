#pragma once

#include <string>

class QWidget;

// The file dialog for saving a picture (PNG, bitmap or enhanced metafile),
// asking before it overwrites; the chosen path (native), empty when cancelled.
std::string AskPictureFileName(QWidget* pOwner);

// The picture format a file name asks for by its extension, in any case:
// "EMF" 0, "BMP" 1, anything else PNG (2).
int PictureFormatOf(const std::string& path);
