#pragma once

#include <string>
#include <string_view>

class CShell;
class CShellWave;

// Attribute keywords in index order.
enum WaveAttribute : int {
  kWaveType, kWaveBegin, kWaveLength, kWaveChannels, kWaveRate, kWaveDevice, kWavePosition, kWaveProgress,
  kWaveInDevices, kWaveInSelected, kWaveOutDevices, kWaveOutSelected, kWaveInCaps, kWaveOutCaps, kWaveSignal,
  kWavePlayGain, kWavePlayRate, kWaveCode, kWaveMessage,
};
// The keyword an argument selects ("!" and a prefix, or a position), or -1.
int WaveAttributeKeyword(std::wstring_view argument);

// The attributes of a WAVE item ("!TYPE", "!LENGTH", "!SIGNAL", ... or their
// positions); with a count of -1 the item's one-line description.
void ReadWaveAttribute(CShell& shell, std::wstring& text, int count, const std::wstring* args, CShellWave& item);
