// The WAVE item's face towards its shell: what CItem asks of it.
#include <memory>

#include "audio/wave/new_wave_item.h"
#include "audio/wave/set_wave_command.h"
#include "audio/wave/shell_wave.h"
#include "audio/wave/wave_assignment.h"
#include "audio/wave/wave_attribute.h"
#include "audio/wave/wave_samples.h"
#include "items/table/source_matrix.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/values/num_matrix.h"

namespace {

// The raw pointer in the result takes over ownership from the unique_ptr; it is null when
// CreateNewWave leaves the wave unset, and the code goes with it either way.
SNewItem CreateWaveItem(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                        std::span<const OptionEntry> options) {
  std::unique_ptr<CShellWave> wave;
  int32_t code = CreateNewWave(shell, argc, argv, options, wave);
  return {wave.release(), code};
}

}  // namespace

SItemKind CShellWave::Kind() { return {kTypeCode, L"WAVE", L"W", CreateWaveItem, SItemKind::kSource}; }

int32_t CShellWave::RunCommand(CShell& shell, std::span<const CommandWord> words,
                               std::span<const OptionEntry> options) {
  return SetWaveCommand(&shell, words, options, this);
}

// The attribute is read into a string of its own, so text the caller has already gathered is kept.
// The count is the size of args, hence 0 and not -1 without arguments: the one-line description is
// not reached from here.
void CShellWave::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  ReadWaveAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), *this);
  text += attribute;
}

int32_t CShellWave::AssignWhole(CShell& shell, SItemNode&, SItemNode* pSource, const std::wstring&) {
  CNumMatrix matrix;
  return AssignWaveSamples(*this, TakeSourceMatrix(shell, pSource, matrix) ? &matrix : nullptr);
}

// Needs at least one argument when there is neither matrix nor source, because args[0] is then
// read. A source that yields no matrix still goes on, with a null matrix and the text value.
int32_t CShellWave::AssignElements(CShell& shell, SItemNode&, const std::vector<std::wstring>& args,
                                   SItemNode* pSource, const std::wstring& value) {
  CNumMatrix matrix;
  bool bMatrix = TakeSourceMatrix(shell, pSource, matrix);
  // Plain text writes no samples.
  if (!bMatrix && !pSource && WaveAttributeKeyword(args[0]) == kWaveSignal) return 0;
  return AssignWaveAttribute(*this, args, bMatrix ? &matrix : nullptr, value);
}

// Returns true even without a stream, leaving the matrix as the caller passed it. The failure
// count is taken before the read so that earlier failures do not count against this one.
bool CShellWave::ReadSourceMatrix(CNumMatrix& matrix) {
  if (m_pStream) {
    CWaveSamples samples(*m_pStream);
    // Samples that memory cannot hold are no empty signal: the statement
    // answers for them; a stream of fewer than 2 frames reads as none.
    const unsigned failures = CNumMatrix::AllocationFailures();
    if (!matrix.SetFromWave(&samples, 0, 0, 0)) CNumMatrix::ThrowIfAllocationFailedSince(failures);
  }
  return true;
}

// The device is stopped before CanRelease is asked, so a refused deletion has still ended the
// sound.
int CShellWave::CheckDeletion(CShell&) {
  StopDevice();
  return CanRelease() ? 0 : rc::kWaveInUse;
}
