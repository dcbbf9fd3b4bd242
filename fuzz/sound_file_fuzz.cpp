// Sound file headers and directories: the bytes become a file that is
// opened, read from start to end (and beyond it), and whose segment
// directory is read.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/files/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // A file in memory, opened by its /proc path: nothing is left on disk,
  // not even when a run stops at a fault.
  static const int fd = ::memfd_create("zeq-sound-fuzz", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, pData, nSize, 0) != static_cast<ssize_t>(nSize)) return 0;
  CSoundFile file;
  if (file.Open(std::wstring(path.begin(), path.end()), CSoundFile::kReadOnly, 0, 0.0, 0, nullptr) != 0) return 0;
  std::vector<uint8_t> buffer(static_cast<size_t>(file.GetBufferFrameBytes()) * 64);
  int64_t frames = file.GetFrameCount();
  for (int64_t first = 0; first <= frames && first < 4096; first += 64) file.ReadFrames(first, 64, buffer.data());
  file.ReadSegmentDirectory();
  file.Close();
  return 0;
}
