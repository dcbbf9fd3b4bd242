/*
 * Checks the mixing, states and modifiers of sequences by reading back signals whose values can be
 * worked out by hand. The tests follow the order the sequence needs: make a segment, modify it,
 * place it, add it, prepare, then read. Make, Add and Read wrap these steps for the first group.
 * Reading moves generated segments on, so several tests depend on how often and in what order
 * frames are read. The filter tests at the end use higher rates and judge the signal by its level.
 */
#include "audio/signals/wave_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/formats/sample_format.h"
#include "audio/signals/signal_kinds.h"
#include "audio/streams/wave_stream_cursor.h"
#include "items/table/shell_table.h"
#include "platform/memory/allocation_count.h"
#include "shell/core/return_codes.h"

namespace {

// At this rate a 10 Hz tone has a period of 100 frames, and the highest frequency allowed, half
// the rate, is 500.
constexpr double kRate = 1000;

// The segment is returned even when its words were refused, so that a test can check IsReady
// itself.
std::unique_ptr<CSignalSegment> Make(CWaveSequence& sequence, int kind, std::vector<std::wstring> words,
                                     uint32_t options = 0, const SSignalSource& source = {}) {
  return MakeSignalSegment(kind, sequence, words, options, source);
}

// Channel 0 places the segment on all channels. The helper returns void because ASSERT macros need
// that; a failure leaves only this helper, not the calling test.
void Add(CWaveSequence& sequence, int kind, std::vector<std::wstring> words, int32_t start, int32_t channel = 0,
         uint32_t options = 0) {
  auto segment = Make(sequence, kind, std::move(words), options);
  ASSERT_TRUE(segment->IsReady());
  segment->Place(start, channel);
  ASSERT_TRUE(sequence.AddSegment(std::move(segment)));
}

std::vector<float> Read(CWaveSequence& sequence, int offset, int count) {
  std::vector<float> out(static_cast<size_t>(count) * sequence.Channels());
  // EXPECT is used since a function that returns a value cannot hold an ASSERT. Each call also
  // moves generated segments on by count frames, unless the sequence was rendered ahead.
  EXPECT_EQ(sequence.Transfer(CWaveStream::kRead | kFloat, offset, count, out.data()), count);
  return out;
}

TEST(WaveSequence, OverlapsSumAndGapsAreSilent) {
  CWaveSequence sequence(1, kRate);
  Add(sequence, kValue, {L"10", L"0.5"}, 0);
  Add(sequence, kValue, {L"10", L"0.25"}, 5);
  Add(sequence, kValue, {L"5", L"1"}, 20);
  ASSERT_TRUE(sequence.Prepare());
  EXPECT_EQ(sequence.GetEnd(), 25);
  const auto s = Read(sequence, 0, 25);
  // Frame 7 lies in the first two segments, frame 12 only in the second and frame 17 in none. The
  // levels are exact in binary, so they can be compared for equality.
  EXPECT_EQ(s[0], 0.5f);
  EXPECT_EQ(s[7], 0.75f);
  EXPECT_EQ(s[12], 0.25f);
  EXPECT_EQ(s[17], 0.0f);
  EXPECT_EQ(s[22], 1.0f);
}

TEST(WaveSequence, MultiplyingSegmentScalesOnlyItsRange) {
  CWaveSequence sequence(2, kRate);
  Add(sequence, kValue, {L"20", L"1"}, 0);
  // The multiplier covers frames 10 to 14 on channel 2 only. Samples are interleaved, so frame 12
  // has channel 1 at index 24 and channel 2 at index 25.
  Add(sequence, kValue, {L"5", L"0.5"}, 10, 2, CSignalSegment::kMultiply);
  ASSERT_TRUE(sequence.Prepare());
  const auto s = Read(sequence, 0, 20);
  EXPECT_EQ(s[2 * 5 + 1], 1.0f);
  EXPECT_EQ(s[2 * 12 + 0], 1.0f);
  EXPECT_EQ(s[2 * 12 + 1], 0.5f);
  // Frame 15 is the first one after the multiplier, so the level is back to 1.
  EXPECT_EQ(s[2 * 15 + 1], 1.0f);
}

TEST(WaveSequence, GeneratedSegmentsContinueWhereTheyStoppedUnlessRenderedAhead) {
  for (bool ahead : {false, true}) {
    CWaveSequence sequence(1, kRate);
    Add(sequence, kTone, {L"100", L"1", L"10"}, 0);
    ASSERT_TRUE(sequence.Prepare());
    if (ahead) {
      ASSERT_EQ(sequence.RenderAll(), 0);
    }
    const auto first = Read(sequence, 0, 50);
    const auto second = Read(sequence, 0, 50);
    // 8 * atan(1) is two pi. Frame 25 is a quarter of the tone's period, where the sine reaches 1.
    EXPECT_NEAR(first[25], std::sin(8 * std::atan(1.0) * 10 * 25 / kRate), 1e-6);
    if (ahead) {
      EXPECT_EQ(first, second);
    } else {
      // Without rendering ahead, the second read of frame 0 yields the tone's sample 50, not its
      // sample 0.
      EXPECT_NEAR(second[0], std::sin(8 * std::atan(1.0) * 10 * 50 / kRate), 1e-6);
    }
  }
}

// Rendering ahead a sequence larger than the memory to be had is refused
// whole: the sequence stays prepared and renders as it is read, until
// memory allows rendering it ahead.
TEST(WaveSequence, RenderingAheadBeyondMemoryChangesNothing) {
  CWaveSequence sequence(8, kRate);
  Add(sequence, kTone, {L"1000000", L"1", L"10"}, 0);
  ASSERT_TRUE(sequence.Prepare());
  // 8 channels of 1000000 frames at 4 bytes a sample.
  EXPECT_EQ(sequence.RenderedBytes(), size_t{32000000});
  // The limit is 16777216 bytes, less than the 32000000 needed in one piece. It is lifted again
  // before the first expectation, so that neither the checks nor the later reads run under it.
  g_nLargestAllocation = std::size_t{16} << 20;
  const int refused = sequence.RenderAll();
  g_nLargestAllocation = SIZE_MAX;
  EXPECT_EQ(refused, rc::kOutOfMemory);
  ASSERT_TRUE(sequence.IsValid());
  const auto first = Read(sequence, 0, 50);
  // The reads are 50 frames apart in a period of 100, so the second is the first with its sign
  // turned.
  EXPECT_NE(Read(sequence, 0, 50), first);  // the tone goes on
  ASSERT_EQ(sequence.RenderAll(), 0);
  // Both reads now copy kept frames. The tone had already moved on by 100 samples, so the test
  // compares the reads with each other and not with the first one.
  EXPECT_EQ(Read(sequence, 0, 50), Read(sequence, 0, 50));
}

// A transfer into another format renders many channels a block of frames
// at a time: the frames are those of one float transfer, converted.
TEST(WaveSequence, ManyChannelsConvertBlockByBlock) {
  // A block holds 65536 / 300 = 218 frames, so 2000 frames take nine full blocks and one of 38.
  static constexpr int kChannels = 300, kFrames = 2000;
  // Two equal sequences are built because a read uses up the generators' samples; a second read of
  // one sequence would not give the same frames.
  auto make = [] {
    auto sequence = std::make_unique<CWaveSequence>(kChannels, kRate);
    Add(*sequence, kTriangle, {L"3000", L"0.5", L"7"}, 0);
    Add(*sequence, kTone, {L"1500", L"0.25", L"11"}, 100, 2);
    EXPECT_TRUE(sequence->Prepare());
    return sequence;
  };
  auto floats = make();
  const std::vector<float> expected = Read(*floats, 10, kFrames);
  std::vector<int16_t> converted(expected.size());
  ConvertSamples(kFloat, expected.data(), 0, 1, kPcm16, converted.data(), 0, 1, std::ssize(expected));
  auto pcm = make();
  std::vector<int16_t> read(expected.size());
  ASSERT_EQ(pcm->Transfer(CWaveStream::kRead | kPcm16, 10, kFrames, read.data()), kFrames);
  EXPECT_EQ(read, converted);
  // The read began at frame 10, so index 500 is sequence frame 510, well inside the tone that
  // starts at 100. Channels 1 and 2 share the triangle and differ only by the tone.
  EXPECT_NE(read[500 * kChannels + 1], read[500 * kChannels]);  // the tone on channel 2
}

TEST(WaveSequence, SegmentsRenderInStartOrder) {
  CWaveSequence sequence(1, kRate);
  // The later segment is added first, so the sort in Prepare has to put them in order.
  Add(sequence, kValue, {L"10", L"2"}, 100);
  Add(sequence, kValue, {L"10", L"1"}, 0);
  ASSERT_TRUE(sequence.Prepare());
  EXPECT_EQ(Read(sequence, 0, 1)[0], 1.0f);
  EXPECT_EQ(Read(sequence, 105, 1)[0], 2.0f);
}

TEST(WaveSequence, StatesAndCursors) {
  CWaveSequence empty(1, kRate);
  // Preparing without segments fails but leaves the state at collecting, which is why the next two
  // calls succeed.
  EXPECT_FALSE(empty.Prepare());
  EXPECT_TRUE(empty.AddSegment(Make(empty, kValue, {L"10"}))) << "a failed END leaves the sequence usable";
  EXPECT_TRUE(empty.Prepare());

  CWaveSequence sequence(1, kRate);
  Add(sequence, kValue, {L"10", L"1"}, 0);
  ASSERT_TRUE(sequence.Prepare());
  // Once prepared, the sequence is frozen and the new segment is discarded.
  EXPECT_FALSE(sequence.AddSegment(Make(sequence, kValue, {L"10"})));
  int rc = 0;
  EXPECT_EQ(sequence.OpenCursor(CWaveStream::kWrite | kFloat, &rc, 16, 0, -1), nullptr);
  EXPECT_EQ(rc, rc::kStreamWithoutSoundfile);
  auto cursor = sequence.OpenCursor(CWaveStream::kRead | 2, &rc, 16, 0, -1);
  ASSERT_NE(cursor, nullptr);
  // The cursor's buffer has room for 16 frames, but the sequence ends after 10.
  EXPECT_EQ(cursor->TransferBlock(), 10);
  // A level of 1 becomes the largest 16-bit value.
  EXPECT_EQ(static_cast<int16_t*>(cursor->GetBuffer())[3], 32767);
  std::vector<float> out(4);
  // Frames 8 to 11 pass the end at 10. A direct transfer is refused whole, where the cursor above
  // was given a shorter block.
  EXPECT_EQ(sequence.Transfer(CWaveStream::kRead | kFloat, 8, 4, out.data()), CWaveStream::kRefused);
}

TEST(WaveSequence, KindsRefuseWordsThatDoNotFit) {
  CWaveSequence sequence(1, kRate);
  const std::vector<std::pair<int, std::vector<std::wstring>>> refused = {
      {kValue, {L"0"}},                           // no length
      {kValue, {L"10", L"abc"}},                  // no number
      {kRectangle, {L"10", L"1", L"600"}},        // above half the rate
      {kTriangle, {L"10", L"1", L"*", L"1"}},     // duty not inside (0, 1)
      {kTone, {L"10", L"1", L"100", L"0", L"6"}},  // the sixth partial passes half the rate
      {kTone, {L"10", L"1", L"100", L"0", L"0"}},  // no partial
      {kTable, {L"10", L"1", L"x", L"1", L"1"}},  // no table item
      {kWave, {}},                                // no stream
  };
  for (const auto& [kind, words] : refused) EXPECT_FALSE(Make(sequence, kind, words)->IsReady()) << kind;
  SSignalSource self;
  // Sharing from an empty owner gives a pointer that is not null yet never deletes, which the
  // sequence on the stack needs.
  self.m_pWave = std::shared_ptr<CWaveStream>(std::shared_ptr<void>(), &sequence);  // not owned
  // A sequence offered as the source of its own segment has to be refused.
  EXPECT_FALSE(Make(sequence, kWave, {}, 0, self)->IsReady());
  // The fifth partial of 100 Hz lies at 500, exactly half the rate, which is still allowed; the
  // sixth in the list above is not.
  EXPECT_TRUE(Make(sequence, kTone, {L"10", L"1", L"100", L"0", L"5"})->IsReady());
}

TEST(WaveSequence, ModifiersShapeTheLastSegmentOnce) {
  CWaveSequence sequence(1, kRate);
  auto segment = Make(sequence, kValue, {L"1000", L"1"});
  // A depth above 1 is refused and leaves the slot free, so the next call succeeds. The one after
  // it fails because the slot is taken.
  EXPECT_FALSE(segment->ParseAmplitudeModulation(sequence, {L"1.5", L"4"}, 0, nullptr));
  ASSERT_TRUE(segment->ParseAmplitudeModulation(sequence, {L"1", L"4"}, 0, nullptr));
  EXPECT_FALSE(segment->ParseAmplitudeModulation(sequence, {L"1", L"4"}, 0, nullptr));
  // Both envelope values are 1, so the levels checked below come from the amplitude modulation
  // alone.
  ASSERT_TRUE(segment->ParseEnvelope(sequence, {L"0", L"1", L"-1", L"1"}, 0));
  EXPECT_FALSE(segment->ParseEnvelope(sequence, {L"0", L"1"}, 0));
  EXPECT_TRUE(segment->ParseFrequencyModulation(sequence, {L"10", L"4"}, 0, nullptr)) << "a value ignores it";
  segment->Place(0, 0);
  ASSERT_TRUE(sequence.AddSegment(std::move(segment)));
  ASSERT_TRUE(sequence.Prepare());
  const auto s = Read(sequence, 0, 250);
  // A 4 Hz tremolo between 0 and 1: 0.5 at the start, 1 after a quarter period.
  EXPECT_NEAR(s[0], 0.5, 1e-6);
  // The period is 1000 / 4 = 250 frames: frame 62 is next to the peak at 62.5, and frame 125 is
  // half a period, back at the middle.
  EXPECT_NEAR(s[62], 0.5 + 0.5 * std::sin(8 * std::atan(1.0) * 4 * 62 / kRate), 1e-5);
  EXPECT_NEAR(s[125], 0.5, 1e-5);
}

}  // namespace

