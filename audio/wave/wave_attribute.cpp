#include "audio/wave/wave_attribute.h"

#include <cwchar>
#include <utility>

#include "audio/wave/shell_wave.h"
#include "audio/wave/wave_samples.h"
#include "shell/core/keyword_table.h"
#include "shell/core/shell.h"
#include "shell/items/item_attribute.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

namespace {

const KeywordTable& Keywords() {
  static const wchar_t* const kWords[] = {L"TYPE",       L"BEGIN",      L"LENGTH",      L"CHANNELS",   L"SRATE",
                                          L"DEVICE",     L"POSITION",   L"PROGRESS",    L"INDEVICES",  L"INSELECTED",
                                          L"OUTDEVICES", L"OUTSELECTED", L"INCAPS",     L"OUTCAPS",    L"SIGNAL",
                                          L"PLAYGAIN",   L"PLAYSRATE",  nullptr};
  static const KeywordTable table(kWords);
  return table;
}

std::wstring Format(const wchar_t* format, double value) {
  wchar_t text[64];
  std::swprintf(text, 64, format, value);
  return text;
}

// Argument n as an integer; "*" or absent is 0.
bool IntegerArgument(int count, const std::wstring* args, int n, int32_t& value) {
  value = 0;
  return count <= n || args[n] == L"*" || ParseInteger(args[n], value);
}

// A numeric temporary of the samples: channel (0 all), first frame, count
// (0 to the end).
std::wstring SignalTemporary(CShell& shell, CWaveStream& stream, int count, const std::wstring* args) {
  int32_t channel = 0, first = 0, frames = 0;
  if (!IntegerArgument(count, args, 1, channel) || !IntegerArgument(count, args, 2, first) ||
      !IntegerArgument(count, args, 3, frames))
    return {};
  CNumMatrix matrix;
  CWaveSamples samples(stream);
  if (!matrix.SetFromWave(&samples, channel, first, frames)) return {};
  std::wstring name;
  return shell.AddNumericTemp(name, std::move(matrix)) ? name : std::wstring();
}

std::wstring Describe(CWaveStream* stream) {
  if (!stream) return L"no signal assigned! ";
  double rate = stream->GetSamplingRate();
  double begin = stream->GetBegin() / rate;
  double length = stream->GetLength() / rate;
  wchar_t text[256];
  const wchar_t* type = stream->GetTypeName();
  std::swprintf(text, 256, L"type=%ls, %lgHz, %d channels, %lgs_%lgs (%lgs),", type ? type : L"", rate,
                stream->GetChannels(), begin, begin + length, length);
  return text;
}

}  // namespace

int WaveAttributeKeyword(std::wstring_view argument) { return SelectAttributeKeyword(Keywords(), argument, true); }

void ReadWaveAttribute(CShell& shell, std::wstring& text, int count, const std::wstring* args, CShellWave& item) {
  CWaveStream* stream = item.GetStream();
  if (count == kDescribeItem || !args) {
    text = Describe(stream);
    return;
  }
  if (count < 1 || !stream) return;
  switch (WaveAttributeKeyword(args[0])) {
    case kWaveType: text = stream->GetTypeName() ? stream->GetTypeName() : L""; break;
    case kWaveBegin: text = std::to_wstring(stream->GetBegin()); break;
    case kWaveLength: text = std::to_wstring(stream->GetLength()); break;
    case kWaveChannels: text = std::to_wstring(stream->GetChannels()); break;
    case kWaveRate: text = Format(L"%lg", stream->GetSamplingRate()); break;
    case kWaveSignal: text = SignalTemporary(shell, *stream, count, args); break;
    case kWavePlayRate: {
      double rate = 0.0;
      if (count > 1 && ParseNumber(args[1], rate)) stream->SetPlaySamplingRate(rate);
      text = FormatNumber(stream->GetPlaySamplingRate());
      break;
    }
    default:
      // The device keywords: no device plays or records in this build.
      break;
  }
}
