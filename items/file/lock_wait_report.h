#pragma once

#include <string>
#include <string_view>

class CShell;

// What a statement says when its write to a text file meets another
// program's lock on the file. writer names the statement ("WRITE to f").

// A line in the program's log, once the wait has lasted a second.
void LogLockWait(CShell& shell, std::wstring_view writer, const std::wstring& path);
// The end signal ended the wait, for the lock or (stream) for a stream that
// took no more: the rows the statement did not write (or not whole) are
// named on standard error at the program's end.
void NoteEndedInLockWait(CShell& shell, std::wstring_view writer, const std::wstring& path, std::wstring_view rows,
                         bool stream);
