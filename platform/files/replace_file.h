#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Gives the file at the path (a native UTF-8 path) exactly this content: the
// content goes to a new file in the same folder, which is flushed to disk and
// then renamed over the old one, so that a failed write never loses the old
// content. A symbolic link is followed (the file it names is replaced); an
// existing file keeps its permission bits, a new one gets the usual ones.
// false with errno set when the file could not be replaced.
bool ReplaceFileContent(const std::string& path, std::string_view content);

// The same with the content written by a function to the new file's
// descriptor; false from the function keeps the old file.
bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& write);

}  // namespace platform
