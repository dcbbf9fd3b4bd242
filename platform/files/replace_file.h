#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// What a failed replace tells beyond errno, for the caller's line.
struct SReplaceFailure {
  // The temporary file beside the target could not be made (errno its
  // reason).
  bool bTemporaryRefused = false;
  // Where a write in place ended short after its room was reserved (a
  // quota, a file system that copies on write): what the file holds now
  // ("'x' written in place only in part: at least 5 of 9 bytes"); else
  // empty.
  std::string inPlacePart;
};

// Gives the file at the path (a native UTF-8 path) exactly this content,
// as a plain write would but without losing the old content on a failure:
// a regular file is replaced by a new file written in the same folder,
// flushed to disk and renamed over it. A symbolic link is followed to its
// final target (a relative one read against its own folder), which is
// replaced, or created where the link dangles; the link stays. An existing
// file keeps its permission bits, a new one gets the usual ones. Where the
// folder takes no new file, a writable file is written in place instead,
// once the room for the whole new content is reserved: a full disk refuses
// it (ENOSPC) with the old content whole. Anything but a regular file (a device, a pipe) is
// written directly and never replaced (a FIFO without a reader refuses at
// once, ENXIO), and whatever a plain write refuses
// (a folder, a file that may not be written) is refused. false with errno
// set when the file could not be written.
[[nodiscard]] bool ReplaceFileContent(const std::string& path, std::string_view content,
                                      SReplaceFailure* pFailure = nullptr);

// The same with the content written by a function, in order, to the
// descriptor of the new file (open for reading too), or of the file itself
// when it is written in place (one that does not block where it is a device
// or a pipe: write it with WriteAll): a function that reads the old file must not
// read behind what it has written. false from the function keeps the old
// file, unless the function failed in place after writing part of it.
// nBytes, the bytes the function writes where the caller knows them (else
// -1: a write in place then builds the content in memory first), is the
// room a write in place reserves. pFailure, where given, tells more of a
// failure.
[[nodiscard]] bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write,
                                   int64_t nBytes = -1, SReplaceFailure* pFailure = nullptr);

}  // namespace platform
