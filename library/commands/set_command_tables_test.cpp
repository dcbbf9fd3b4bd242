// The sub-command tables of the items' SET commands: every keyword is found
// whole and abbreviated, and the argument bounds give each kind's codes.
#include <gtest/gtest.h>

#include <cwctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/wave/set_wave_command.h"
#include "items/dcom/set_dcom_command.h"
#include "items/dde/set_dde_conv_command.h"
#include "items/file/set_file_command.h"
#include "items/ip/set_ip_command.h"
#include "items/table/set_table_command.h"
#include "items/value/set_value_command.h"
#include "shell/core/key_compare.h"
#include "spu/set_spu_command.h"

namespace {

// The codes are written out here as literals, so a changed code in a command's own table shows up
// as a difference.
struct SKind {
  const wchar_t* pszName;
  // A reference, so the table functions have to return objects that outlive the static list in
  // Kinds().
  const CSubCommandKeywords& table;
  SSubCommandCodes codes;
};

// Built on the first call, so it does not depend on the order in which static objects of other
// source files are initialised.
const std::vector<SKind>& Kinds() {
  static const std::vector<SKind> kinds = {
      {L"TABLE", TableCommands(), {65, 2, 3, 351, 458}},  {L"FILE", FileCommands(), {65, 2, 3, 351, 3}},
      {L"VALUE", ValueCommands(), {65, 2, 3, 2, 3}},      {L"WAVE", WaveCommands(), {65, 2, 3, 2, 3}},
      {L"DDECONV", DdeConvCommands(), {65, 2, 3, 2, 3}},  {L"IP", IpCommands(), {4, 2, 3, 2, 3}},
      {L"DCOM", DcomCommands(), {65, 2, 3, 2, 3}},       {L"SPU", SpuCommands(), {65, 65, 3, 65, 3}},
  };
  return kinds;
}

// Comparing with a wstring_view compares the characters, not the pointers. The match is exact, and
// an unknown name throws, which fails the test instead of returning a reference to nothing.
const SKind& Kind(std::wstring_view name) {
  for (const SKind& kind : Kinds())
    if (kind.pszName == name) return kind;
  throw std::invalid_argument("no such kind");
}

// Searches the words one by one with an exact comparison and without Find, so that Find's answers
// can be checked against it.
int32_t IndexOf(const CSubCommandKeywords& table, std::wstring_view keyword) {
  for (size_t i = 0; i < table.Words().size(); ++i)
    if (table.Words()[i] == keyword) return static_cast<int32_t>(i);
  return -1;
}

// The length check comes first, so a word shorter than the prefix is never a match; the rest
// ignores case, as "rec" has to match RECEIVE.
bool BeginsWith(std::wstring_view word, std::wstring_view prefix) {
  return word.size() >= prefix.size() && EqualNoCase(word.substr(0, prefix.size()), prefix);
}

// Word 0 is the item and word 1 the sub-command. The argument bounds count only what follows, so
// nArguments can be compared with them directly.
std::vector<CommandWord> Statement(std::wstring_view keyword, size_t nArguments) {
  std::vector<CommandWord> words{{CommandWord::kPlain, L"item"}, {CommandWord::kPlain, std::wstring(keyword)}};
  for (size_t i = 0; i < nArguments; ++i) words.push_back({CommandWord::kPlain, L"a"});
  return words;
}

TEST(SetCommandTables, GiveEachKindsCodes) {
  for (const SKind& kind : Kinds()) {
    const SSubCommandCodes& codes = kind.table.Codes();
    EXPECT_EQ(codes.m_nUnknown, kind.codes.m_nUnknown) << kind.pszName;
    EXPECT_EQ(codes.m_nTooFew, kind.codes.m_nTooFew) << kind.pszName;
    EXPECT_EQ(codes.m_nTooMany, kind.codes.m_nTooMany) << kind.pszName;
    EXPECT_EQ(codes.m_nSoftTooFew, kind.codes.m_nSoftTooFew) << kind.pszName;
    EXPECT_EQ(codes.m_nSoftTooMany, kind.codes.m_nSoftTooMany) << kind.pszName;
    int32_t index = 0;
    // With the item name alone the sub-command is missing, which counts as too few arguments, not
    // as an unknown keyword.
    const std::vector<CommandWord> noKeyword{{CommandWord::kPlain, L"item"}};
    EXPECT_EQ(kind.table.Select(noKeyword, false, index), codes.m_nTooFew) << kind.pszName;
    EXPECT_EQ(kind.table.Select(noKeyword, true, index), codes.m_nSoftTooFew) << kind.pszName;
    EXPECT_EQ(kind.table.Select(Statement(L"NOSUCHCOMMAND", 0), false, index), codes.m_nUnknown) << kind.pszName;
    // A number is not taken as an index into the table, so "0" is as unknown as any other wrong
    // word.
    EXPECT_EQ(kind.table.Select(Statement(L"0", 0), false, index), codes.m_nUnknown) << kind.pszName;
  }
}

// Whole, in lower case, and every abbreviation: the shortest keyword that
// begins with it.
TEST(SetCommandTables, FindEveryKeywordWholeAndAbbreviated) {
  for (const SKind& kind : Kinds()) {
    const auto words = kind.table.Words();
    for (size_t k = 0; k < words.size(); ++k) {
      const std::wstring keyword = words[k];
      EXPECT_EQ(kind.table.Find(keyword), static_cast<int32_t>(k)) << keyword;
      std::wstring lower = keyword;
      for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
      EXPECT_EQ(kind.table.Find(lower), static_cast<int32_t>(k)) << keyword;
      // Takes the proper prefixes, from one letter to one short of the whole word. The keyword
      // found need not be the one the prefix was cut from: "re" from RECEIVE gives RESET, which is
      // shorter. If the prefix is itself a keyword, no shorter match exists, so the same check
      // covers it.
      for (size_t n = 1; n < keyword.size(); ++n) {
        const std::wstring prefix = lower.substr(0, n);
        const int32_t found = kind.table.Find(prefix);
        // Ends the test on a negative result, which would otherwise become a huge index into
        // words.
        ASSERT_GE(found, 0) << kind.pszName << L" " << prefix;
        const std::wstring_view match = words[static_cast<size_t>(found)];
        EXPECT_TRUE(BeginsWith(match, prefix)) << kind.pszName << L" " << prefix;
        // Only a strictly shorter match counts as an error, so the choice between keywords of
        // equal length is left open.
        for (const wchar_t* other : words)
          EXPECT_FALSE(BeginsWith(other, prefix) && std::wstring_view(other).size() < match.size())
              << kind.pszName << L" " << prefix << L" gave " << std::wstring(match) << L" before " << other;
      }
    }
  }
}

// Fixed pairs next to the general rule above. In the WAVE table "E" and "EN" give END, and only
// "ENV" reaches ENVELOPE. A new, shorter keyword that took over one of these abbreviations would
// fail here, though the general test would still pass.
TEST(SetCommandTables, AbbreviationsAsTheMacrosWriteThem) {
  const struct {
    const wchar_t* pszKind;
    const wchar_t* pszWord;
    const wchar_t* pszKeyword;
  } cases[] = {
      {L"TABLE", L"C", L"COPY"},        {L"TABLE", L"F", L"FIND"},          {L"TABLE", L"UN", L"UNLOCK"},
      {L"TABLE", L"T", L"TRYLOCK"},     {L"FILE", L"ADDT", L"ADDTABLE"},    {L"FILE", L"EXTRACTF", L"EXTRACTFILE"},
      {L"FILE", L"ST", L"STATUS"},      {L"VALUE", L"O", L"OUTPUT"},        {L"WAVE", L"E", L"END"},
      {L"WAVE", L"EN", L"END"},         {L"WAVE", L"ENV", L"ENVELOPE"},     {L"DDECONV", L"STOP", L"STOPADVISE"},
      {L"DDECONV", L"a", L"ADVISE"},    {L"IP", L"RE", L"RESET"},           {L"IP", L"REC", L"RECEIVE"},
      {L"DCOM", L"G", L"GETDATA"},      {L"DCOM", L"INVOKE", L"INVOKEMETHOD"}, {L"SPU", L"E", L"EXIT"},
      {L"SPU", L"s", L"STOP"},          {L"SPU", L"RUN", L"RUN"},
  };
  for (const auto& c : cases) {
    const CSubCommandKeywords& table = Kind(c.pszKind).table;
    EXPECT_EQ(table.Find(c.pszWord), IndexOf(table, c.pszKeyword)) << c.pszKind << L" " << c.pszWord;
  }
}

// Tries each bounded sub-command at its minimum, one below it and one above its maximum, with hard
// and soft codes. EXECUTE of DDECONV takes exactly one argument: one is accepted, none gives the
// too-few code and two give the too-many code.
TEST(SetCommandTables, BoundedSubCommandsGiveTheirCodes) {
  const struct {
    const wchar_t* pszKind;
    const wchar_t* pszKeyword;
    size_t nMin;
    size_t nMax;
  } cases[] = {
      {L"TABLE", L"CONFIG", 1, kAnyArguments},      {L"FILE", L"ADDFILE", 1, kAnyArguments},
      {L"FILE", L"ADDTABLE", 2, kAnyArguments},     {L"VALUE", L"OUTPUT", 1, kAnyArguments},
      {L"WAVE", L"COPY", 1, kAnyArguments},         {L"DDECONV", L"POKE", 3, kAnyArguments},
      {L"DDECONV", L"REQUEST", 3, kAnyArguments},   {L"DDECONV", L"ADVISE", 2, kAnyArguments},
      {L"DDECONV", L"EXECUTE", 1, 1},               {L"IP", L"CONNECT", 0, 4},
      {L"IP", L"SEND", 4, kAnyArguments},           {L"DCOM", L"INVOKEMETHOD", 1, kAnyArguments},
      {L"DCOM", L"SETDATA", 2, kAnyArguments},      {L"DCOM", L"GETDATA", 2, kAnyArguments},
  };
  for (const auto& c : cases) {
    const SKind& kind = Kind(c.pszKind);
    const int32_t index = IndexOf(kind.table, c.pszKeyword);
    // A keyword missing from its table gives -1, which must not reach MinArguments and
    // MaxArguments as an index.
    ASSERT_GE(index, 0) << c.pszKeyword;
    EXPECT_EQ(kind.table.MinArguments(index), c.nMin) << c.pszKeyword;
    EXPECT_EQ(kind.table.MaxArguments(index), c.nMax) << c.pszKeyword;
    // Starts at a value no keyword has, so the comparison after the first Select proves that the
    // index was really written.
    int32_t selected = -1;
    for (bool soft : {false, true}) {
      EXPECT_EQ(kind.table.Select(Statement(c.pszKeyword, c.nMin), soft, selected), 0) << c.pszKeyword;
      EXPECT_EQ(selected, index);
      // nMin is unsigned, so for a minimum of 0, as with CONNECT, nMin - 1 would wrap to a huge
      // count.
      if (c.nMin > 0) {
        EXPECT_EQ(kind.table.Select(Statement(c.pszKeyword, c.nMin - 1), soft, selected),
                  soft ? kind.codes.m_nSoftTooFew : kind.codes.m_nTooFew)
            << c.pszKeyword;
      }
      // kAnyArguments stands for no upper limit, so there is no count above it to try.
      if (c.nMax != kAnyArguments) {
        EXPECT_EQ(kind.table.Select(Statement(c.pszKeyword, c.nMax + 1), soft, selected),
                  soft ? kind.codes.m_nSoftTooMany : kind.codes.m_nTooMany)
            << c.pszKeyword;
      }
    }
  }
  // The other sub-commands take any number of arguments.
  size_t bounded = 0;
  // Counts the bounded sub-commands of the listed tables. A bound added to one of them without a
  // case above makes the count differ and fails the test.
  for (const SKind& kind : Kinds())
    for (int32_t i = 0; i < kind.table.GetCount(); ++i)
      if (kind.table.MinArguments(i) > 0 || kind.table.MaxArguments(i) != kAnyArguments) ++bounded;
  EXPECT_EQ(bounded, std::size(cases));
}

}  // namespace
