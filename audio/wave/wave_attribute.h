#pragma once

#include <string>

class CShell;
class CShellWave;

// The attributes of a WAVE item ("!TYPE", "!LENGTH", "!SIGNAL", ... or their
// positions); with a count of -1 the item's one-line description.
void ReadWaveAttribute(CShell& shell, std::wstring& text, int count, const std::wstring* args, CShellWave& item);
