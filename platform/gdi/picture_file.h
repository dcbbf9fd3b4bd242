#pragma once

#include <string>

#include "platform/draw/metafile_writer.h"

namespace platform {

// Picture file formats, numbered as the print settings keep them.
enum PictureFormat : int { kPictureEmf = 0, kPictureBmp = 1, kPicturePng = 2 };

// Writes the picture to the file (a native UTF-8 path): the enhanced
// metafile itself, or the picture played at its client size as an 8-bit
// bitmap or palette PNG when its colours fit a table of 256, else as a
// 24-bit bitmap or true-colour PNG. The file is written under
// a new name and renamed, so a failure leaves no partial file and an
// existing file as it was. False when the picture is empty, the format is
// none of these, libpng fails or the file cannot be written; pError, where
// given, then gets the system's error for a file that could not be written
// (else 0) and pTemporaryRefused whether the temporary file beside it was
// refused rather than the file itself.
bool SavePictureFile(const MetafileWriter& picture, const std::string& path, int format, int* pError = nullptr,
                     bool* pTemporaryRefused = nullptr);

}  // namespace platform
