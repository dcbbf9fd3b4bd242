// The sequence sub-commands of SET WAVE: SIGNAL, ENVELOPE, FILTER, AMOD,
// FMOD and END build and freeze a sequence's segments.
#include "audio/wave/set_wave_sequence.h"

#include <vector>

#include "audio/files/current_soundfile.h"
#include "audio/signals/segment_words.h"
#include "audio/signals/signal_kinds.h"
#include "audio/signals/wave_sequence.h"
#include "audio/wave/shell_wave.h"
#include "items/table/shell_table.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/language/word_lists.h"
#include "shell/values/number_parser.h"
#include "shell/values/signal_address.h"

namespace {

// Gives an empty list when `first` lies beyond the end, so callers need not count optional words
// first.
std::vector<std::wstring> WordsFrom(std::span<const CommandWord> words, size_t first) {
  std::vector<std::wstring> out;
  for (size_t i = first; i < words.size(); ++i) out.push_back(words[i].m_strText);
  return out;
}

uint32_t SignalOptions(std::span<const OptionEntry> options) {
  uint32_t bits = 0;
  if (HasOption(options, L"Mm")) bits |= CSignalSegment::kMultiply;
  if (HasOption(options, L"Nn")) bits |= CSignalSegment::kNormalize;
  if (HasOption(options, L"Rr")) bits |= CSignalSegment::kReverse;
  return bits;
}

// The index of the first letter of `letters` (pairs of cases) given, or 0.
int Choice(std::span<const OptionEntry> options, std::wstring_view letters) {
  // Halving folds the two cases of a letter into one number: in LlCcEe, C at 2 and c at 3 both
  // give 1. A missing option gives 0 like the first pair, which makes the first letter the
  // default.
  int index = 0;
  return FindOptionIndex(options, letters, index) ? index / 2 : 0;
}

// Words 2 to 5 are placement, start, channel and kind, and the parameters follow. The checks and
// the construction come before AddSegment, so a refusal adds no segment.
int Signal(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
           CWaveSequence& sequence) {
  if (words.size() < 6) return rc::kTooFewArguments;
  if (!sequence.IsCollecting()) return rc::kNotExecuted;
  SAddressContext context;
  context.m_dSamplingRate = sequence.Rate();
  int32_t start = 0;
  if (!ParseAddressValue(words[3].m_strText, start, context)) return rc::kSecondArgumentInvalid;
  // For the first segment there is nothing to refer to, so the placement word is not looked at and
  // the start stands as given. Behind a segment at 100 of length 50, a start of 10 stays 10 with
  // Absolute or *, and becomes 110 with Begin and 160 with End.
  if (const CSignalSegment* last = sequence.GetSegment(-1)) {
    static const wchar_t* const kPlacements[] = {L"Absolute", L"Begin", L"End", L"*", nullptr};
    switch (FindKeywordIndex(words[2].m_strText, kPlacements, kMatchNoCase)) {
      case 0:
      case 3:
        break;
      case 1:
        start += last->GetStart();
        break;
      case 2:
        start += last->GetStart() + last->GetLength();
        break;
      default:
        return rc::kFirstArgumentInvalid;
    }
  }
  // Tested after the placement, so a negative offset may reach back: -20 with End gives 130 in the
  // example above and passes, while -20 with Absolute is refused.
  if (start < 0) return rc::kSecondArgumentInvalid;
  int32_t channel = 0;
  // Both ends count: 2 channels allow 0, 1 and 2, and * is the same as 0.
  if (words[4].m_strText != L"*" &&
      (!ParseInteger(words[4].m_strText, channel) || channel < 0 || channel > sequence.Channels()))
    return rc::kThirdArgumentInvalid;
  const int kind = FindKeywordIndex(words[5].m_strText, kSignalWords, kMatchNoCase);
  if (kind < 0) return rc::kFourthArgumentInvalid;

  // Wave, Table and LPSyn name their source item first.
  SSignalSource source;
  size_t parameters = 6;
  if (kind == kWave || kind == kTable || kind == kLPSyn) {
    if (words.size() < 7) return rc::kInvalidArgument;
    // A name that fits neither lookup leaves both pointers null, and only IsReady is tested
    // afterwards. Sharing the stream lets the segment outlive the WAVE item.
    if (auto* wave = shell.FindItemOf<CShellWave>(words[6].m_strText)) source.m_pWave = wave->ShareStream();
    source.m_pTable = shell.FindItemOf<CShellTable>(words[6].m_strText);
    parameters = 7;
  }
  std::unique_ptr<CSignalSegment> segment;
  if (kind == kSegment) {
    // `file` lives only in this block and `source` merely points to it, so the segment has to be
    // made before the block ends.
    CCurrentSoundfile file(shell);
    if (!file.Get()) return rc::kCannotAttachSoundfile;
    source.m_pSoundFile = &file;
    segment = MakeSignalSegment(kind, sequence, WordsFrom(words, parameters), SignalOptions(options), source);
  } else {
    segment = MakeSignalSegment(kind, sequence, WordsFrom(words, parameters), SignalOptions(options), source);
  }
  if (!segment->IsReady()) return rc::kInvalidArgument;
  segment->Place(start, channel);
  sequence.AddSegment(std::move(segment));
  return 0;
}

// Works on the segment added last, so ENVELOPE, FILTER, AMOD and FMOD must follow the SIGNAL they
// refine.
int Modify(CShell& shell, int subCommand, std::span<const CommandWord> words, std::span<const OptionEntry> options,
           CWaveSequence& sequence) {
  CSignalSegment* segment = sequence.GetSegment(-1);
  if (!segment) return rc::kNotExecuted;
  const std::vector<std::wstring> rest = WordsFrom(words, 2);
  switch (subCommand) {
    case kSequenceEnvelope:
      return segment->ParseEnvelope(sequence, rest, Choice(options, L"LlCcEe")) ? 0 : rc::kCannotSetUpSequence;
    case kSequenceFilter: {
      if (HasOption(options, L"Ss")) {
        if (words.size() < 3) return rc::kTooFewArguments;
        return segment->ParseSynthesisFilter(sequence, WordsFrom(words, 3),
                                             shell.FindItemOf<CShellTable>(words[2].m_strText))
                   ? 0
                   : rc::kCannotSetUpSequence;
      }
      int design = 0;
      if (!FindOptionIndex(options, L"BbCcEe", design)) design = 4;
      const int type = design / 2 + (HasOption(options, L"Ii") ? 4 : 0);
      return segment->ParseBandFilter(sequence, rest, type) ? 0 : rc::kCannotSetUpSequence;
    }
    // Only AMOD and FMOD arrive here, as the caller handles SIGNAL and END itself. If word 2 names
    // a table, the parameters begin after it; otherwise word 2 is already the first parameter.
    default: {
      if (words.size() < 4) return rc::kTooFewArguments;
      const CShellTable* table = shell.FindItemOf<CShellTable>(words[2].m_strText);
      const std::vector<std::wstring> parameters = table ? WordsFrom(words, 3) : rest;
      // The letters depend on the table as well: R gives 1 without one, but is not looked for with
      // one and leaves the choice at 0.
      const bool ok =
          subCommand == kSequenceAmod
              ? segment->ParseAmplitudeModulation(sequence, parameters,
                                                  Choice(options, table ? L"LlDd" : L"SsRrTt"), table)
              : segment->ParseFrequencyModulation(sequence, parameters,
                                                  Choice(options, table ? L"HhKkCc" : L"SsRrTtWw"), table);
      return ok ? 0 : rc::kCannotSetUpSequence;
    }
  }
}

// END with E: the whole sequence rendered in advance. One larger than
// memory is refused with the size it asks for and stays prepared, to be
// rendered as it is read.
int RenderWhole(CShell& shell, CWaveSequence& sequence) {
  const int code = sequence.RenderAll();
  if (code != rc::kOutOfMemory) return code;
  return shell.SetReturnReason(code, L"the whole sequence takes " + std::to_wstring(sequence.RenderedBytes()) +
                                         L" bytes (" + std::to_wstring(sequence.Channels()) + L" channels of " +
                                         std::to_wstring(sequence.GetLength()) + L" frames)");
}

}  // namespace

int SetWaveSequenceCommand(CShell& shell, int subCommand, std::span<const CommandWord> words,
                           std::span<const OptionEntry> options, CShellWave& item) {
  // GetStream returns null for a stream of another type, which makes the cast valid.
  auto* sequence = static_cast<CWaveSequence*>(item.GetStream(CWaveStream::kSequence));
  if (!sequence) return rc::kNoStream;
  switch (subCommand) {
    case kSequenceSignal:
      return Signal(shell, words, options, *sequence);
    case kSequenceEnd:
      if (!sequence->Prepare()) return rc::kNotExecuted;
      return HasOption(options, L"Ee") ? RenderWhole(shell, *sequence) : 0;
    default:
      // Signal makes this check itself; Modify relies on it being made here.
      if (!sequence->IsCollecting()) return rc::kNotExecuted;
      return Modify(shell, subCommand, words, options, *sequence);
  }
}
