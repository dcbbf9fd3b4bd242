/*
 * Starts playing or recording a WAVE item's stream and chooses the audio devices for it. Starting
 * parses the optional words in order, checks the frame range and the buffer sizes, and then hands
 * everything to the item's OpenDevice. Refusals carry a reason text where one is known. Choosing a
 * device is lenient instead: an unknown one is logged, and the statement still returns 0.
 */
#include "audio/wave/set_wave_device.h"

#include <algorithm>
#include <utility>

#include "audio/devices/audio_device.h"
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
#include "shell/values/number_text.h"
#include "shell/values/signal_address.h"
#include "shell/values/timed_port.h"

namespace {

// An absent word and "*" count alike, so a macro can skip a word and still give a later one.
bool Given(std::span<const CommandWord> words, size_t index) {
  return words.size() > index && words[index].m_strText != L"*";
}

// An optional integer word; the parser's code, else `failure`, with EMSG
// saying what the word should be.
int OptionalInteger(CShell& shell, std::span<const CommandWord> words, size_t index, int failure,
                    std::wstring_view what, int32_t& value) {
  // `value` keeps what the caller put there, which makes the caller's initial value the default.
  if (!Given(words, index)) return 0;
  int code = 0;
  if (ParseInteger(words[index].m_strText, value, &code)) return 0;
  return shell.SetReturnReason(code ? code : failure, WordShouldBe(words[index].m_strText, what));
}

// A channel map from two numeric fields of a table: source and target
// channel of each entry.
bool LoadChannelMap(CShell& shell, CShellTable& table, int32_t field, CChannelMap& map) {
  const int entries = table.GetEntryCount();
  // These checks stand before the lock, so this return has nothing to unlock. After false the
  // caller passes no map to the device.
  if (entries < 1 || !table.AreFieldsNumeric(field, 2)) return false;
  bool held = table.Lock(LockOwnerOf(shell), false);
  map.Init(entries, false, 0);
  for (int i = 0; i < entries; ++i) {
    int32_t row = 0;
    // Declared inside the loop so that a cell without a number gives 0 and not the previous
    // entry's channel.
    double source = 0.0, target = 0.0;
    if (!table.EntryToRow(row, i)) continue;
    table.GetCellNumber(row, field, &source);
    table.GetCellNumber(row, field + 1, &target);
    // The cast drops fractions: 1.9 becomes channel 1.
    map[i].source = static_cast<int16_t>(source);
    map[i].target = static_cast<int16_t>(target);
  }
  table.Unlock(held);
  return true;
}

// This is 16,777,216 frames. A minute of sound exceeds it from about 279,620 Hz on, so below that
// rate the one-minute limit applies first.
constexpr int64_t kMostFramesBuffered = 1 << 24;

// Buffers whose memory the device could not use: more than the range
// fills (whole buffers, but never less than the second of sound the
// device's defaults of 4 buffers of a quarter second hold), more than a
// minute of sound, or more frames than any device takes. Only counts and
// sizes the macro gave are checked. Empty when they fit.
std::wstring OversizedBuffers(int32_t givenFrames, int32_t givenCount, int32_t range, double rate, bool record) {
  // With neither value given the device uses its defaults, and there is nothing to check.
  if (givenFrames < 1 && givenCount < 1) return {};
  // If just one of the two was given, the default stands in for the other so that their product
  // can be judged.
  const int64_t frames = givenFrames > 0 ? givenFrames : DefaultBufferFrames(rate);
  const int64_t count = givenCount > 0 ? givenCount : kDefaultBufferCount;
  const std::wstring buffers = std::to_wstring(count) + L" buffers of " + std::to_wstring(frames) + L" frames";
  // The range is rounded up to whole buffers: 25000 frames in buffers of 10000 fill 30000. At
  // 44100 Hz the one-second floor of 44100 is larger, so 4 such buffers fit and 5 do not.
  const int64_t filled = std::max((range + frames - 1) / frames * frames, static_cast<int64_t>(rate));
  // Both factors come from 32-bit values, so the 64-bit product cannot overflow.
  if (count * frames > filled)
    return buffers + L" are more than the " + std::to_wstring(range) + L" frames to " +
           (record ? L"record" : L"play") + L" need";
  // Reached only by a range that itself needs about a minute or more, since smaller ones are
  // caught above.
  if (static_cast<double>(count) * static_cast<double>(frames) > 60.0 * rate)
    return buffers + L" hold more than a minute of sound at " + FormatNumber(rate) + L" Hz";
  // The bound the device atoms keep too, for rates where a minute is more.
  if (count * frames > kMostFramesBuffered)
    return buffers + L" hold more than " + std::to_wstring(kMostFramesBuffered) + L" frames";
  return {};
}

// A field that is absent, "*" or unknown gives field 0; an unknown name is not an error here.
int32_t TableField(CShellTable& table, std::span<const CommandWord> words, size_t index) {
  if (!Given(words, index)) return 0;
  int32_t field = table.FindField(words[index].m_strText);
  return field < 0 ? 0 : field;
}

// The choice stays as it was; the log says so, and which devices there are.
void LogUnknownDevice(CShell& shell, const std::wstring& item, bool input, const std::wstring& word,
                      const CAudioDeviceList& list) {
  std::wstring line = L"SET " + item + L" DEVICE: no " + (input ? L"input" : L"output") + L" device '" + word +
                      L"', the choice stays " + std::to_wstring(list.ResolveDeviceIndex(-1)) + L"; the devices are";
  for (int i = 0; i < list.GetDeviceCount(); ++i) {
    std::wstring name;
    list.GetDeviceName(i, name);
    line += (i ? L", " : L" ") + std::to_wstring(i) + L" " + name;
  }
  shell.LogLine(line);
}

// A buffer size or count the macro gave below 1 takes the device's default;
// the log says so.
void LogDefaultBuffers(CShell& shell, std::span<const CommandWord> words, bool record, int32_t frames,
                       int32_t count, double rate) {
  std::wstring line;
  // Both notes share one log line, joined by a semicolon, so the line is written once at the end
  // or not at all.
  const auto taken = [&line](const wchar_t* what, int32_t given, int value) {
    line += (line.empty() ? L"" : L"; ") + std::wstring(L"buffer ") + what + L" " + std::to_wstring(given) +
            L" is below 1, the default " + std::to_wstring(value) + L" is taken";
  };
  // Given tells a 0 the macro wrote from the 0 that stands for a missing word; only the first is
  // worth a note.
  if (Given(words, 2) && frames < 1) taken(L"size", frames, DefaultBufferFrames(rate));
  if (Given(words, 3) && count < 1) taken(L"count", count, kDefaultBufferCount);
  if (!line.empty()) shell.LogLine(L"SET " + words[0].m_strText + (record ? L" RECORD: " : L" PLAY: ") + line);
}

}  // namespace

