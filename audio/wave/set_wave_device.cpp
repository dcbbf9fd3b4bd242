#include "audio/wave/set_wave_device.h"

#include <utility>

#include "audio/devices/audio_device_list.h"
#include "audio/devices/channel_map.h"
#include "audio/wave/shell_wave.h"
#include "items/table/shell_table.h"
#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/language/command_options.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/values/number_parser.h"
#include "shell/values/signal_address.h"
#include "shell/values/timed_port.h"

namespace {

bool Given(std::span<const CommandWord> words, size_t index) {
  return words.size() > index && words[index].m_strText != L"*";
}

// An optional integer word; the parser's code, else `failure`.
int OptionalInteger(std::span<const CommandWord> words, size_t index, int failure, int32_t& value) {
  if (!Given(words, index)) return 0;
  int code = 0;
  if (ParseInteger(words[index].m_strText, value, &code)) return 0;
  return code ? code : failure;
}

// A channel map from two numeric fields of a table: source and target
// channel of each entry.
bool LoadChannelMap(CShell& shell, CShellTable& table, int32_t field, CChannelMap& map) {
  const int entries = table.GetEntryCount();
  if (entries < 1 || !table.AreFieldsNumeric(field, 2)) return false;
  bool held = table.Lock(LockOwnerOf(shell), false);
  map.Init(entries, false, 0);
  for (int i = 0; i < entries; ++i) {
    int32_t row = 0;
    double source = 0.0, target = 0.0;
    if (!table.EntryToRow(row, i)) continue;
    table.GetCellNumber(row, field, &source);
    table.GetCellNumber(row, field + 1, &target);
    map[i].source = static_cast<int16_t>(source);
    map[i].target = static_cast<int16_t>(target);
  }
  table.Unlock(held);
  return true;
}

int32_t TableField(CShellTable& table, std::span<const CommandWord> words, size_t index) {
  if (!Given(words, index)) return 0;
  int32_t field = table.FindField(words[index].m_strText);
  return field < 0 ? 0 : field;
}

}  // namespace

int PlayOrRecordWave(CShell& shell, bool record, std::span<const CommandWord> words,
                     std::span<const OptionEntry> options, CShellWave& item) {
  CWaveStream* stream = item.GetStream();
  if (!stream) return rc::kNoStream;
  int32_t frames = 0, buffers = 0;
  if (int code = OptionalInteger(words, 2, rc::kThirdArgumentInvalid, frames)) return code;
  if (int code = OptionalInteger(words, 3, rc::kFourthArgumentInvalid, buffers)) return code;
  SAddressContext context;
  context.m_dSamplingRate = stream->GetSamplingRate();
  context.m_nLength = stream->GetLength();
  int32_t first = 0, end = stream->GetLength();
  if (Given(words, 4) && !ParseAddressValue(words[4].m_strText, first, context)) return rc::kFifthArgumentInvalid;
  if (Given(words, 5) && !ParseAddressValue(words[5].m_strText, end, context)) return rc::kSixthArgumentInvalid;
  if (first > end) std::swap(first, end);
  if (first < 0 || first >= end || end > stream->GetLength()) return rc::kWaveOutOfRange;

  // Only a VALUE item has a timer; any other item is ignored.
  auto* timer = Given(words, 6) ? dynamic_cast<CTimedPort*>(shell.FindItem(words[6].m_strText)) : nullptr;
  double gain = 1.0;
  CChannelMap map;
  bool mapGiven = false;
  if (Given(words, 7)) {
    if (CShellTable* table = shell.FindItemOf<CShellTable>(words[7].m_strText)) {
      mapGiven = LoadChannelMap(shell, *table, TableField(*table, words, 8), map);
    } else {
      int code = 0;
      if (!ParseNumber(words[7].m_strText, gain, &code)) return code ? code : rc::kEighthArgumentInvalid;
      if (Given(words, 8)) {
        CShellTable* mapTable = shell.FindItemOf<CShellTable>(words[8].m_strText);
        if (!mapTable) return rc::kNinthArgumentInvalid;
        mapGiven = LoadChannelMap(shell, *mapTable, TableField(*mapTable, words, 9), map);
      }
    }
  }
  int format = 2;
  for (int f = 1; f <= 4; ++f)
    if (HasOption(options, std::wstring(1, static_cast<wchar_t>(L'0' + f)))) format = f;
  int flags = (record ? CWaveStream::kWrite : CWaveStream::kRead) | format;
  if (HasOption(options, L"Rr")) flags |= CWaveStream::kReverse;
  return item.OpenDevice(flags, first, end, buffers, frames, timer, mapGiven ? &map : nullptr,
                         static_cast<float>(gain))
             ? 0
             : rc::kNotExecuted;
}

int SelectWaveDevices(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) {
  CShellEnv* env = shell.GetEnvironment();
  if (!env) return 0;
  if (HasOption(options, L"Ii")) env->InitAudioDevices(HasOption(options, L"Aa") ? 1 : 0);
  for (size_t index : {size_t{2}, size_t{3}}) {
    auto* list = static_cast<CAudioDeviceList*>(env->GetDeviceNameList(index == 2));
    if (!list || !Given(words, index)) continue;
    int32_t device = 0;
    if (EqualNoCase(words[index].m_strText, L"Auto"))
      list->SelectDevice(0);
    else if (ParseInteger(words[index].m_strText, device))
      list->SelectDevice(device);
  }
  return 0;
}