namespace {

// Root mean square of the samples from index from on, which must be less than the size or the
// division is by zero.
double Rms(const std::vector<float>& s, size_t from) {
  double sum = 0;
  for (size_t i = from; i < s.size(); ++i) sum += double{s[i]} * s[i];
  return std::sqrt(sum / static_cast<double>(s.size() - from));
}

TEST(WaveSequenceFilters, BandFilterPassesItsBandAndRefusesBadEdges) {
  constexpr double kRate16 = 16000;
  // With a band from 0 to 1000, the 200 Hz tone lies inside and the 6000 Hz tone far above it.
  for (const auto& [frequency, passes] : {std::pair{L"200", true}, std::pair{L"6000", false}}) {
    CWaveSequence sequence(1, kRate16);
    auto segment = MakeSignalSegment(kTone, sequence, {L"4000", L"1", frequency}, 0, {});
    // A lower edge above the upper one is refused, and the filter slot stays free for the next
    // call.
    EXPECT_FALSE(segment->ParseBandFilter(sequence, {L"1000", L"0"}, 2));
    ASSERT_TRUE(segment->ParseBandFilter(sequence, {L"0", L"1000"}, 2));
    EXPECT_FALSE(segment->ParseBandFilter(sequence, {L"0", L"1000"}, 2)) << "one filter a segment";
    segment->Place(0, 0);
    sequence.AddSegment(std::move(segment));
    ASSERT_TRUE(sequence.Prepare());
    // The first 1000 samples are left out so that the filter's onset does not count. A sine of
    // amplitude 1 that passes unchanged has a level of sqrt(0.5), about 0.707.
    const double rms = Rms(Read(sequence, 0, 4000), 1000);
    if (passes)
      EXPECT_NEAR(rms, std::sqrt(0.5), 0.08);
    else
      EXPECT_LT(rms, 0.05);
  }
}

TEST(WaveSequenceFilters, LinearPredictionSynthesisFromATable) {
  CWaveSequence sequence(1, 8000);
  auto frames = std::make_unique<CShellTable>(nullptr, 3, CShellTable::kExtended, 0, 0);
  frames->DefineField(false, nullptr, 0, 4, L"k1", 0, 0);
  frames->DefineField(false, nullptr, 1, 4, L"k2", 0, 0);
  frames->DefineField(false, nullptr, 2, 4, L"f0", 0, 0);
  // The four rows are alike, so the filter stays the same from one frame of the table to the next.
  for (int i = 0; i < 4; ++i) {
    int32_t row = 0;
    EXPECT_TRUE(frames->AppendRows(row, 1));
    frames->SetCellNumber(row, 0, -0.5, nullptr);
    frames->SetCellNumber(row, 1, 0.3, nullptr);
    frames->SetCellNumber(row, 2, 100, nullptr);
  }
  SSignalSource source;
  source.m_pTable = frames.get();
  EXPECT_FALSE(MakeSignalSegment(kLPSyn, sequence, {L"80", L"k1", L"1"}, 0, source)->IsReady()) << "order 1";
  auto segment = MakeSignalSegment(kLPSyn, sequence, {L"80", L"k1", L"2", L"f0"}, 0, source);
  ASSERT_TRUE(segment->IsReady());
  // Four table rows at 80 frames each.
  EXPECT_EQ(segment->GetLength(), 320);
  segment->Place(0, 0);
  sequence.AddSegment(std::move(segment));
  auto filtered = MakeSignalSegment(kNoise, sequence, {L"320", L"0.1"}, 0, {});
  EXPECT_FALSE(filtered->ParseSynthesisFilter(sequence, {L"k1", L"2"}, nullptr));
  // The filter derives its step from the segment: 320 frames over 4 rows give the same 80 frames a
  // row as above.
  ASSERT_TRUE(filtered->ParseSynthesisFilter(sequence, {L"k1", L"2"}, frames.get()));
  filtered->Place(0, 0);
  sequence.AddSegment(std::move(filtered));
  ASSERT_TRUE(sequence.Prepare());
  const auto s = Read(sequence, 0, 320);
  EXPECT_GT(Rms(s, 0), 0.0);
  // A synthesis filter that ran away would end in infinities or NaN; the exact values are not
  // checked, as one of the signals is noise.
  for (float v : s) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
