#pragma once

#include <string>
#include <utility>

#include "audio/wave/shell_wave.h"
#include "items/table/shell_table.h"
#include "spu/atom_test_harness.h"

// Sets an F0AC atom up as the pitch benchmarks run it: wave w into table f0,
// pitch between 75 and 600 Hz with the usual costs and thresholds.
inline void SetUpF0acAtom(CAtomHarness& h, CShellWave* wave, CShellTable* table) {
  h.AddItem(L"w", CShellWave::kTypeCode, wave);
  h.AddItem(L"f0", CShellTable::kTypeCode, table);
  h.SetConstant(L"WaveItem", std::wstring(L"w"));
  h.SetConstant(L"F0Table", std::wstring(L"f0"));
  const std::pair<const wchar_t*, double> settings[] = {
      {L"MinimumPitch", 75},       {L"MaximumPitch", 600},      {L"PeriodsPerWindow", 3},
      {L"MaxNCandidates", 15},     {L"SilenceThreshold", 0.03}, {L"VoicingThreshold", 0.45},
      {L"OctaveCost", 0.01},       {L"OctaveJumpCost", 0.35},   {L"VoicedUnvoicedCost", 0.14}};
  for (const auto& [name, value] : settings) h.SetConstant(name, value);
}
