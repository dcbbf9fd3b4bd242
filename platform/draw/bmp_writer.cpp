/*
 * Builds uncompressed bitmap files in memory, in 8-bit form with a colour table or in 24-bit form
 * without one. Both encoders let Headers write the first 54 bytes and then append their rows from
 * the last to the first, because the positive height in the header means bottom-up rows.
 */
#include "platform/draw/bmp_writer.h"

#include <cstdint>

namespace platform {
namespace {

// Low byte first, whatever the byte order of the machine.
void U16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void U32(std::string& out, uint32_t v) {
  U16(out, v & 0xFFFF);
  U16(out, v >> 16);
}

// The file and information headers of a picture of the depth, whose rows
// are padded to rowBytes and whose table has n colours.
void Headers(std::string& out, int width, int height, int depth, uint32_t rowBytes, uint32_t n) {
  const uint32_t imageSize = rowBytes * static_cast<uint32_t>(height);
  // 14 bytes of file header, 40 of information header and 4 for each colour: two colours put the
  // bits at 62.
  const uint32_t bitsOffset = 54 + 4 * n;
  out.reserve(bitsOffset + imageSize);
  out += "BM";
  U32(out, imageSize + bitsOffset);
  U32(out, 0);
  U32(out, bitsOffset);
  U32(out, 40);
  U32(out, static_cast<uint32_t>(width));
  U32(out, static_cast<uint32_t>(height));
  U16(out, 1);
  U16(out, static_cast<uint32_t>(depth));
  U32(out, 0);  // no compression
  U32(out, 0);  // image size: may be 0 for uncompressed bitmaps
  U32(out, 0);
  U32(out, 0);
  U32(out, n);
  U32(out, 0);
}

}  // namespace

std::string EncodeBmp(const IndexedPicture& picture) {
  std::string out;
  // The stride is written out as the padded row size, so it must already be a multiple of four.
  Headers(out, picture.width, picture.height, 8, static_cast<uint32_t>(picture.stride),
          static_cast<uint32_t>(picture.colors.size()));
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

std::string EncodeTrueColorBmp(int width, int height, const uint8_t* pixels, int stride) {
  // Rounded up to four bytes: 3 pixels take 9 bytes and are padded to 12.
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::string out;
  Headers(out, width, height, 24, static_cast<uint32_t>(rowBytes), 0);
  for (int y = height - 1; y >= 0; --y) {
    const size_t start = out.size();
    out.append(reinterpret_cast<const char*>(pixels) + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 3);
    out.resize(start + rowBytes, '\0');
  }
  return out;
}

}  // namespace platform
