// Every atom of the groups listed has what the atom reference (docs/atoms.md)
// shows a user: a summary, and a meaning in the row of every input and output.
// (A row cannot compile without a meaning; the summary may still be missing.)
// The numbers of a note that tells what a user cannot guess are the atom's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atoms/atom_groups.h"
#include "atoms/spectral/frame_atoms_test_support.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"

namespace atom_notes_test {

// The groups whose notes are complete.
constexpr std::string_view kNotedGroups[] = {"elementary", "spectral", "analysis"};

bool HasText(const wchar_t* psz) { return psz && *psz; }

// The ports of one side (inputs or outputs) without a meaning.
template <class Decl>
std::wstring Unexplained(std::span<const Decl> ports) {
  std::wstring faults;
  for (const Decl& port : ports)
    if (!HasText(port.m_meaning.m_pszText)) faults += L"no meaning for " + std::wstring(port.m_pszName) + L"; ";
  return faults;
}

TEST(AtomNotes, EveryAtomOfTheNotedGroupsHasASummaryAndAMeaningPerPort) {
  const std::vector<std::vector<std::wstring>> groups = RegisterAtomGroups(kAtomGroupRegistrations);
  for (std::string_view noted : kNotedGroups) {
    const auto it = std::ranges::find(kAtomGroupNames, noted);
    ASSERT_NE(it, std::end(kAtomGroupNames)) << noted;
    const std::vector<std::wstring>& keywords = groups[static_cast<size_t>(it - std::begin(kAtomGroupNames))];
    EXPECT_FALSE(keywords.empty()) << noted;
    for (const std::wstring& keyword : keywords) {
      const SAtomDescription& description = LookupAtomPrototype(keyword)->GetDescription();
      const std::wstring faults = (HasText(description.m_pszSummary) ? L"" : L"no summary; ") +
                                  Unexplained(description.m_inputs) + Unexplained(description.m_outputs);
      EXPECT_TRUE(faults.empty()) << testing::PrintToString(keyword + L": " + faults);
    }
  }
}

// The scalar Y of the atom's first cycles: one without an X, else one for
// each X fed.
std::vector<double> FirstOutputs(const wchar_t* pszKeyword, const std::vector<std::pair<const wchar_t*, double>>& inputs,
                                 const std::vector<double>& x = {}) {
  CAtomHarness h(pszKeyword);
  for (const auto& [pszName, value] : inputs) h.SetConstant(pszName, value);
  if (!x.empty()) h.Feed(L"X").SetScalar(x[0]);
  EXPECT_TRUE(h.Prepare()) << testing::PrintToString(h.Error());
  std::vector<double> y;
  for (size_t n = 0; n < std::max<size_t>(x.size(), 1); ++n) {
    if (!x.empty()) h.Feed(L"X").SetScalar(x[n]);
    EXPECT_EQ(h.Run(1), 1) << testing::PrintToString(h.Error());
    y.push_back(h.Output(L"Y").GetScalar());
  }
  return y;
}

// The first cycle's outputs of an atom given numbers, vectors and words.
CAtomHarness& RunOnce(CAtomHarness& h, const std::vector<std::pair<const wchar_t*, double>>& numbers,
                      const std::vector<std::pair<const wchar_t*, std::vector<double>>>& vectors = {},
                      const std::vector<std::pair<const wchar_t*, std::wstring>>& words = {}) {
  for (const auto& [pszName, value] : numbers) h.SetConstant(pszName, value);
  for (const auto& [pszName, values] : vectors) FeedVector(h, pszName, values);
  for (const auto& [pszName, word] : words) h.SetConstant(pszName, word);
  EXPECT_TRUE(h.Prepare()) << testing::PrintToString(h.Error());
  EXPECT_EQ(h.Run(1), 1) << testing::PrintToString(h.Error());
  return h;
}

// Numbers as a note writes them: four significant digits, joined by ", ".
std::wstring Listed(const std::vector<double>& values, const wchar_t* pszJoin = L", ") {
  std::wstring text;
  for (const double value : values) {
    wchar_t sz[32];
    std::swprintf(sz, 32, L"%.4g", value);
    text += (text.empty() ? L"" : pszJoin) + std::wstring(sz);
  }
  return text;
}

std::wstring NoteOf(const wchar_t* pszKeyword) {
  const wchar_t* pszNote = LookupAtomPrototype(pszKeyword)->GetDescription().m_pszNote;
  return pszNote ? pszNote : L"";
}

TEST(AtomNotes, TheNotesQuoteWhatTheAtomsGive) {
  RegisterAtomGroups(kAtomGroupRegistrations);
  // ADDSYN advances the phase before its first sine; TONE does not.
  const std::vector<double> addsyn = FirstOutputs(L"ADDSYN", {{L"F", 440}, {L"A", 1}, {L"SR", 44100}});
  const std::vector<double> tone = FirstOutputs(L"TONE", {{L"F", 440}, {L"A", 1}, {L"SR", 44100}});
  EXPECT_NE(addsyn[0], 0.0);
  EXPECT_THAT(NoteOf(L"ADDSYN"), testing::HasSubstr(L"from phase 0 starts with " + Listed(addsyn) +
                                                    L", where TONE starts with " + Listed(tone) + L"."));
  // AVR's exponential factor is the square of the weight of Y.
  const std::vector<double> exponential = FirstOutputs(L"AVR", {{L"TYP", 1}, {L"T", 0.25}}, {0, 1});
  EXPECT_THAT(NoteOf(L"AVR"), testing::HasSubstr(L"T = 0.25 over 0 then 1 gives " + Listed(exponential, L" then ")));
  const std::vector<double> linear = FirstOutputs(L"AVR", {{L"TYP", 0}, {L"T", 3}}, {3, 3, 3, 3});
  EXPECT_THAT(NoteOf(L"AVR"), testing::HasSubstr(L"T = 3 over 3, 3, 3, 3 gives " + Listed(linear) + L"."));
}

// A tone of 16 kHz samples, shifted by 0.3 radians.
std::vector<float> Tone(size_t nSamples, double hz, double amplitude) {
  std::vector<float> x(nSamples);
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = static_cast<float>(amplitude * std::cos(2 * std::numbers::pi * hz * static_cast<double>(i) / 16000 + 0.3));
  return x;
}

void SetVocoder(CAtomHarness& h, const wchar_t* pszMode, const wchar_t* pszFormat) {
  h.SetConstant(L"L", 1024.0);
  h.SetConstant(L"D", 256.0);
  h.SetConstant(L"WTYPE", std::wstring(pszMode));
  h.SetConstant(L"FMT", std::wstring(pszFormat));
}

// PVANA's magnitude in bin 32 (500 Hz at 16 kHz, L = 1024) of a 500 Hz
// tone of amplitude 0.5, in the window mode given.
double VocoderMagnitude(const wchar_t* pszMode) {
  auto in = MakeWave(1, 16000, Tone(8192, 500, 0.5));
  CAtomHarness h(L"PVANA");
  UseWave(h, L"SIG", *in, L"in");
  SetVocoder(h, pszMode, L"Amplitude");
  EXPECT_TRUE(h.Prepare());
  EXPECT_EQ(h.Run(8), 8);
  return ValuesOf(h.Output(L"A"))[32];
}

// The largest difference of a 1234.5 Hz tone of amplitude 0.5 from itself
// through PVANA and PVSYN (L = 1024, D = I = 256) with the window modes
// given.
double RoundTripError(const wchar_t* pszAnalysis, const wchar_t* pszSynthesis) {
  const std::vector<float> x = Tone(8192, 1234.5, 0.5);
  auto in = MakeWave(1, 16000, x);
  auto out = MakeWave(1, 16000, std::vector<float>(x.size(), 0.0f));
  CAnalysisSynthesisPair pair(L"PVANA", L"PVSYN");
  CAtomHarness& syn = pair.Synthesis();
  SetVocoder(pair.Analysis(), pszAnalysis, L"Complex");
  SetVocoder(syn, pszSynthesis, L"Complex");
  UseWave(pair.Analysis(), L"SIG", *in, L"in");
  UseWave(syn, L"SIGOUT", *out, L"out");
  EXPECT_TRUE(pair.Prepare());
  syn.Run(1024 / 256 - 1 + 8192 / 256, [&](int) {
    pair.Analysis().Run(1);
    FeedVector(syn, L"A", ValuesOf(pair.Analysis().Output(L"A")));
    FeedVector(syn, L"B", ValuesOf(pair.Analysis().Output(L"B")));
  });
  double error = 0;
  const std::vector<float>& y = SamplesOf(*out);
  for (size_t n = 0; n < x.size(); ++n) error = std::max(error, std::fabs(static_cast<double>(y[n]) - x[n]));
  return error;
}

TEST(AtomNotes, TheVocoderNotesQuoteItsScalesAndPairs) {
  RegisterAtomGroups(kAtomGroupRegistrations);
  const double normal = VocoderMagnitude(L"normal");
  EXPECT_THAT(NoteOf(L"PVANA"), testing::HasSubstr(L"amplitude 0.5 reads " + Listed({normal}) + L" at L = 1024"));
  EXPECT_THAT(NoteOf(L"PVANA"), testing::HasSubstr(L"dual multiplies A by " +
                                                   Listed({VocoderMagnitude(L"dual") / normal}) + L" at L = 1024"));
  EXPECT_EQ(RoundTripError(L"normal", L"dual"), 0.0);
  EXPECT_EQ(RoundTripError(L"tight", L"tight"), 0.0);
  EXPECT_GT(RoundTripError(L"normal", L"tight"), 0.1);
  EXPECT_THAT(NoteOf(L"PVANA"),
              testing::HasSubstr(L"normal to normal within " + Listed({RoundTripError(L"normal", L"normal")})));
}

TEST(AtomNotes, TheLevelNotesQuoteTheirScalesAndEdges) {
  RegisterAtomGroups(kAtomGroupRegistrations);
  // PPM's meter scale over a SIZE of 32, from a level of 1 down to silence.
  std::vector<double> positions, silence;
  for (const double level : {1.0, 0.1, std::pow(10.0, -2.5), 1e-4, 1e-7, 0.0}) {
    CAtomHarness h(L"PPM");
    RunOnce(h, {{L"X", level}, {L"SIZE", 32}}, {}, {{L"UNIT", L"DB"}});
    positions.push_back(h.Output(L"P").GetScalar());
    if (level == 0.0) silence = {h.Output(L"Y").GetScalar(), h.Output(L"P").GetScalar()};
  }
  positions.pop_back();
  EXPECT_THAT(NoteOf(L"PPM"), testing::HasSubstr(L"0, -20, -50, -80 and -140 dB give " + Listed(positions)));
  EXPECT_THAT(NoteOf(L"PPM"), testing::HasSubstr(L"silence gives Y = " + Listed(silence, L" and P = ") + L"."));
  const std::vector<double> rms = FirstOutputs(L"PPM", {{L"TYP", 2}, {L"T", 10}}, {1, 1, NAN, 1});
  EXPECT_THAT(NoteOf(L"PPM"), testing::HasSubstr(L"T = 10 over 1, 1, NaN, 1 gives " + Listed(rms) + L"."));

  // ADSET2 over ones 1 Hz apart, third-octave bands from 8 Hz, a NaN in the third.
  std::vector<double> ones(32, 1.0);
  ones[15] = NAN;
  std::vector<double> levels;
  for (const double aref : {1.0, 1.8}) {
    CAtomHarness h(L"ADSET2");
    RunOnce(h, {{L"N", 2}, {L"AREF", aref}, {L"DF", 1}, {L"FMIN", 8}, {L"M", 3}}, {{L"A", ones}});
    for (int b = 0; b < 3; ++b) levels.push_back(h.Output(L"RES1").GetColumnData(b)[0]);
  }
  EXPECT_THAT(NoteOf(L"ADSET2"), testing::HasSubstr(L"read " + Listed({levels.begin(), levels.begin() + 3}) +
                                                    L" dB, with AREF 1.8 " + Listed({levels.begin() + 3, levels.end()})));

  for (const wchar_t* pszWeighting : {L"A", L"C"}) {
    CAtomHarness weights(L"AWEIGHTS");
    RunOnce(weights, {{L"F", 16000}}, {{L"A", {0, 0, 0}}}, {{L"TYP", L"Logarithmic"}, {L"W", pszWeighting}});
    EXPECT_THAT(NoteOf(L"AWEIGHTS"), testing::HasSubstr(L"a DC bin of 0 dB reads " +
                                                        Listed({ValuesOf(weights.Output(L"Y"))[0]}) + L" dB"));
    CAtomHarness linear(L"AWEIGHTS");
    RunOnce(linear, {{L"F", 16000}}, {{L"A", {1, 1, 1}}}, {{L"TYP", L"Linear"}, {L"W", pszWeighting}});
    EXPECT_EQ(ValuesOf(linear.Output(L"Y"))[0], 0.0);
  }

  std::vector<double> counts;
  for (const double xmin : {0.0, 1.0 / 32768}) {
    CAtomHarness h(L"ZEROCROSS");
    RunOnce(h, {{L"XMIN", xmin}}, {{L"X", {-1, 0, -1}}}, {{L"TYPE", L"Count"}});
    counts.push_back(h.Output(L"Y").GetScalar());
  }
  EXPECT_THAT(NoteOf(L"ZEROCROSS"), testing::HasSubstr(L"-1, 0, -1 counts " + Listed({counts[0]}) +
                                                       L" crossing; with XMIN 3.052e-05 (one step of 16 bits) " +
                                                       Listed({counts[1]})));
}

}  // namespace atom_notes_test

