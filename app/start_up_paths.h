#pragma once

#include <string>

// Where the program finds itself and its temporary folder at start-up.

// The full path of the running executable, empty when it cannot be read.
std::wstring ExecutablePath();
// The executable's base name (the DDE service name).
std::wstring ApplicationName();
// The folder part of the path, up to the last "/" or "\" (exclusive); the
// first character is never taken as that separator, so "/zeq" gives "".
std::wstring RootFromExecutablePath(const std::wstring& path);
// TEMP, else TMPDIR, else "/tmp".
std::wstring TempDirectory();
