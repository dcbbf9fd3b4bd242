#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/files/system_path.h"

namespace platform {

// What a path names, as far as the system tells it without opening the
// file: a FIFO or a device is told without waiting on it.
enum class EPathKind {
  kRegular,
  kFolder,
  kFifo,
  kDevice,
  kSocket,
  kProcFile,       // a file of /proc: written in place, never replaced
  kMissing,        // its folder exists, the file does not
  kMissingFolder,  // a folder on the way does not exist or is a file
  kNoPermission,   // a folder on the way may not be searched
  kLinkLoop,
  kBadName,        // too long
  kNoName,         // holds a character that no file name can carry (see NativeFormOf)
};

// Which of a command's files a refusal concerns.
// A folder side is the folder that holds the path, where the folder, not
// the file, refused (a rename into a folder that may not be written).
// The holding folder is that of a path a command makes or removes (a
// folder of MKDIR) where that folder takes no change.
enum class EPathSide { kFile, kSource, kDestination, kTemporary, kSourceFolder, kDestinationFolder, kHoldingFolder };

// The folder of a native path ("." for a bare name).
std::string FolderOf(const std::string& nativePath);

// The file a write to the native path reaches: a symbolic link followed to
// its final target, as open follows it (a relative link read against the
// link's own folder), so that the target is written and the link stays; a
// dangling link names the file a write makes. status is the target's where
// exists. false with errno for a loop of links or a path that names
// nothing a file may take (target then as far as it was followed).
bool ResolveLinks(const std::string& path, std::string& target, struct stat& status, bool& exists);

// The kind of the native (UTF-8, slash-separated) path, by its status.
EPathKind KindOfPath(const std::string& nativePath);

// The words that tell the kind after the path ("is a FIFO"); empty for a
// regular file, whose kind explains nothing.
std::wstring_view PathKindWords(EPathKind kind);

// The one line that names a refused path: the side, the path as the macro
// gave it, its kind where that explains the refusal, and the system's text
// for error (none for 0): "the destination 'nofolder/x.txt' lies in a folder
// that does not exist: No such file or directory"; where a link leads into
// that folder, the line names it ("... does not exist ('/a/nofolder')").
// The temporary side names the file it was to replace.
std::wstring PathRefusal(EPathSide side, std::wstring_view path, EPathKind kind, int error);
// The same with the kind read from the path now.
std::wstring PathRefusal(EPathSide side, std::wstring_view path, int error);

}  // namespace platform
