// Circuit texts and the values of their inputs through NEW SPU and a short
// run: every registered atom may be named. The first line holds the input
// values, separated by blanks; the lines after it are the SPU source, its
// header first ("[SPU S A B OUT Y]"). A WAVE item w and TABLE items t
// (extended), p (parameter) and e (extended, no rows) may be named.
#include <cmath>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "atoms/atom_groups.h"
#include "fuzz/fuzz_input.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/spu_test_support.h"
#include "spu/wave_test_support.h"

namespace {

// Longer texts only repeat what short ones reach, more slowly.
constexpr size_t kMaxCircuitText = 2000;
constexpr uintptr_t kCircuitCycles = 4;

std::unique_ptr<CShellTable> FuzzNumberTable(uint32_t nKind, int nRows) {
  auto table = std::make_unique<CShellTable>(nullptr, 3, nKind, 0, 0);
  for (int f = 0; f < 3; ++f) table->DefineField(false, nullptr, f, kFieldNum, L"F" + std::to_wstring(f), 0, 0);
  for (int r = 0; r < nRows; ++r) {
    int32_t row = 0;
    if (!table->AppendRows(row, 1)) break;  // memory refused: a shorter table
    (void)table->SetRowFromText(row,  // a refused row stays empty
                                std::to_wstring(r + 1) + L";" + std::to_wstring(0.5 * r) + L";" + std::to_wstring(-r));
  }
  return table;
}

bool RegisterFuzzAtoms() {
  RegisterAllAtoms();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const bool kRegistered = RegisterFuzzAtoms();
  (void)kRegistered;
  if (nSize > kMaxCircuitText) return 0;
  const std::wstring text = FuzzText(pData, nSize);
  const size_t nFirstLine = text.find(L'\n');
  if (nFirstLine == std::wstring::npos) return 0;
  const std::wstring source = text.substr(nFirstLine + 1);
  if (source.empty() || source[0] != L'[' || source.find(L']') == std::wstring::npos) return 0;

  CFakeSpuHost::SWorld world;
  if (!world.Add(source) || world.sources.empty()) return 0;
  std::vector<float> samples(2048);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(std::sin(0.07 * static_cast<double>(i)));
  std::unique_ptr<CShellWave> wave = MakeWave(1, 8000.0, std::move(samples));
  std::unique_ptr<CShellTable> table = FuzzNumberTable(CShellTable::kExtended, 6);
  std::unique_ptr<CShellTable> parameters = FuzzNumberTable(CShellTable::kParameter, 6);
  std::unique_ptr<CShellTable> empty = FuzzNumberTable(CShellTable::kExtended, 0);
  world.items[L"w"] = {CShellWave::kTypeCode, wave.get()};
  world.items[L"t"] = {CShellTable::kTypeCode, table.get()};
  world.items[L"p"] = {CShellTable::kTypeCode, parameters.get()};
  world.items[L"e"] = {CShellTable::kTypeCode, empty.get()};

  std::vector<std::wstring> words{world.sources.begin()->first, L"s"};
  std::wistringstream values(text.substr(0, nFirstLine));
  for (std::wstring value; values >> value;) words.push_back(value);
  int32_t nCode = 0;
  std::unique_ptr<CShellSPU> pSpu;
  try {
    // NEW refuses a circuit that runs out of memory while it is prepared.
    pSpu = CShellSPU::Create(words, std::make_unique<CFakeSpuHost>(world), true, &nCode);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!pSpu) return 0;
  pSpu->PostCommand(&world, CShellSPU::kMsgRun, kCircuitCycles);
  pSpu->PostCommand(&world, CShellSPU::kMsgExit, 0);
  return 0;
}
