/*
 * Checks the number parser through its public functions: values and precedence, failure codes, the
 * depth limit, and the agreement between the quick scan and the full parser. Expected codes are
 * written as plain numbers, so a changed return code shows up here. The last test covers the Bark
 * conversions, both directly and as functions named in a text.
 */
#include "shell/values/number_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dsp/numeric/bark_scale.h"

namespace {

// The cases mix the two routes: "0123" and the 15 digits of "999999999999999" are read without the
// parser, while the 19-digit number is too long for that and goes through it.
TEST(ParseNumber, ExpressionsAndPrecedence) {
  const std::pair<const wchar_t*, double> cases[] = {
      {L"2+3*4", 14},
      {L"2*3^2", 18},
      {L"2^3^2", 64},
      {L"-2^2", 4},
      {L"2-3-4", -5},
      {L"8/2/2", 2},
      {L"2*3+4", 10},
      {L"7%3", 1},
      {L"6&3", 2},
      {L"6|3", 7},
      {L"1+6&3", 3},
      {L"!0", 4294967295.0},
      {L"!-1", 0},
      {L"--3", 3},
      {L"PI", std::numbers::pi},
      {L"pi", std::numbers::pi},
      {L"2*e", 2 * std::numbers::e},
      {L"0x1F", 31},
      {L"0XFFFFFFFFFF", 4294967295.0},
      {L".5", 0.5},
      {L"0123", 123},
      {L"999999999999999", 999999999999999.0},
      {L"1234567890123456789", 1234567890123456789.0},
      {L"1.5e3", 1500},
      {L"  ( 1 +\t\t2 ) * 3  ", 9},
      {L"sin(0)", 0},
      {L"SIN( 0 )", 0},
      {L"cos (0)", 1},
      {L"round(-2.7)", -3},
      {L"round(-2.5)", -2},
      {L"round(-1.4)", -1},
      {L"round(2.5)", 3},
      {L"int(-2.7)", -2},
      {L"floor(-2.5)", -3},
      {L"sign(0)", 1},
      {L"sign(-0.5)", -1},
      {L"sinx(0)", 1},
      {L"sinc(0)", 1},
      {L"bit(31)", 2147483648.0},
      {L"bit(32)", 0},
      {L"bit(-1)", 0},
      {L"db(20)", 10},
      {L"log(1000)", 3},
      {L"ln(e)", 1},
      {L"sqrt(16)+abs(-1)", 5},
  };
  for (auto& [text, expected] : cases) {
    double value = -999;
    int code = -1;
    ASSERT_TRUE(ParseNumber(text, value, &code)) << text << " code " << code;
    EXPECT_NEAR(value, expected, 1e-9) << text;
  }
}

// 42 is the caller's value and has to survive each failure. Code 0 marks a complete expression
// with text left over: "1e" reads 1 and leaves the e.
TEST(ParseNumber, FailuresKeepTheValueAndReportTheCode) {
  const std::pair<const wchar_t*, int> cases[] = {
      {L"sin", 2},        {L"rand(1)", 3},   {L"(1+2", 28},   {L"sin(1", 28},  {L"foo(1)", 32},
      {L"", 34},          {L"   ", 34},      {L"1+", 34},     {L"1 2", 0},     {L"1)", 0},
      {L"2**3", 32},      {L"pie", 32},     {L"1e", 0},
  };
  for (auto& [text, expected] : cases) {
    double value = 42;
    int code = -1;
    EXPECT_FALSE(ParseNumber(text, value, &code)) << text;
    EXPECT_EQ(code, expected) << text;
    EXPECT_EQ(value, 42) << text;
  }
  double value = 0;
  // "1+" passes the quick scan, so the parser itself fails here and must cope with having no code
  // to fill.
  EXPECT_FALSE(ParseNumber(L"1+", value));  // the code may be left out
}

// Brackets and signs each cost one level per character, so both reach the limit of 256 long before
// the end of the text. The 100 brackets at the end stay below it and must still parse.
TEST(ParseNumber, DeepNestingFailsInsteadOfCrashing) {
  double value = 0;
  int code = 0;
  EXPECT_FALSE(ParseNumber(std::wstring(100000, L'(') + L"1", value, &code));
  EXPECT_EQ(code, 212);
  EXPECT_FALSE(ParseNumber(std::wstring(100000, L'-') + L"1", value, &code));
  EXPECT_EQ(code, 212);
  EXPECT_TRUE(ParseNumber(std::wstring(100, L'(') + L"1" + std::wstring(100, L')'), value));
}

TEST(ParseNumber, RandomFunctionsShareOneGenerator) {
  double first = 0, second = 0, value = 0;
  ASSERT_TRUE(ParseNumber(L"setlran(0.5)", first));
  // 25173 * 32768 + 13849 modulo 65536 is 46617: the multiplier is odd, so the product leaves
  // 32768.
  EXPECT_EQ(first, 46617 / 65536.0);  // seed 32768, one step
  // The second text must continue from the state the first one left. A parser is made for each
  // call, so that state cannot live in it.
  ASSERT_TRUE(ParseNumber(L"lran", second));
  EXPECT_EQ(second, ((25173u * 46617u + 13849u) % 65536u) / 65536.0);
  for (const wchar_t* text : {L"rand", L"rand()", L"RAND ( )"}) {
    ASSERT_TRUE(ParseNumber(text, value)) << text;
    EXPECT_GE(value, -1);
    EXPECT_LE(value, 1);
  }
}

// Without a failure code, texts that cannot be numbers are refused by a
// quick scan; with one, the parser always runs. Both must agree on every
// text, so texts are built from pieces of numbers, names and other words.
TEST(ParseNumber, QuickRefusalAgreesWithTheParser) {
  const wchar_t* const pieces[] = {L"1",  L"0x1f", L".5",   L"2.",  L"1e5", L"1.e", L"e",    L"E",   L"pi",  L"Pi2",
                                   L"sin", L"LOG",  L"Sqrt", L"abs", L"x",   L"ab",  L"xxxx", L"+",   L"-",   L"*",
                                   L"^",  L"%",    L"!",    L"(",   L")",   L" ",   L"\t",   L"\n",  L".",   L"'",
                                   L"$",  L"#a",   L"=",    L"_",   L"\x01", L"\xE9"};
  // A fixed seed repeats the same sequence, so a failing text can be found again. No piece spells
  // rand or lran, which would give two parses of one text different values.
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1), count(0, 5);
  std::vector<std::wstring> texts = {L"", L"some text", L"xxxxxxxxxx", L"e", L"pi", L"sin(pi/2)", L"sin", L"ln e",
                                     L"1 2", L"e1", L"0xg", L"1..2", L".e1"};
  for (int i = 0; i < 20000; ++i) {
    std::wstring text;
    for (size_t n = count(random); n > 0; --n) text += pieces[piece(random)];
    texts.push_back(text);
  }
  int nNumbers = 0;
  for (const std::wstring& text : texts) {
    double quick = 42, parsed = 42;
    int code = 0;
    // Without a code the quick scan may refuse the text; the next call passes a code and so skips
    // that scan.
    bool bQuick = ParseNumber(text, quick);
    ASSERT_EQ(bQuick, ParseNumber(text, parsed, &code)) << text;
    // A NaN is not equal to itself, so two NaN results need their own test.
    ASSERT_TRUE(quick == parsed || (std::isnan(quick) && std::isnan(parsed))) << text;
    if (ClassifyNumberText(text) == ENumberText::kNever) {
      ASSERT_FALSE(bQuick) << text;
    }
    nNumbers += bQuick;
  }
  EXPECT_GT(nNumbers, 1000);  // the pieces make numbers often enough to test both ways
}

