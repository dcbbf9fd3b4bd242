/*
 * Builds one segment of a wave sequence from its words. MakeSignalSegment picks the class by kind,
 * and the constructor does the checking: it returns at the first thing it cannot accept and sets
 * m_bReady only as its last step. Generated and table segments leave a generator in m_pGenerator,
 * while sound file, wave and synthesis segments override Render and fill the buffer themselves.
 * The two that read a stream do so under that stream's lock.
 */
#include "audio/signals/signal_kinds.h"

#include <algorithm>
#include <cmath>

#include "audio/files/current_soundfile.h"
#include "audio/formats/sample_format.h"
#include "audio/signals/lpc_frames.h"
#include "audio/signals/segment_words.h"
#include "audio/signals/wave_sequence.h"
#include "audio/streams/wave_source_stream.h"
#include "dsp/filters/lpc_synthesizer.h"
#include "items/table/shell_table.h"
#include "shell/language/word_lists.h"

const wchar_t* const kSignalWords[] = {L"Pause", L"Value",   L"Rectangle", L"Triangle", L"Noise", L"Tone",
                                       L"Segment", L"Wave", L"Table",     L"LPSyn",    nullptr};

namespace {



// A gain of 1 leaves the samples untouched; otherwise the product is formed in double and rounded
// back to float.
void Scale(float* out, int32_t count, double gain) {
  if (gain != 1.0)
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(out[i] * gain);
}

// The generated kinds: a length, then the kind's own words.
class GeneratedSignal : public CSignalSegment {
 public:
  GeneratedSignal(CWaveSequence& sequence, const std::vector<std::wstring>& words, uint32_t options, int kind)
      : CSignalSegment(options) {
    // The length passed is -1 because the segment's own length is only now being read from word 0.
    const SegmentWords w(sequence, words, -1);
    if (!w.Address(0, m_nLength) || m_nLength <= 0) return;
    const double rate = sequence.Rate();
    double amplitude = 1.0;
    switch (kind) {
      case kPause:
        m_pGenerator = std::make_unique<CConstantGenerator>(0.0);
        break;
      case kValue: {
        double value = 0.0;
        // This asks Has and not Default, so a missing word gives 0 but a "*" goes to the number
        // parser.
        if (w.Has(1) && !w.Number(1, value)) return;
        m_pGenerator = std::make_unique<CConstantGenerator>(value);
        break;
      }
      case kRectangle:
      case kTriangle: {
        double frequency = 0.25, duty = 0.5;
        // An absent or "*" word keeps the default beside it, while a word that is there but
        // unreadable refuses the segment. The duty is checked here because the generators would
        // quietly turn a bad one into 0.
        if ((!w.Default(1) && !w.Number(1, amplitude)) || (!w.Default(2) && !w.Frequency(2, frequency)) ||
            (!w.Default(3) && !w.Number(3, duty)) || !(duty > 0 && duty < 1))
          return;
        if (kind == kRectangle)
          m_pGenerator = std::make_unique<CRectangleGenerator>(amplitude, frequency, duty);
        else
          m_pGenerator = std::make_unique<CTriangleGenerator>(amplitude, frequency, duty);
        break;
      }
      case kNoise:
        if (!w.Default(1) && !w.Number(1, amplitude)) return;
        m_pGenerator = std::make_unique<CNoiseGenerator>(amplitude);
        break;
      case kTone: {
        double frequency = 0.25, phase = 0.0, factor = 1.0, shift = 0.0;
        int32_t partials = 1;
        if ((!w.Default(1) && !w.Number(1, amplitude)) || (!w.Default(2) && !w.Frequency(2, frequency)) ||
            (!w.Default(3) && !w.Number(3, phase)) || (!w.Default(4) && !w.Integer(4, partials)) ||
            (!w.Default(5) && !w.Number(5, factor)) || (!w.Default(6) && !w.Number(6, shift)) || partials < 1)
          return;
        // The highest partial, shift included, must not pass half the rate. At 8000 Hz, four
        // partials of 1000 Hz reach exactly 0.5 and are accepted; five reach 0.625 and are
        // refused.
        if (partials * frequency + shift / rate > 0.5) return;
        // With a factor of 1, n partials can add up to n, so each gets the n-th part: four
        // partials at amplitude 1 are played at 0.25.
        if (options & kNormalize) amplitude /= partials;
        // The frequency is already in cycles per sample, but the shift was read in Hz and still
        // needs dividing by the rate.
        m_pGenerator = std::make_unique<CToneGenerator>(amplitude, frequency, phase, partials, shift / rate, factor);
        break;
      }
      default:
        return;
    }
    m_bReady = true;
  }
};

// A range and channel of the current sound file, played backwards with R.
class SoundFileSignal : public CSignalSegment {
 public:
  SoundFileSignal(CWaveSequence& sequence, const std::vector<std::wstring>& words, uint32_t options,
                  const SSignalSource& source)
      : CSignalSegment(options) {
    const CCurrentSoundfile* file = source.m_pSoundFile;
    if (!file) return;
    const SegmentWords w(sequence, words, -1);
    // Without a range word the whole file is played.
    SSampleRange range{0, file->Context().m_nLength};
    int code = 0;
    if (!w.Default(0) && !file->ParseRange(words[0], range, code)) return;
    int32_t channel = 1;
    // Channels are counted from 1, and the first is the default.
    if ((!w.Default(1) && !w.Integer(1, channel)) || channel < 1 || channel > file->Get()->GetChannels()) return;
    if (!w.Default(2) && !w.Number(2, m_dGain)) return;
    // An empty or backward range is refused before a stream is made for it.
    if (range.m_nStart >= range.m_nEnd) return;
    CChannelSet channels;
    channels.Add(channel);
    m_pSource = std::make_unique<CWaveSourceStream>(file->Get(), range.m_nStart, range.m_nEnd, channels);
    if (!m_pSource->IsValid()) return;
    m_nLength = m_pSource->GetLength();
    m_bReady = true;
  }

