#pragma once

#include <cstdint>
#include <vector>

#include "graph/function.h"
#include "graph/spectrum_data_set.h"

// The common base of the spectrogram plots: a plotted function bound to a
// spectrum data set, with a cached picture.
class CSpecFunction : public CFunction {
 public:
  CSpecFunction(std::wstring name, CSpecDataSet* set, bool ownRange)
      : CFunction(std::move(name), ownRange), m_set(set) {}
  // Forgets the picture; the next paint starts a new one.
  virtual void ResetImage() = 0;

 protected:
  CSpecDataSet* m_set;
};

// An 8-bit picture whose bytes are palette indices, rows top down.
struct IndexBitmap {
  int width = 0, height = 0, stride = 0;
  std::vector<uint8_t> bits;

  void Create(int w, int h) {
    width = w;
    height = h;
    stride = (w + 3) & ~3;
    bits.assign(size_t(stride) * h, 0);
  }
  bool Exists() const { return width > 0; }
  void Clear() { *this = IndexBitmap(); }
  platform::IndexedImage View(std::span<const platform::Color> colors) const {
    return {bits.data(), width, height, stride, colors};
  }
};
