/*
 * Turns the attributes of a WAVE item into text, and describes the item when no attribute is
 * named. A keyword is looked up first, then offered to the device attributes, which work without a
 * stream, and only then to those that need one. SIGNAL copies samples into a numeric temporary and
 * returns its name, logging why when it has to return an empty text. Reading PLAYGAIN or PLAYSRATE
 * with a number also sets the value, so these reads can change the device or the stream.
 */
#include "audio/wave/wave_attribute.h"

#include <cwchar>
#include <utility>

#include "audio/devices/audio_device.h"
#include "audio/devices/audio_device_list.h"
#include "audio/wave/shell_wave.h"
#include "audio/wave/wave_samples.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/item_attribute.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

namespace {

const KeywordTable& Keywords() {
  // The table holds words without values, so their order has to match the kWave constants that the
  // switches compare with. A new word needs its constant at the same position, before the closing
  // null.
  static const wchar_t* const kWords[] = {L"TYPE",       L"BEGIN",      L"LENGTH",      L"CHANNELS",   L"SRATE",
                                          L"DEVICE",     L"POSITION",   L"PROGRESS",    L"INDEVICES",  L"INSELECTED",
                                          L"OUTDEVICES", L"OUTSELECTED", L"INCAPS",     L"OUTCAPS",    L"SIGNAL",
                                          L"PLAYGAIN",   L"PLAYSRATE",  L"RC",          L"EMSG",       nullptr};
  static const KeywordTable table(kWords);
  return table;
}

// `format` must take exactly one double; the buffer holds 63 characters and the terminator.
std::wstring Format(const wchar_t* format, double value) {
  wchar_t text[64];
  std::swprintf(text, 64, format, value);
  return text;
}

// Argument n as an integer; "*" or absent is 0.
bool IntegerArgument(int count, const std::wstring* args, int n, int32_t& value) {
  value = 0;
  // The count is tested first, so args[n] is not read beyond the arguments given.
  return count <= n || args[n] == L"*" || ParseInteger(args[n], value);
}

// Why SIGNAL reads as an empty text where the macro asked for what the
// stream does not have, the channel known or not; empty when it has it.
// `words` are the channel, the first frame and the count as given.
std::wstring SignalMistake(CWaveStream& stream, bool channelKnown, const std::wstring (&words)[3],
                           const bool (&integer)[3], int32_t first, int32_t count) {
  if (!channelKnown) return integer[0] ? L"no such channel" : L"the channel is no integer";
  for (int i : {1, 2})
    if (!integer[i]) return L"the frame word " + words[i] + L" is no integer";
  const long long length = stream.GetLength();
  // A count of 0 stands for the rest of the stream: from frame 99 of 100 that is 1 frame, which is
  // too few. The subtraction is done in 64 bits because `first` comes unchecked from the macro and
  // may be far below 0.
  const long long frames = count == 0 ? length - first : count;
  // Two frames or more are not explained as a mistake, even if they run past the end.
  if (frames >= 2) return {};
  const std::wstring of = L" of its " + std::to_wstring(length) + L", fewer than 2";
  if (count == 0) return L"the frames from frame " + std::to_wstring(first) + L" to the end" + of;
  return std::to_wstring(count) + L" frame(s) asked from frame " + std::to_wstring(first) + of;
}

// A numeric temporary of the samples: channel (0 all), first frame, count
// (0 to the end). What the stream does not have reads as an empty text, and
// the log names the mistake once per item and channel.
std::wstring SignalTemporary(CShell& shell, CShellWave& item, CWaveStream& stream, int count,
                             const std::wstring* args) {
  int32_t numbers[3] = {};
  bool integer[3];
  std::wstring words[3];
  for (int i = 0; i < 3; ++i) {
    integer[i] = IntegerArgument(count, args, i + 1, numbers[i]);
    words[i] = count > i + 1 ? args[i + 1] : L"*";
  }
  const auto [channel, first, frames] = numbers;
  CNumMatrix matrix;
  CWaveSamples samples(stream);
  std::wstring name;
  // Taken before the samples are read, so that the check after the attempt can tell a lack of
  // memory during this call from a request the stream cannot meet.
  const unsigned failures = CNumMatrix::AllocationFailures();
  if (integer[0] && integer[1] && integer[2] && matrix.SetFromWave(&samples, channel, first, frames) &&
      shell.AddNumericTemp(name, std::move(matrix)))
    return name;
  // Samples that memory could not hold are no empty signal: the statement
  // answers for them, and its target keeps its value.
  CNumMatrix::ThrowIfAllocationFailedSince(failures);
  const bool channelKnown = integer[0] && channel >= 0 && channel <= stream.GetChannels();
  const std::wstring mistake = SignalMistake(stream, channelKnown, words, integer, first, frames);
  const std::wstring asked = integer[0] ? std::to_wstring(channel) : words[0];
  // The empty mistake is tested first, so that it does not use up the one report of its key. For a
  // stream of 2 channels, channel 3 reports under "channel 3" and a bad range in channel 1 under
  // "frames of 1", so each is logged once.
  if (mistake.empty() || !item.FirstReport((channelKnown ? L"frames of " : L"channel ") + asked)) return {};
  const SItemNode* node = shell.FindItemByValue(&item);
  shell.LogLine(L"WAVE " + (node ? std::wstring(node->GetKey()) : std::wstring()) + L": !SIGNAL of channel " +
                words[0] + L" of a stream of " + std::to_wstring(stream.GetChannels()) +
                L" channel(s) reads as an empty text: " + mistake);
  return {};
}

std::wstring Describe(CWaveStream* stream) {
  if (!stream) return L"no signal assigned! ";
  double rate = stream->GetSamplingRate();
  // Frames become seconds: a begin of 4000 and a length of 8000 at 8000 Hz read as "0.5s_1.5s
  // (1s)", the start, the end and the length.
  double begin = stream->GetBegin() / rate;
  double length = stream->GetLength() / rate;
  wchar_t text[256];
  const wchar_t* type = stream->GetTypeName();
  std::swprintf(text, 256, L"type=%ls, %lgHz, %d channels, %lgs_%lgs (%lgs),", type ? type : L"", rate,
                stream->GetChannels(), begin, begin + length, length);
  return text;
}

// The device's status while it works on the item.
struct SProgress {
  bool known = false;
  uint32_t mode = 0;
  int current = 0;
  int percent = 0;
  const wchar_t* Direction() const {
    return mode & SDeviceRequest::kOutputAccepted ? L"Play" : mode & SDeviceRequest::kInputAccepted ? L"Record" : L"";
  }
};

// `known` stays false without a device, or when the device has no progress to give; the other
// fields mean something only when it is true.
SProgress ProgressOf(const CShellWave& item) {
  SProgress progress;
  if (CAudioDevice* device = item.GetDevice())
    progress.known = device->GetProgress(&progress.mode, nullptr, &progress.current, &progress.percent);
  return progress;
}

// Builds fields that end in semicolons, with * for a value whose flag is not set. Flags 0x200213
// with 2 channels and a lowest rate of 8000 give "name;MME;2 8000 * 0;44100 ;PCM16 ;". An index
// the list does not know gives an empty text.
std::wstring CapabilityLine(const CAudioDeviceList& list, int index) {
  std::wstring name;
  int flags = 0, channels = 0;
  float lowest = 0, highest = 0;
  if (!list.GetDeviceCaps(index, name, &flags, &channels, &lowest, &highest)) return {};
  std::wstring line = name + L";";
  line += flags & 0x10 ? L"MME;" : flags & 0x20 ? L"ASIO;" : flags & 0x40 ? L"DAQ;" : L"*;";
  line += flags & 0x1 ? std::to_wstring(channels) + L" " : L"* ";
  line += flags & 0x2 ? Format(L"%lg ", lowest) : L"* ";
  line += flags & 0x4 ? Format(L"%lg ", highest) : L"* ";
  line += flags & 0x800000 ? L"1;" : L"0;";
  static const wchar_t* const kRates[] = {L"8000 ", L"11025 ", L"16000 ", L"22050 ", L"32000 ", L"44100 ", L"48000 "};
  // The seven rates take the bits 0x10000 to 0x400000, right below the 0x800000 tested above. An
  // eighth rate would collide with it.
  for (int i = 0; i < 7; ++i)
    if (flags & (0x10000 << i)) line += kRates[i];
  line += L";";
  static const wchar_t* const kFormats[] = {L"PCM8 ", L"PCM16 ", L"PCM20 ", L"PCM24 ", L"PCM32 ", L"FLOAT "};
  for (int i = 0; i < 6; ++i)
    if (flags & (0x100 << i)) line += kFormats[i];
  return line + L";";
}

// The device keywords; false for the others.
bool ReadDeviceAttribute(CShell& shell, int keyword, std::wstring& text, int count, const std::wstring* args,
                         CShellWave& item) {
  const bool input = keyword == kWaveInDevices || keyword == kWaveInSelected || keyword == kWaveInCaps;
  CShellEnv* env = shell.GetEnvironment();
  // Keywords that are not about input get the output list, also those that make no use of it.
  // Without an environment there is no list, and the list keywords leave the text as it was.
  auto* list = env ? static_cast<CAudioDeviceList*>(env->GetDeviceNameList(input)) : nullptr;
  int32_t index = 0;
  const bool indexed = count > 1 && ParseInteger(args[1], index);
  switch (keyword) {
    case kWaveDevice:
    case kWavePosition:
    case kWaveProgress: {
      SProgress progress = ProgressOf(item);
      // Leaves the text alone but still returns true: the keyword was a device keyword, so the
      // stream attributes are not tried.
      if (!progress.known) break;
      text = keyword == kWaveDevice     ? progress.Direction()
             : keyword == kWavePosition ? std::to_wstring(progress.current)
                                        : std::to_wstring(progress.percent);
      break;
    }
    case kWaveInDevices:
    case kWaveOutDevices:
      if (!list) break;
      // With an argument the answer is a device's name, without one the number of devices. An
      // argument that is no integer asks for index -1.
      if (count > 1)
        list->GetDeviceName(indexed ? index : -1, text);
      else
        text = std::to_wstring(list->GetDeviceCount());
      break;
    case kWaveInSelected:
    case kWaveOutSelected:
      if (list) text = std::to_wstring(list->ResolveDeviceIndex(-1));
      break;
    case kWaveInCaps:
    case kWaveOutCaps:
      if (list && indexed) text = CapabilityLine(*list, index);
      break;
    case kWaveCode: text = std::to_wstring(item.GetEndError()); break;
    case kWaveMessage:
      if (item.GetEndError()) text = GetRCMessage(item.GetEndError());
      break;
    case kWavePlayGain:
      if (CAudioDevice* device = item.GetDevice()) {
        double gain = 0.0;
        // A number after PLAYGAIN sets the gain before it is read, so the text shows what the
        // device has now.
        if (count > 1 && ParseNumber(args[1], gain)) device->SetGain(static_cast<float>(gain));
        text = FormatNumber(device->GetGain());
      }
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace

// Assignments look their attribute up here too, so reading and writing share one set of names.
int WaveAttributeKeyword(std::wstring_view argument) { return SelectAttributeKeyword(Keywords(), argument, true); }

void ReadWaveAttribute(CShell& shell, std::wstring& text, int count, const std::wstring* args, CShellWave& item) {
  CWaveStream* stream = item.GetStream();
  if (count == kDescribeItem || !args) {
    text = Describe(stream);
    SProgress progress = stream ? ProgressOf(item) : SProgress{};
    // `known` can be true only with a stream, since the line above leaves it false otherwise; this
    // is what allows the use of `stream` below.
    if (progress.known && progress.mode != 0) {
      wchar_t line[64];
      std::swprintf(line, 64, L", %ls position=%lgs (%d%%)", progress.Direction(),
                    progress.current / stream->GetSamplingRate(), progress.percent);
      text += line;
    }
    return;
  }
  if (count < 1) return;
  const int keyword = WaveAttributeKeyword(args[0]);
  // The device keywords come first because they answer for an item without a stream as well. The
  // stream test must follow, as the cases below use the stream unchecked.
  if (ReadDeviceAttribute(shell, keyword, text, count, args, item) || !stream) return;
  switch (keyword) {
    case kWaveType: text = stream->GetTypeName() ? stream->GetTypeName() : L""; break;
    case kWaveBegin: text = std::to_wstring(stream->GetBegin()); break;
    case kWaveLength: text = std::to_wstring(stream->GetLength()); break;
    case kWaveChannels: text = std::to_wstring(stream->GetChannels()); break;
    case kWaveRate: text = Format(L"%lg", stream->GetSamplingRate()); break;
    case kWaveSignal: text = SignalTemporary(shell, item, *stream, count, args); break;
    case kWavePlayRate: {
      double rate = 0.0;
      // As with PLAYGAIN, a number sets the rate first. The text then gives the stream's own rate,
      // which may differ from the one asked.
      if (count > 1 && ParseNumber(args[1], rate)) stream->SetPlaySamplingRate(rate);
      text = FormatNumber(stream->GetPlaySamplingRate());
      break;
    }
    default:
      break;
  }
}
