/*
 * Pins the return-code lookups to literal values: message texts, the soft and hard split, the soft
 * twin of a hard code, and the codes given for Win32 and errno errors. The expectations are
 * written out here instead of being derived from the tables, so a deliberate table change has to
 * be repeated in this file. The tests share no state and can run in any order. Sweeps run up to
 * kReturnCodeCount, one past the last valid code, and step outside the range to pin the fallbacks.
 */
#include "shell/core/return_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <map>
#include <set>
#include <tuple>

namespace {

// Expected for each code outside 0 to 485, negative ones included.
constexpr const wchar_t* kUnknown = L"Unknown or invalid numerical error code.";

TEST(ReturnCodes, TextsAcrossTheTableAreVerbatim) {
  // Texts are compared character by character, spelling included, so rewording a message in the
  // table alone fails here. The samples take in the first code, the last one (485) and both sides
  // of the valid range.
  const std::pair<int32_t, const wchar_t*> cases[] = {
      {0,
       L"The error code 0 does not indicate an error having occured. Usually, it even indicates an error not "
       L"having occured."},
      {1, L"general memory allocation error"},
      {15, L"shell cancelled (exit 0)"},
      {27, L"\"|\" expected"},
      {35, L"dot expression expected (\"*\", \"/\" or \"%\")"},
      {47,
       L"Access denied. The file may be write-protected, you may have insufficient privileges, or another "
       L"application may be accessing the file while we need exclusive access."},
      {53, L"short on magnetic storage"},
      {84, L"twenty first argument is invalid"},
      {91, L"twenty-eigth argument is invalid"},
      {93, L"thirtieth argument is invalid"},
      {119, L"numeric format with more than one \"l\" modifier"},
      {126, L"impossible case, please report this to the ZEQ team"},
      {162,
       L"too many expression arguments for COND command - note that each expression must be a single word "
       L"(try using quotes)"},
      {197, L"position argument is unset"},
      {211, L"stack overflow - probably too deep or infinite recursion"},
      {253, L"bad unit (\"kbytes\", \"mbytes\", or \"gbytes\" expected)"},
      {265, L"cannot create unique name (please consult the Zeq support"},
      {310, L"empty position"},
      {325,
       L"no such class (note that the \"::\" operator must be combined with the name of a class, not an "
       L"instance)"},
      {338, L"there are now rows in this table"},
      {347, L"bad unload"},
      {357, L"unequality does not compute"},
      {360, L"greater-or-equalness does not compute"},
      {392, L"at least one of /Leading and /Trailing must be used"},
      {436,
       L"Access denied. The file may be write-protected, you may have insufficient privileges, or another "
       L"application may be accessing the file while we need exclusive access."},
      {447, L"bad or missing number of rows per row"},
      {467, L"Windows sharing buffer exceeded"},
      {480,
       L"namespace for automatically generated segment names is exhausted for your chosen index length (e.g. "
       L"if you chose an index length of 2, you can generate at most 100 segments with names ranging from "
       L"\"prefix.00\" to \"prefix.99\")."},
      {484, L"cannot allocate item (no reason given)"},
      {485, L"unsupported byte order mark"},
      {-5, kUnknown},
      {486, kUnknown},
      {INT32_MIN, kUnknown},
      {INT32_MAX, kUnknown},
  };
  for (auto [code, text] : cases) {
    EXPECT_STREQ(GetRCMessage(code), text) << code;
    // Starts non-empty to show that GetReturnCodeText replaces the old content; appending would
    // leave "old" in front and fail the comparison.
    std::wstring copy = L"old";
    GetReturnCodeText(code, copy);
    EXPECT_EQ(copy, text) << code;
  }
  EXPECT_EQ(kReturnCodeCount, 486);
  // Codes not sampled above must still have a non-empty text other than the fallback, so a gap in
  // the table shows up here.
  for (int32_t code = 1; code < kReturnCodeCount; ++code) {
    EXPECT_NE(*GetRCMessage(code), L'\0') << code;
    EXPECT_STRNE(GetRCMessage(code), kUnknown) << code;
  }
}

TEST(ReturnCodes, SoftAreZeroAndExactlyTheListedCodes) {
  // The 59 codes listed singly and the 47 from the ranges below make up the whole soft set.
  std::set<int32_t> soft = {0,   15,  129, 136, 194, 280, 281, 290, 292, 297, 299, 301, 322, 323, 324,
                            331, 341, 343, 345, 350, 351, 352, 372, 374, 376, 378, 380, 382, 384, 386,
                            402, 404, 406, 408, 409, 411, 413, 415, 417, 419, 420, 421, 423, 425, 428,
                            429, 431, 458, 460, 462, 468, 470, 472, 474, 476, 478, 480, 482, 484};
  for (int32_t code = 304; code <= 310; ++code) soft.insert(code);
  for (int32_t code = 312; code <= 317; ++code) soft.insert(code);
  for (int32_t code = 363; code <= 370; ++code) soft.insert(code);
  for (int32_t code = 388; code <= 400; ++code) soft.insert(code);
  for (int32_t code = 434; code <= 446; ++code) soft.insert(code);
  // A set drops duplicates silently, so a code entered twice, or both singly and in a range, would
  // show only as a smaller size. The assertion stops the test before the sweep uses a wrong list.
  ASSERT_EQ(soft.size(), 106u);
  // Runs from -2 to 487, two codes past each end: codes without a table entry count as hard.
  for (int32_t code = -2; code <= kReturnCodeCount + 1; ++code) {
    EXPECT_EQ(IsSoftRC(code), soft.count(code) == 1) << code;
    // Hard is the exact complement of soft, so no code may be both or neither.
    EXPECT_NE(IsHardRC(code), IsSoftRC(code)) << code;
  }
  EXPECT_TRUE(IsHardRC(INT32_MIN));
}

TEST(ReturnCodes, SoftTwinsAndTheDefaultForCodesWithout) {
  // Keyed by hard code, with the soft twin as value. The size check below catches a key entered
  // twice, which the map would drop.
  const std::map<int32_t, int32_t> twins = {
      {2, 351},   {5, 397},   {6, 394},   {46, 435},  {47, 436},  {48, 437},  {49, 438},  {51, 439},  {52, 440},
      {53, 441},  {54, 442},  {55, 443},  {56, 444},  {57, 389},  {64, 363},  {65, 364},  {66, 365},  {67, 366},
      {68, 367},  {69, 368},  {70, 369},  {71, 370},  {96, 352},  {97, 396},  {112, 409}, {114, 420}, {127, 398},
      {132, 399}, {133, 400}, {153, 423}, {197, 310}, {262, 421}, {275, 314}, {276, 315}, {279, 429}, {284, 307},
      {285, 308}, {286, 309}, {287, 395}, {289, 322}, {311, 312}, {334, 390}, {335, 391}, {340, 341}, {342, 343},
      {344, 345}, {346, 347}, {349, 350}, {371, 372}, {373, 374}, {375, 376}, {377, 378}, {379, 380}, {381, 382},
      {383, 384}, {385, 386}, {392, 393}, {401, 402}, {403, 404}, {405, 406}, {407, 408}, {410, 411}, {412, 413},
      {414, 415}, {416, 417}, {418, 419}, {424, 425}, {427, 428}, {430, 431}, {433, 434}};
  ASSERT_EQ(twins.size(), 70u);
  for (int32_t code = -1; code <= kReturnCodeCount; ++code) {
    auto it = twins.find(code);
    // The default -7 is no twin in the map, so a returned default cannot pass for a real answer.
    // Soft codes take the default too: 46 gives 435, but 435 gives -7.
    EXPECT_EQ(ToSoftRC(code, -7), it == twins.end() ? -7 : it->second) << code;
  }
  // Every twin is soft, except the one odd pair whose "twin" is hard.
  for (auto [hard, twin] : twins) EXPECT_EQ(IsSoftRC(twin), twin != 347) << hard;
  // The twin 435 carries the text of a missing file; had 46 no twin, the default 0 would bring the
  // text of code 0 instead.
  EXPECT_STREQ(GetRCMessage(ToSoftRC(46, 0)), L"file not found");
}

TEST(ReturnCodes, WindowsAndPosixErrorsMapToHardOrSoftCodes) {
  // The default (9) comes back for errors the tables do not list.
  const std::tuple<uint32_t, int32_t, int32_t> win32[] = {
      {2, 46, 435},     {3, 46, 435},   {55, 46, 435},   {5, 47, 436},      {19, 471, 472},
      {33, 469, 470},   {38, 50, 445},  {50, 251, 251},  {80, 51, 439},     {112, 53, 441},
      {123, 54, 442},   {170, 55, 443}, {234, 250, 250}, {1200, 248, 248},  {2250, 249, 249},
      {1222, 252, 252}, {0, 9, 9},      {4, 9, 9},       {0xFFFFFFFF, 9, 9}};
  // The flag selects the column: error 33 gives 469 when false and 470 when true. The soft column
  // is not always ToSoftRC of the hard one: 50, 469 and 471 have no twin there, yet come back here
  // as 445, 470 and 472. Errors such as 50 and 234 give one code for both flags.
  for (auto [error, hard, soft] : win32) {
    EXPECT_EQ(Win32ErrorToRC(error, false, 9), hard) << error;
    EXPECT_EQ(Win32ErrorToRC(error, true, 9), soft) << error;
  }
  // Errors are named by their macros because errno numbers differ between platforms. Several may
  // share a code, as ENOENT and ENOTDIR both give 46 or 435.
  const std::tuple<int, int32_t, int32_t> posix[] = {
      {ENOENT, 46, 435}, {ENOTDIR, 46, 435},      {EACCES, 47, 436}, {EPERM, 47, 436},
      {EROFS, 471, 472}, {EEXIST, 51, 439},       {ENOSPC, 53, 441}, {EINVAL, 54, 442},
      {EBUSY, 55, 443},  {ENAMETOOLONG, 54, 442}, {EWOULDBLOCK, 49, 438}, {0, 9, 9}, {EINTR, 9, 9},
  };
  for (auto [error, hard, soft] : posix) {
    EXPECT_EQ(ErrnoToRC(error, false, 9), hard) << error;
    EXPECT_EQ(ErrnoToRC(error, true, 9), soft) << error;
  }
}

}  // namespace
