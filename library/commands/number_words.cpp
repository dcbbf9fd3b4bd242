/*
 * Spells whole numbers in English by splitting off the largest unit and recursing on the quotient
 * and the remainder. Both are smaller than the number itself, so the recursion ends in
 * BelowHundred, which reads the word tables.
 */
#include "library/commands/number_words.h"

namespace {

const wchar_t* const kBelowTwenty[] = {
    L"zero",   L"one",    L"two",      L"three",    L"four",    L"five",    L"six",
    L"seven",  L"eight",  L"nine",     L"ten",      L"eleven",  L"twelve",  L"thirteen",
    L"fourteen", L"fifteen", L"sixteen", L"seventeen", L"eighteen", L"nineteen",
};
const wchar_t* const kTens[] = {L"twenty", L"thirty", L"fourty", L"fifty",
                                L"sixty",  L"seventy", L"eighty", L"ninety"};

std::wstring BelowHundred(int32_t n) {
  if (n < 20) return kBelowTwenty[n];
  // The table starts at twenty, hence the 2 taken off: 57 reads entry 3, "fifty", and adds
  // "-seven".
  std::wstring words = kTens[n / 10 - 2];
  if (n % 10 != 0) words += std::wstring(L"-") + kBelowTwenty[n % 10];
  return words;
}

// The words of the quotient and its unit word, then those of the remainder.
std::wstring Words(int32_t n);
// For 2000001 and a scale of 1000000, the quotient 2 gives "two millions" and the remainder 1 adds
// " one".
std::wstring Scaled(int32_t n, int32_t scale, const wchar_t* pszOne, const wchar_t* pszMany) {
  const int32_t quotient = n / scale, remainder = n % scale;
  std::wstring words = Words(quotient) + (quotient == 1 ? pszOne : pszMany);
  if (remainder != 0) words += L' ' + Words(remainder);
  return words;
}

std::wstring Words(int32_t n) {
  if (n < 100) return BelowHundred(n);
  if (n < 1000) return Scaled(n, 100, L" hundred", L" hundred");
  if (n < 1000000) return Scaled(n, 1000, L" thousand", L" thousand");
  if (n < 1000000000) return Scaled(n, 1000000, L" million", L" millions");
  return Scaled(n, 1000000000, L" billion", L" billions");
}

}  // namespace

bool SpellBelowHundred(int32_t n, std::wstring& text) {
  if (n < 0 || n > 99) return false;
  text = BelowHundred(n);
  return true;
}

// A negative number is refused and leaves the text untouched; zero gives "zero".
bool SpellNumber(int32_t n, std::wstring& text) {
  if (n < 0) return false;
  text = Words(n);
  return true;
}
