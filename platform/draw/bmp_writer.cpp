#include "platform/draw/bmp_writer.h"

#include <cstdint>

namespace platform {
namespace {

void U16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void U32(std::string& out, uint32_t v) {
  U16(out, v & 0xFFFF);
  U16(out, v >> 16);
}

}  // namespace

std::string EncodeBmp(const IndexedPicture& picture) {
  const auto n = static_cast<uint32_t>(picture.colors.size());
  const uint32_t imageSize = static_cast<uint32_t>(picture.stride) * static_cast<uint32_t>(picture.height);
  const uint32_t bitsOffset = 54 + 4 * n;
  std::string out;
  out.reserve(bitsOffset + imageSize);
  out += "BM";
  U32(out, imageSize + bitsOffset);
  U32(out, 0);
  U32(out, bitsOffset);
  U32(out, 40);
  U32(out, static_cast<uint32_t>(picture.width));
  U32(out, static_cast<uint32_t>(picture.height));
  U16(out, 1);
  U16(out, 8);
  U32(out, 0);  // no compression
  U32(out, 0);  // image size: may be 0 for uncompressed bitmaps
  U32(out, 0);
  U32(out, 0);
  U32(out, n);
  U32(out, 0);
  for (Color c : picture.colors) {
    out.push_back(static_cast<char>(BlueOf(c)));
    out.push_back(static_cast<char>(GreenOf(c)));
    out.push_back(static_cast<char>(RedOf(c)));
    out.push_back('\0');
  }
  for (int y = picture.height - 1; y >= 0; --y)
    out.append(reinterpret_cast<const char*>(picture.indices.data()) + static_cast<size_t>(y) * picture.stride,
               static_cast<size_t>(picture.stride));
  return out;
}

}  // namespace platform
