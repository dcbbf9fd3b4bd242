#pragma once

#include <string>

namespace platform {

// Inside a catch block: whether the exception being handled says that memory
// ran out, a failed allocation or a size beyond what a container can hold.
// The places that keep the program alive after such a failure (a statement,
// a circuit's run, a plot worker) catch everything and rethrow the rest.
bool IsOutOfMemory() noexcept;
// Inside a catch block: the reason the system gave, when the exception
// being handled is a refusal of the system's (std::system_error: a thread
// that cannot be started, above all); empty otherwise.
std::string SystemRefusal();
// Inside a catch block: either of the two. Handlers outside any statement
// drop what met one, where it would have ended the program.
bool IsRefusal() noexcept;

}  // namespace platform