  bool Render(int32_t position, int32_t count, float* out) override {
    const bool reverse = (m_nOptions & kReverse) != 0;
    // Backwards, blocks are taken from the end: with an end of 1000 and blocks of 100, position 0
    // reads 900 to 999 and position 100 reads 800 to 899. Reversing each block afterwards joins
    // them without a gap, whatever the block size.
    const int32_t first = reverse ? m_pSource->GetEnd() - position - count : m_pSource->GetBegin() + position;
    platform::CriticalSectionLock lock(m_pSource->GetLock());
    // A short read counts as a failure, so a block is never passed on partly filled.
    if (m_pSource->Transfer(CWaveStream::kRead | kFloat, first, count, out) != count) return false;
    if (reverse) std::reverse(out, out + count);
    Scale(out, count, m_dGain);
    return true;
  }

 private:
  std::unique_ptr<CWaveSourceStream> m_pSource;
  double m_dGain = 1.0;
};

// Another WAVE item's one-channel stream, held as one of its users and
// shared with the item, so that either may go first.
class WaveSignal : public CSignalSegment {
 public:
  WaveSignal(CWaveSequence& sequence, const std::vector<std::wstring>& words, uint32_t options,
             std::shared_ptr<CWaveStream> stream)
      : CSignalSegment(options) {
    // The sequence may not name itself, since rendering it would then read from itself. The stream
    // must have one channel because count samples are written straight to out.
    if (!stream || stream.get() == &sequence || !stream->IsValid() || stream->GetChannels() != 1) return;
    const SegmentWords w(sequence, words, -1);
    // A bad gain returns before the stream is stored, so the destructor finds no pointer and does
    // not remove a user that was never added.
    if (!w.Default(0) && !w.Number(0, m_dGain)) return;
    m_nLength = stream->GetLength();
    m_pStream = std::move(stream);
    // Paired with RemoveUser in the destructor, which also runs for a segment that ends up not
    // ready because its length is 0.
    m_pStream->AddUser();
    m_bReady = m_nLength > 0;
  }
  ~WaveSignal() override {
    if (m_pStream) m_pStream->RemoveUser();
  }

