#pragma once

#include <string>

namespace platform {

// True once a thread could be started for the bus: Qt carries every bus
// connection in a thread of its own, which it starts with the first and
// waits for without end where it cannot start. False, with the reason in
// `error`, while no thread can be had. From any thread.
bool BusThreadAvailable(std::wstring& error);

}  // namespace platform
