// Sound file headers and directories: the bytes become a file that is
// opened, read from start to end (and beyond it), and whose segment
// directory is read.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/files/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const std::string path = "/tmp/zeq-sound-fuzz-" + std::to_string(::getpid()) + ".wav";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(pData, 1, nSize, out);
  std::fclose(out);
  CSoundFile file;
  if (file.Open(std::wstring(path.begin(), path.end()), CSoundFile::kReadOnly, 0, 0.0, 0, nullptr) != 0) return 0;
  std::vector<uint8_t> buffer(static_cast<size_t>(file.GetBufferFrameBytes()) * 64);
  int64_t frames = file.GetFrameCount();
  for (int64_t first = 0; first <= frames && first < 4096; first += 64) file.ReadFrames(first, 64, buffer.data());
  file.ReadSegmentDirectory();
  file.Close();
  return 0;
}
