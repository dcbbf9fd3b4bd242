#pragma once

#include "platform/draw/bitmap_file.h"

namespace platform {

// Loads pictures through Qt's image readers.
class ImageBitmapLoader : public BitmapLoader {
 public:
  bool LoadBitmapFile(const std::wstring& path, Bitmap& out) const override;
};

}  // namespace platform
