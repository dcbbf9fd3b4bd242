/*
 * Words the notice that a text file has outgrown what this program reads and passes it to the log
 * given when the file was opened; without a log, no text is built.
 */
#include "shell/language/text_length_limit.h"

#include <cerrno>

#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/language/text_file.h"

std::wstring PastReadableLengthText(std::wstring_view path, int64_t length) {
  return L"'" + std::wstring(path) + L"' is " + std::to_wstring(length) + L" bytes long now, more than the " +
         std::to_wstring(kLongestReadableText) +
         L" bytes this program reads of a text file (NEW FILE answers 107 for it); the rows went in all the same";
}

void LogPastReadableLength(CTextFile& file, int64_t length) {
  if (const SwitchLog& log = file.GetSwitchLog()) {
    // Saved first, since converting the path, building the line and the log's own output can each
    // overwrite errno.
    const int error = errno;
    log(PastReadableLengthText(platform::PathFromSystem(file.GetNativePath()), length));
    errno = error;
  }
}