  // Read under the referenced stream's lock, so that its other readers and
  // this one take turns.
  bool Render(int32_t position, int32_t count, float* out) override {
    platform::CriticalSectionLock lock(m_pStream->GetLock());
    if (m_pStream->Transfer(CWaveStream::kRead | kFloat, m_pStream->GetBegin() + position, count, out) != count)
      return false;
    Scale(out, count, m_dGain);
    return true;
  }

 private:
  std::shared_ptr<CWaveStream> m_pStream;
  double m_dGain = 1.0;
};

// A field of a TABLE item played as a wavetable.
class TableSignal : public CSignalSegment {
 public:
  TableSignal(CWaveSequence& sequence, const std::vector<std::wstring>& words, uint32_t options,
              const CShellTable* table)
      : CSignalSegment(options) {
    // Words 2 to 4 (field, divisor and step) have no defaults, so five words are needed; only the
    // scale in word 1 may be "*".
    if (!table || !table->IsExtended() || table->GetEntryCount() < 2 || words.size() < 5) return;
    const SegmentWords w(sequence, words, -1);
    double scale = 1.0, divisor = 0, step = 0;
    if (!w.Address(0, m_nLength) || m_nLength <= 0) return;
    if ((!w.Default(1) && !w.Number(1, scale)) || scale == 0) return;
    const int32_t field = SegmentWords::NumericField(*table, words[2]);
    // Divisor and step must both be above 0: the first is divided by, and a step of 0 would hold
    // the table at one position.
    if (field < 0 || !w.Number(3, divisor) || !(divisor > 0) || !w.Number(4, step) || !(step > 0)) return;
    std::vector<double> values;
    for (int32_t row = -1; table->NextEntry(row);) {
      // Declared inside the loop, so that a row cannot inherit the value of the one before it.
      double v = 0;
      table->GetCellNumber(row, field, &v);
      values.push_back(v);
    }
    if (options & kNormalize) {
      double largest = 0;
      for (double v : values) largest = std::max(largest, std::abs(v));
      // Normalising makes the scale the peak: with a largest value of 4, a scale of 2 becomes 0.5
      // and the peak plays at 2. A table of zeros keeps its scale, which avoids a division by 0.
      if (largest > 0) scale /= largest;
    }
    // The generator copies the values into its own table, so the local vector may go when the
    // constructor returns.
    m_pGenerator = std::make_unique<CTableGenerator>(values.data(), static_cast<int32_t>(values.size()), scale,
                                                     divisor, step);
    m_bReady = true;
  }
};

// A linear-prediction synthesis driven by the frames of a TABLE item.
class LpcSynthesisSignal : public CSignalSegment {
 public:
  LpcSynthesisSignal(CWaveSequence& sequence, const std::vector<std::wstring>& words, uint32_t options,
                     const CShellTable* table)
      : CSignalSegment(options) {
    // The step, the coefficient field and the order are required; the words from 3 on are
    // optional.
    if (!table || table->GetEntryCount() < 1 || words.size() < 3) return;
    const SegmentWords w(sequence, words, -1);
    int32_t step = 0, order = 0;
    if (!w.Address(0, step) || step < 2) return;
    const int32_t coefficients = SegmentWords::NumericField(*table, words[1]);
    if (coefficients < 0 || !w.Integer(2, order) || order < 2) return;
    static const wchar_t* const kFrequencyModes[] = {L"normal", L"constant", L"factor", nullptr};
    static const wchar_t* const kGainModes[] = {L"normal", L"constant", L"factor", L"normalize", nullptr};
    static const wchar_t* const kScales[] = {L"linear", L"energy", nullptr};
    static const wchar_t* const kExcitations[] = {L"pulse", L"wavetable", nullptr};
    // Optional words: frequency field, mode and value; gain field, mode,
    // value and scale; excitation.
    const int32_t f0Field = w.Has(3) ? SegmentWords::NumericField(*table, words[3]) : -1;
    // Without a usable frequency field the mode is constant, whatever word 4 says. With a field, a
    // missing mode word means normal, and an unknown one refuses the segment.
    int frequencyMode = f0Field < 0 ? 1 : (w.Has(4) ? FindKeywordIndex(words[4], kFrequencyModes, kMatchNoCase) : 0);
    if (frequencyMode < 0) return;
    // In factor mode the value defaults to 1, in the other modes to 0.
    double frequency = frequencyMode == 2 ? 1.0 : 0.0;
    if (w.Has(5) && !w.Number(5, frequency)) return;
    const int32_t gainField = w.Has(6) ? SegmentWords::NumericField(*table, words[6]) : -1;
    // The gain follows the same rule as the frequency: no usable field means constant, and an
    // unknown mode word is refused.
    int gainMode = gainField < 0 ? 1 : (w.Has(7) ? FindKeywordIndex(words[7], kGainModes, kMatchNoCase) : 0);
    if (gainMode < 0) return;
    double gain = 1.0;
    if (w.Has(8) && !w.Number(8, gain)) return;
    // An unknown scale or excitation word is not refused, unlike the modes: it counts as linear or
    // pulse. The energy scale applies only when there is a gain field.
    const bool energy = gainField >= 0 && w.Has(9) && FindKeywordIndex(words[9], kScales, kMatchNoCase) == 1;
    const bool wavetable = w.Has(10) && FindKeywordIndex(words[10], kExcitations, kMatchNoCase) == 1;
    // Normal modes, the linear scale and the pulse set no bit. With neither a frequency nor a gain
    // field, both modes are constant and the flags are 1 | 8 = 9.
    uint32_t mode = 0;
    if (frequencyMode == 1) mode |= 1;
    if (frequencyMode == 2) mode |= 2;
    if (energy) mode |= 4;
    if (gainMode == 1) mode |= 8;
    if (gainMode == 2) mode |= 0x10;
    if (gainMode == 3) mode |= 0x20;
    if (wavetable) mode |= 0x40;
    m_pSynthesizer = std::make_unique<CLpcSynthesizer>(mode, sequence.Rate(), step, frequency, gain);
    // The frames go into a synthesizer that must already exist; if loading fails, the segment
    // stays not ready.
    if (!LoadLpcFrames(*m_pSynthesizer, *table, coefficients, order, f0Field, gainField)) return;
    // Each table entry lasts one step: 80 entries with a step of 160 make 12800 samples.
    m_nLength = step * table->GetEntryCount();
    m_bReady = true;
  }

