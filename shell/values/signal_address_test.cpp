/*
 * Checks the address parsers from single units up to whole ranges, mostly with tables of inputs
 * and expected results. Two small fakes supply the segment names, one as a directory and one as
 * elements with attributes. Refused inputs are tested along with accepted ones, and where it
 * matters the output is preset to a value that a failed parse must leave alone.
 */
#include "shell/values/signal_address.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Knows one segment, seg with the range (100, 200), from which the expected values of the named
// terms below follow.
class FakeDirectory : public CSegmentDirectory {
 public:
  bool GetDirectoryRange(std::wstring_view name, int32_t& begin, int32_t& end) const override {
    if (name != L"seg") return false;
    begin = 100;
    end = 200;
    return true;
  }
};

// Records each search so that a test can check the tag and the condition that the parser built.
// Only the condition for "word" succeeds; 297 stands for any nonzero return code.
class FakeElements : public CSegmentElements {
 public:
  int FindElement(const std::wstring& tag, const std::wstring& condition) override {
    m_calls.push_back(tag + L"|" + condition);
    return condition == L"name:=R:word" ? 0 : 297;
  }
  std::wstring GetAttribute(const std::wstring& name) const override {
    auto it = m_attributes.find(name);
    return it == m_attributes.end() ? std::wstring() : it->second;
  }
  std::vector<std::wstring> m_calls;
  std::map<std::wstring, std::wstring> m_attributes{{L"start", L"1000"}, {L"len", L"500"}, {L"bad", L"1.5"}};
};

// A signal of 1000 samples at 48 kHz.
SAddressContext SignalContext(const CSegmentDirectory* pDirectory) {
  SAddressContext context;
  context.m_dSamplingRate = 48000;
  context.m_nLength = 1000;
  context.m_pDirectory = pDirectory;
  return context;
}

// The refusals cover a relative unit without a length, a time unit without a rate, a zero
// frequency, an unknown unit and a result too large for 32 bits: 1e9 s at 48000 is 4.8e13 samples.
TEST(ConvertUnitToSamples, UnitsAndTheirConditions) {
  const std::tuple<const wchar_t*, double, double, int32_t, bool, int32_t> cases[] = {
      {L"", 12.7, 0, -1, true, 12},        {L"ms", 10, 48000, -1, true, 480},  {L"MS", 10, 48000, -1, true, 480},
      {L"s", 0.5, 8000, -1, true, 4000},   {L"%", 50, 0, 1000, true, 500},     {L"%%", 50, 0, 1000, true, 50},
      {L"kHz", 1, 44100, -1, true, 44},    {L"hz", 100, 44100, -1, true, 441}, {L"%", 50, 48000, -1, false, 0},
      {L"ms", 10, 0, 1000, false, 0},      {L"Hz", 0, 44100, -1, false, 0},    {L"min", 1, 44100, 1000, false, 0},
      {L"s", 1e9, 48000, -1, false, 0},
  };
  for (auto& [unit, value, rate, length, ok, expected] : cases) {
    int32_t samples = -7;
    EXPECT_EQ(ConvertUnitToSamples(unit, value, rate, length, samples), ok) << unit << value;
    if (ok) {
      EXPECT_EQ(samples, expected) << unit << value;
    }
  }
}

// In the accepted chains 1s+10 is 48000 + 10, and seg:b+seg:L is 100 + 100. A join with nothing
// after it is refused, as are an unknown unit, selector or name.
TEST(ParseAddress, ChainsOfTerms) {
  FakeDirectory directory;
  const SAddressContext context = SignalContext(&directory);
  const std::pair<const wchar_t*, SSampleRange> cases[] = {
      {L"100", {100, 100}},         {L"1s+10", {48010, 48010}},     {L"-10+5", {-5, -5}},
      {L"50%-1ms", {452, 452}},     {L"1e-3s", {48, 48}},           {L"seg", {100, 200}},
      {L"seg:E-10", {190, 190}},    {L"seg:b+seg:L", {200, 200}},   {L"seg-seg", {0, 0}},
      {L".5s", {24000, 24000}},
  };
  for (auto& [text, expected] : cases) {
    SSampleRange range{-1, -1};
    ASSERT_TRUE(ParseAddress(text, range, context)) << text;
    EXPECT_EQ(range, expected) << text;
  }
  for (const wchar_t* text : {L"", L"10x", L"seg:Q", L"other", L"10+", L"1e9s", L"seg+"}) {
    SSampleRange range{-1, -1};
    EXPECT_FALSE(ParseAddress(text, range, context)) << text;
    // The preset pair must survive, since callers may keep using their old range after a failed
    // parse.
    EXPECT_EQ(range, (SSampleRange{-1, -1})) << text;
  }
  // Without a directory or elements there is nowhere to look a name up, so the same text now
  // fails.
  const SAddressContext noNames = SignalContext(nullptr);
  SSampleRange range;
  EXPECT_FALSE(ParseAddress(L"seg", range, noNames));
  int32_t value = 0;
  EXPECT_TRUE(ParseAddressValue(L"seg", value, context));
  EXPECT_EQ(value, 100);
}

TEST(ParseAddress, NamesFromElements) {
  FakeElements elements;
  const std::vector<std::wstring> words{L"item", L"name", L"start", L"len"};
  // The context keeps only a view of the words, so the vector has to live as long as the context
  // uses it.
  SAddressContext context{0, -1, nullptr, &elements, words};
  SSampleRange range;
  ASSERT_TRUE(ParseAddress(L"word:E", range, context));
  EXPECT_EQ(range, (SSampleRange{1500, 1500}));
  EXPECT_EQ(elements.m_calls.at(0), L"item|name:=R:word");
  EXPECT_FALSE(ParseAddress(L"missing", range, context));

  // The begin attribute now reads 1.5, which is no integer, so the segment is found but its range
  // is refused.
  const std::vector<std::wstring> badWords{L"item", L"name", L"bad", L"len"};
  context.m_elementWords = badWords;
  EXPECT_FALSE(ParseAddress(L"word", range, context));
  // Two words name no begin and length attributes, so the lookup stops before any search.
  context.m_elementWords = std::span<const std::wstring>(words).first(2);
  EXPECT_FALSE(ParseAddress(L"word", range, context));
}

// 300_100 comes back ordered, and seg_+10 counts from the segment's start, giving (100, 110). When
// the left side is bad the start code is reported and the right side is not parsed.
TEST(ParseAddressRange, OrderedRangesAndCodes) {
  FakeDirectory directory;
  const SAddressContext context = SignalContext(&directory);
  const std::tuple<const wchar_t*, bool, int, SSampleRange> cases[] = {
      {L"100_+50", true, 0, {100, 150}},  {L"300_100", true, 0, {100, 300}},  {L"300_-100", true, 0, {200, 300}},
      {L"seg", true, 0, {100, 200}},      {L"seg_+10", true, 0, {100, 110}},  {L"10_seg", true, 0, {10, 200}},
      {L"100_-150", false, 189, {}},      {L"x_10", false, 189, {}},          {L"10_x", false, 190, {}},
      {L"-5", false, 189, {}},            {L"10_", false, 190, {}},
  };
  for (auto& [text, ok, expectedCode, expected] : cases) {
    SSampleRange range{-1, -1};
    // Preset to -1 so that the 0 expected on success has to be written by the parser.
    int code = -1;
    EXPECT_EQ(ParseAddressRange(text, range, code, context), ok) << text;
    EXPECT_EQ(code, expectedCode) << text;
    if (ok) {
      EXPECT_EQ(range, expected) << text;
    }
  }
}

}  // namespace