TEST(ParseInteger, IntegersOnly) {
  int32_t value = 0;
  int code = 0;
  EXPECT_TRUE(ParseInteger(L"0x10 + 2*3", value, &code));
  EXPECT_EQ(value, 22);
  EXPECT_TRUE(ParseInteger(L"-2147483648", value));
  // The sign is applied to 2147483648 as a double, so the lowest integer is reached although its
  // positive counterpart would not fit.
  EXPECT_EQ(value, INT32_MIN);

  EXPECT_FALSE(ParseInteger(L"2.5", value, &code));
  EXPECT_EQ(value, 2);
  EXPECT_EQ(code, 154);
  EXPECT_FALSE(ParseInteger(L"!0", value, &code));  // 4294967295 is no 32-bit integer
  EXPECT_EQ(code, 154);
  // Division by zero gives infinity in a double and not a parse error; it is the range check that
  // refuses it.
  EXPECT_FALSE(ParseInteger(L"1/0", value, &code));
  EXPECT_EQ(code, 154);
  // pi is a valid number elsewhere, but this parser is made without names and reports a bad
  // function name.
  EXPECT_FALSE(ParseInteger(L"pi", value, &code));
  EXPECT_EQ(code, 32);
  EXPECT_FALSE(ParseInteger(L"sin(0)", value, &code));
  EXPECT_EQ(code, 32);
}

TEST(BarkScale, ConvertsBothWays) {
  EXPECT_EQ(HzToBark(0), 0);
  EXPECT_EQ(HzToBark(NAN), 0);
  // The second term is (1000 / 7500)^2 = 1 / 56.25.
  EXPECT_NEAR(HzToBark(1000), 13 * std::atan(0.76) + 3.5 * std::atan(1.0 / 56.25), 1e-12);
  EXPECT_NEAR(BarkToHz(HzToBark(1000)), 1000, 0.01);
  EXPECT_EQ(BarkToHz(0), 0);
  EXPECT_LT(BarkToHz(-3), 0.01);
  // 30 is more than the sum of the two arctangents can reach, (13 + 3.5) * pi / 2 or about 25.9,
  // so no frequency maps to it and the result must stop near the upper end.
  EXPECT_GT(BarkToHz(30), 24999);
  double value = 0;
  ASSERT_TRUE(ParseNumber(L"bark2hz(hz2bark(440))", value));
  EXPECT_NEAR(value, 440, 0.01);
}

}  // namespace