  // The position is ignored and the synthesizer is just asked for count samples, so blocks have to
  // be requested in order from the start.
  bool Render(int32_t, int32_t count, float* out) override {
    m_pSynthesizer->Generate(out, count);
    return true;
  }

 private:
  std::unique_ptr<CLpcSynthesizer> m_pSynthesizer;
};

}  // namespace

// The result is not null even when the words are refused, so the caller must check that the
// segment is ready before rendering it. A kind without a case here or in GeneratedSignal also ends
// as a segment that is not ready.
std::unique_ptr<CSignalSegment> MakeSignalSegment(int kind, CWaveSequence& sequence,
                                                  const std::vector<std::wstring>& words, uint32_t options,
                                                  const SSignalSource& source) {
  switch (kind) {
    case kSegment:
      return std::make_unique<SoundFileSignal>(sequence, words, options, source);
    case kWave:
      return std::make_unique<WaveSignal>(sequence, words, options, source.m_pWave);
    case kTable:
      return std::make_unique<TableSignal>(sequence, words, options, source.m_pTable);
    case kLPSyn:
      return std::make_unique<LpcSynthesisSignal>(sequence, words, options, source.m_pTable);
    default:
      return std::make_unique<GeneratedSignal>(sequence, words, options, kind);
  }
}
