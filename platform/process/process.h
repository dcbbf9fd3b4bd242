#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program with an argument vector: args[0] is the program, found
// along PATH when it holds no "/", and is also the program's own name in its
// argument vector. Nothing passes through a command interpreter. With bWait
// the call waits for the program's end; a program not waited for is reaped
// in the background. True when the program started; nValue is then its exit
// code (128 + the signal for a program killed by one) or, when not waited
// for, its process id. False with the errno value in nValue otherwise.
bool StartProcess(const std::vector<std::wstring>& args, bool bWait, int& nValue);

// Passes a signal that ends the program on to the programs that StartProcess
// calls are waiting for, so that the waits end with them; a program started
// to be waited for after this call gets it as soon as it starts. Programs
// not waited for are left to run.
void SignalWaitedPrograms(int signal);

// Opens a file or address with the desktop's viewer, not waiting for it.
bool OpenWithDesktop(const std::wstring& target);

}  // namespace platform
