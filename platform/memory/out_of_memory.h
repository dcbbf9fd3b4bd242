#pragma once

namespace platform {

// Inside a catch block: whether the exception being handled says that memory
// ran out, a failed allocation or a size beyond what a container can hold.
// The places that keep the program alive after such a failure (a statement,
// a circuit's run, a plot worker) catch everything and rethrow the rest.
bool IsOutOfMemory() noexcept;

}  // namespace platform