int PlayOrRecordWave(CShell& shell, bool record, std::span<const CommandWord> words,
                     std::span<const OptionEntry> options, CShellWave& item) {
  CWaveStream* stream = item.GetStream();
  if (!stream) return rc::kNoStream;
  // Zero asks for the device's default, as does any value below 1.
  int32_t frames = 0, buffers = 0;
  if (int code = OptionalInteger(shell, words, 2, rc::kThirdArgumentInvalid, L"a count of frames per buffer", frames))
    return code;
  if (int code = OptionalInteger(shell, words, 3, rc::kFourthArgumentInvalid, L"a count of buffers", buffers))
    return code;
  SAddressContext context;
  // The stream's rate and length let the two range words be given as addresses and not just as
  // frame numbers.
  context.m_dSamplingRate = stream->GetSamplingRate();
  context.m_nLength = stream->GetLength();
  int32_t first = 0, end = stream->GetLength();
  if (Given(words, 4) && !ParseAddressValue(words[4].m_strText, first, context)) return rc::kFifthArgumentInvalid;
  if (Given(words, 5) && !ParseAddressValue(words[5].m_strText, end, context)) return rc::kSixthArgumentInvalid;
  // Bounds in the wrong order are accepted: 500 and 200 play frames 200 to 500. Equal bounds are
  // refused below, and so is a stream without frames.
  if (first > end) std::swap(first, end);
  if (first < 0 || first >= end || end > stream->GetLength()) return rc::kWaveOutOfRange;

  // Only a VALUE item has a timer; any other item is ignored.
  auto* timer = Given(words, 6) ? dynamic_cast<CTimedPort*>(shell.FindItem(words[6].m_strText)) : nullptr;
  double gain = 1.0;
  CChannelMap map;
  bool mapGiven = false;
  // Word 7 is tried as a TABLE name first and as a number second. A table here leaves the gain at
  // 1.0 and takes its field from word 8; after a gain, word 8 names the table and word 9 the
  // field.
  if (Given(words, 7)) {
    if (CShellTable* table = shell.FindItemOf<CShellTable>(words[7].m_strText)) {
      mapGiven = LoadChannelMap(shell, *table, TableField(*table, words, 8), map);
    } else {
      int code = 0;
      if (!ParseNumber(words[7].m_strText, gain, &code))
        return shell.SetReturnReason(code ? code : rc::kEighthArgumentInvalid,
                                     WordShouldBe(words[7].m_strText, L"a gain or a channel map TABLE item"));
      if (Given(words, 8)) {
        CShellTable* mapTable = shell.FindItemOf<CShellTable>(words[8].m_strText);
        if (!mapTable) return rc::kNinthArgumentInvalid;
        mapGiven = LoadChannelMap(shell, *mapTable, TableField(*mapTable, words, 9), map);
      }
    }
  }
  // Options 1 to 4 choose the sample format, with 2 as the default; if several are given, the
  // highest digit wins.
  int format = 2;
  for (int f = 1; f <= 4; ++f)
    if (HasOption(options, std::wstring(1, static_cast<wchar_t>(L'0' + f)))) format = f;
  // Directions are seen from the item's stream: recording writes into it and playing reads from
  // it. A device stream made by NEW WAVE has them the other way round.
  int flags = (record ? CWaveStream::kWrite : CWaveStream::kRead) | format;
  if (HasOption(options, L"Rr")) flags |= CWaveStream::kReverse;
  // Logged before the size check, so the note on defaults appears even when the buffers are then
  // refused. Both use the rate of playing, not the one the addresses were parsed with.
  LogDefaultBuffers(shell, words, record, frames, buffers, stream->GetPlaySamplingRate());
  std::wstring why = OversizedBuffers(frames, buffers, end - first, stream->GetPlaySamplingRate(), record);
  // The device is opened only if the buffers fit. `why` then serves OpenDevice for its own reason,
  // so either failure is reported the same way below.
  int code = why.empty() ? item.OpenDevice(flags, first, end, buffers, frames, timer, mapGiven ? &map : nullptr,
                                           static_cast<float>(gain), why)
                         : rc::kNotExecuted;
  if (code != 0) shell.SetReturnReason(code, why);
  return code;
}

int SelectWaveDevices(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) {
  CShellEnv* env = shell.GetEnvironment();
  if (!env) return 0;
  if (HasOption(options, L"Ii")) env->InitAudioDevices(HasOption(options, L"Aa") ? 1 : 0);
  // Word 2 chooses the input device and word 3 the output device; either can be skipped without
  // affecting the other.
  for (size_t index : {size_t{2}, size_t{3}}) {
    auto* list = static_cast<CAudioDeviceList*>(env->GetDeviceNameList(index == 2));
    if (!list || !Given(words, index)) continue;
    const std::wstring& word = words[index].m_strText;
    int32_t device = 0;
    // "Auto" in any case selects the same entry as the number 0. A word that is no number and a
    // number the list refuses are treated alike: logged, after which the loop goes on with the
    // other device.
    if (EqualNoCase(word, L"Auto"))
      list->SelectDevice(0);
    else if (!ParseInteger(word, device) || !list->SelectDevice(device))
      LogUnknownDevice(shell, words[0].m_strText, index == 2, word, *list);
  }
  return 0;
}
