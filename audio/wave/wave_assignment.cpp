/*
 * Writes a matrix, or a number parsed from text, into a WAVE item. Samples go from the matrix
 * through a CWaveSamples on the item's stream, for the whole item as for its SIGNAL attribute. The
 * play gain goes to the open device and the play rate to the stream; other attributes are accepted
 * without effect.
 */
#include "audio/wave/wave_assignment.h"

#include "audio/devices/audio_device.h"
#include "audio/wave/shell_wave.h"
#include "audio/wave/wave_attribute.h"
#include "audio/wave/wave_samples.h"
#include "shell/core/return_codes.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_parser.h"

namespace {

int32_t Write(CShellWave& wave, const CNumMatrix& matrix, int channel, int first) {
  CWaveStream* stream = wave.GetStream();
  int code = 0;
  // Without a stream the matrix is still asked, with null, so that it supplies the return code
  // itself.
  if (!stream) return matrix.WriteToWave(nullptr, &code, channel, first) ? 0 : code;
  CWaveSamples samples(*stream);
  if (matrix.WriteToWave(&samples, &code, channel, first)) return 0;
  // A write can fail and leave the code at 0, which would pass for success.
  return code != 0 ? code : rc::kIncompatibleAssignment;
}

}  // namespace

int32_t AssignWaveSamples(CShellWave& wave, const CNumMatrix* matrix) {
  return matrix ? Write(wave, *matrix, 0, 0) : rc::kBadWaveSource;
}

int32_t AssignWaveAttribute(CShellWave& wave, std::span<const std::wstring> args, const CNumMatrix* matrix,
                            const std::wstring& text) {
  if (args.empty()) return 0;
  switch (WaveAttributeKeyword(args[0])) {
    case kWaveSignal: {
      // The frame comes before the channel here, the reverse of reading SIGNAL.
      int32_t first = 0, channel = 0;
      // A position that is no integer writes nothing.
      if ((args.size() > 1 && !ParseInteger(args[1], first)) || (args.size() > 2 && !ParseInteger(args[2], channel)))
        return 0;
      return matrix ? Write(wave, *matrix, channel, first) : rc::kAssignmentFailed;
    }
    case kWavePlayGain: {
      CAudioDevice* device = wave.GetDevice();
      // A gain given while no device is open is dropped without an error.
      if (!device) return 0;
      CNumMatrix numbers;
      auto parse = [](const std::wstring& number, double* value) { return ParseNumber(number, *value); };
      if (!numbers.ParseList(text, parse) || !numbers.IsValid()) return rc::kBadGain;
      device->SetGain(static_cast<float>(numbers.GetAt(0, 0)));
      return 0;
    }
    case kWavePlayRate: {
      CNumMatrix numbers;
      CWaveStream* stream = wave.GetStream();
      auto parse = [](const std::wstring& number, double* value) { return ParseNumber(number, *value); };
      if (!stream || !numbers.ParseList(text, parse) || !numbers.IsValid()) return rc::kBadSamplingRate;
      double rate = numbers.GetAt(0, 0);
      // The stream answers with the rate it now has, so any difference from the one asked counts
      // as a refusal.
      return stream->SetPlaySamplingRate(rate) == rate ? 0 : rc::kBadSamplingRate;
    }
    default:
      return 0;
  }
}
