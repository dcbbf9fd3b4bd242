// Requests of the sample command, as the return-code check sees them: a
// code defined here and handed on by the command, which it must report,
// beside a limit that the command only compares with.
#pragma once

#include <cstdint>

namespace sample_req {

inline constexpr int32_t kNoSuchThing = 187;
inline constexpr int32_t kMaxThings = 20;

}  // namespace sample_req
