#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/language/text_switch.h"

// The directory part of a path: cut at the last backslash, slash or colon
// (the separator excluded); the whole path when there is none.
std::wstring DirectoryOfPath(std::wstring_view path);

// The folder where a source's include files are looked for when their name
// alone does not open: the source's directory, none for a bare name, whose
// folder is the current one that the name alone was tried in.
std::optional<std::wstring> IncludeDirectoryOf(std::wstring_view sourcePath);

// The name joined to the directory with "/" unless it already ends in a
// separator.
std::wstring JoinPath(std::wstring_view directory, std::wstring_view name);

// "'path' is a folder" when the path names a folder, else empty: the reason
// of a refusal whose code says only that access was denied or that a file
// could not be made. Backslashes count as separators.
std::wstring FolderReason(std::wstring_view path);
// "'path' is a FIFO" when the path names one, else empty, likewise.
std::wstring FifoReason(std::wstring_view path);

// Reads the file's whole content (errno set on failure), as a switch to
// UTF-8 that another program left gives it (see ReadTextFileContent, which
// tells log of what stood beside the file); kSwitchUnreadable when that
// switch's copies cannot be read. Backslashes in the path count as
// separators. onLongLockWait is called once a wait for another program's
// lock on the file has lasted a second.
enum class EReadResult { kOk, kOpenFailed, kReadFailed, kSwitchUnreadable };
EReadResult ReadWholeFile(std::wstring_view path, std::string& bytes, const SwitchLog& log,
                          const std::function<void()>& onLongLockWait = {});
