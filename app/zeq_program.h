#pragma once

// The program from its command line to its exit status: main's whole work,
// also for tests that run it in a process of their own.
int RunZeqProgram(int argc, char** argv);
