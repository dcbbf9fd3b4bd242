#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Inside a catch block: whether the exception being handled says that memory
// ran out, a failed allocation or a size beyond what a container can hold.
// The places that keep the program alive after such a failure (a statement,
// a circuit's run, a plot worker) catch everything and rethrow the rest.
bool IsOutOfMemory() noexcept;
// Inside a catch block: the reason the system gave, when the exception
// being handled is a refusal of the system's (std::system_error: a thread
// that cannot be started, above all, "cannot start a thread: " and the
// system's words); empty otherwise.
std::string SystemRefusal();
// Inside a catch block: whether memory ran out, or the system refused the
// resources of a thread. Handlers outside any statement drop what met one,
// where it would have ended the program; other faults they pass on.
bool IsRefusal() noexcept;

// "1 message", "2 messages".
std::wstring CountOf(size_t count, const wchar_t* one, const wchar_t* many);
// The one line a handler tells what it dropped with once memory allows:
// "memory ran out: 2 log lines were dropped"; `things` (CountOf's, joined)
// name `total` things.
std::wstring DroppedLine(const std::wstring& things, size_t total);

}  // namespace platform
