#pragma once

#include <string>

namespace platform {

// The system's text for an error number ("No such file or directory").
std::wstring ErrorText(int error);

}  // namespace platform
