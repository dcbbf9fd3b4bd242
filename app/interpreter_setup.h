#pragma once

class CShellServices;
class CShellEnvHooks;

// The interpreter, source loader and item links of this program, living as
// long as the process (the environment and its shells outlive the dialog's
// start-up code and are gone before these).
CShellServices& GetInterpreterServices();
CShellEnvHooks& GetEnvironmentHooks();
// Builds the command table and links the TABLE items to the shells and to
// the desktop clipboard. Called once before any shell runs.
void InstallInterpreter();
