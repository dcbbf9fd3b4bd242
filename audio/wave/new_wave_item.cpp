/*
 * Builds the WAVE item that NEW WAVE asks for. The options choose one of four builders, for a
 * device stream, a copy of another item's stream, an empty sequence or a range of the current
 * sound file. Each hands back a stream and a return code, and the item is made from the stream
 * only when the code is 0. With no such option and no argument after the name, the item starts
 * without a stream.
 */
#include "audio/wave/new_wave_item.h"

#include "audio/files/current_soundfile.h"
#include "audio/formats/sample_format.h"
#include "audio/signals/wave_sequence.h"
#include "audio/streams/wave_copy_stream.h"
#include "audio/streams/wave_device_stream.h"
#include "audio/streams/wave_source_stream.h"
#include "audio/wave/shell_wave.h"
#include "shell/core/return_codes.h"
#include "shell/values/number_parser.h"

namespace {

// The code of a range that comes out empty. In a file without frames the
// range of its whole length is, and the code alone would not say why.
int32_t EmptyRangeCode(CShell& shell, CSoundFile& file, bool soft) {
  // The soft option changes which code the statement returns, not what is checked.
  const int32_t code = soft ? rc::kThirdArgumentInvalidSoft : rc::kThirdArgumentInvalid;
  if (file.GetFrameCount() == 0) return shell.SetReturnReason(code, L"the sound file holds no frames");
  return code;
}

// The code of channels the sound file lacks all of, with the first of them.
int32_t LackedChannelCode(CShell& shell, CSoundFile& file, const CChannelSet& channels) {
  const int fileChannels = file.GetChannels();
  // Starting the search at the file's channel count finds the first listed channel beyond it: a
  // list of 3 and 5 on a stereo file names channel 3.
  int channel = fileChannels;
  // Where all channels were asked for, or none is found beyond the count, there is no channel to
  // name and the plain code goes back.
  if (channels.IsAll() || !channels.NextSelected(&channel, 0)) return rc::kNotExecuted;
  return shell.SetReturnReason(rc::kNotExecuted, L"the sound file has " + std::to_wstring(fileChannels) +
                                                     (fileChannels == 1 ? L" channel" : L" channels") +
                                                     L", no channel " + std::to_wstring(channel));
}

// A range of the current sound file made of the listed channels.
int32_t NewSourceStream(CShell& shell, int32_t argc, std::span<const CommandWord> argv, bool soft,
                        std::unique_ptr<CWaveStream>& stream) {
  CCurrentSoundfile current(shell);
  // The current file's own code tells more than the general one, so it is preferred when it is not
  // 0.
  if (!current.Get()) return current.GetCode() ? current.GetCode() : rc::kNotExecuted;
  SSampleRange range;
  int code = 0;
  if (!current.ParseRange(argv[2].m_strText, range, code))
    return code ? code : soft ? rc::kThirdArgumentInvalidSoft : rc::kThirdArgumentInvalid;
  // The parser can accept a range whose start is not before its end, so this is checked apart from
  // its result.
  if (range.m_nStart >= range.m_nEnd) return EmptyRangeCode(shell, *current.Get(), soft);
  CChannelSet channels;
  // Every word from argument 3 on belongs to one channel list: with argc 6 the list is made of
  // words 3, 4 and 5. A "*" counts only as the first of them.
  if (argc < 4 || argv[3].m_strText == L"*")
    channels.SelectAll();
  else if (!channels.ParseList(argv.subspan(3, static_cast<size_t>(argc - 3))))
    return soft ? rc::kFourthArgumentInvalidSoft : rc::kFourthArgumentInvalid;
  stream = std::make_unique<CWaveSourceStream>(current.Get(), range.m_nStart, range.m_nEnd, channels);
  // An invalid stream still sits in `stream` when the code goes back; CreateNewWave drops it
  // because the code is not 0.
  if (stream->IsValid()) return 0;
  return LackedChannelCode(shell, *current.Get(), channels);
}

// A bound of the copy: "*" or absent is -1 (the source's own).
bool CopyBound(int32_t argc, std::span<const CommandWord> argv, int n, const SAddressContext& context, int32_t& value) {
  // Set first, so an absent or "*" argument leaves -1 and counts as success; false means a given
  // word did not parse.
  value = -1;
  return argc <= n || argv[static_cast<size_t>(n)].m_strText == L"*" ||
         ParseAddressValue(argv[static_cast<size_t>(n)].m_strText, value, context);
}

// The copy is tied to the stream of the WAVE item named by argument 2, which must exist, have a
// stream and be valid.
int32_t NewCopyStream(CShell& shell, int32_t argc, std::span<const CommandWord> argv, bool relative,
                      std::unique_ptr<CWaveStream>& stream) {
  if (argc < 3) return rc::kTooFewArguments;
  auto* source = shell.FindItemOf<CShellWave>(argv[2].m_strText);
  CWaveStream* master = source ? source->GetStream() : nullptr;
  if (!master || !master->IsValid()) return rc::kInvalidOption;
  // Bounds are parsed against the master's rate and length.
  SAddressContext context{master->GetSamplingRate(), master->GetLength(), nullptr, nullptr, {}};
  int32_t begin = -1, end = -1;
  if (!CopyBound(argc, argv, 3, context, begin)) return rc::kFourthArgumentInvalid;
  if (!CopyBound(argc, argv, 4, context, end)) return rc::kFifthArgumentInvalid;
  // CWaveCopyStream takes bounds in the master's frame numbers, so relative ones are shifted by
  // its begin: 200 to 500 on a master that begins at 1000 becomes 1200 to 1500. A bound of -1 must
  // stay -1, or it would no longer mean the master's own.
  if (relative) {
    if (begin >= 0) begin += master->GetBegin();
    if (end >= 0) end += master->GetBegin();
  }
  int code = 0;
  stream = std::make_unique<CWaveCopyStream>(master, &code, begin, end);
  if (stream->IsValid()) return 0;
  // The constructor's code says which bound was wrong; the general one covers an invalid stream
  // that came without a code.
  return code ? code : rc::kCannotInitSlaveStream;
}

// NEW WAVE name [channels [rate]] /Q: an empty sequence.
int32_t NewSequence(CShell& shell, int32_t argc, std::span<const CommandWord> argv, bool soft,
                    std::unique_ptr<CWaveStream>& stream) {
  int32_t channels = 1;
  if (argc > 2 && (!ParseInteger(argv[2].m_strText, channels) || channels < 1))
    return soft ? rc::kThirdArgumentInvalidSoft : rc::kThirdArgumentInvalid;
  double rate = 0;
  if (argc > 3) {
    // Written as !(rate > 0) so that NaN is refused along with zero and negative rates.
    if (!ParseNumber(argv[3].m_strText, rate) || !(rate > 0))
      return soft ? rc::kFourthArgumentInvalidSoft : rc::kFourthArgumentInvalid;
  } else {
    // Without a rate argument the current sound file must supply one; only its number is taken,
    // and the sequence is not tied to the file.
    CCurrentSoundfile file(shell);
    if (!file.Get()) return rc::kNotExecuted;
    rate = file.Get()->GetSamplingRate();
  }
  stream = std::make_unique<CWaveSequence>(channels, rate);
  return 0;
}

// NEW WAVE name [channels [rate [length [buffers [buffer length]]]]] /A or
// /D: a recording or playback stream on the selected device.
int32_t NewDeviceStream(CShell& shell, int32_t argc, std::span<const CommandWord> argv,
                        std::span<const OptionEntry> options, std::unique_ptr<CWaveStream>& stream) {
  const bool soft = HasOption(options, L"Ss");
  // The "*" placeholder is tested just for length, buffers and buffer length; channels and rate
  // are parsed whenever they are present.
  const auto given = [&](int32_t n) { return argc > n && argv[static_cast<size_t>(n)].m_strText != L"*"; };
  const auto text = [&](int32_t n) -> const std::wstring& { return argv[static_cast<size_t>(n)].m_strText; };
  int flags = HasOption(options, L"4") ? kPcm32 : kPcm16;
  // Recording means reading from the device stream. A wins when A and D are both given, as D is
  // not asked for here.
  flags |= HasOption(options, L"Aa") ? CWaveStream::kRead : CWaveStream::kWrite;
  int32_t channels = 1;
  if (argc > 2 && (!ParseInteger(text(2), channels) || channels < 1))
    return soft ? rc::kThirdArgumentInvalidSoft : rc::kThirdArgumentInvalid;
  double rate = 0;
  if (argc > 3) {
    if (!ParseNumber(text(3), rate) || !(rate > 0))
      return soft ? rc::kFourthArgumentInvalidSoft : rc::kFourthArgumentInvalid;
  } else {
    CCurrentSoundfile file(shell);
    if (!file.Get()) return file.GetCode() ? file.GetCode() : rc::kCannotAttachSoundfile;
    rate = file.Get()->GetSamplingRate();
  }
  // A value of -1 marks what the macro left open and goes to the stream as it is.
  int32_t length = -1, buffers = -1, frames = -1;
  SAddressContext context;
  // There is no stream yet whose length an address could refer to, so the context gets just the
  // rate.
  context.m_dSamplingRate = rate;
  if (given(4) && !ParseAddressValue(text(4), length, context))
    return soft ? rc::kFifthArgumentInvalidSoft : rc::kFifthArgumentInvalid;
  if (given(5) && !ParseInteger(text(5), buffers))
    return soft ? rc::kSixthArgumentInvalidSoft : rc::kSixthArgumentInvalid;
  if (given(6) && !ParseInteger(text(6), frames))
    return soft ? rc::kSeventhArgumentInvalidSoft : rc::kSeventhArgumentInvalid;
  stream = std::make_unique<CWaveDeviceStream>(shell, channels, rate, length, flags, buffers, frames);
  return 0;
}

}  // namespace

// The order of the tests settles mixed options: A or D goes before V, and V before Q. On failure
// `item` is left untouched.
int32_t CreateNewWave(CShell& shell, int32_t argc, std::span<const CommandWord> argv,
                      std::span<const OptionEntry> options, std::unique_ptr<CShellWave>& item) {
  std::unique_ptr<CWaveStream> stream;
  int32_t code = 0;
  if (HasOption(options, L"AaDd"))
    code = NewDeviceStream(shell, argc, argv, options, stream);
  else if (HasOption(options, L"Vv"))
    code = NewCopyStream(shell, argc, argv, HasOption(options, L"Rr"), stream);
  else if (HasOption(options, L"Qq"))
    code = NewSequence(shell, argc, argv, HasOption(options, L"Ss"), stream);
  else if (argc > 2)
    code = NewSourceStream(shell, argc, argv, HasOption(options, L"Ss"), stream);
  if (code != 0) return code;
  // The item takes over ownership of the stream, which may be null.
  item = std::make_unique<CShellWave>(&shell, std::move(stream));
  return 0;
}
