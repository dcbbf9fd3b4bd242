#include "library/commands/text_case.h"

namespace {

// Blocks where the lower-case letter is the upper-case one plus an offset.
struct SOffsetBlock {
  wchar_t m_cFirst;  // first upper-case letter
  wchar_t m_cLast;   // last upper-case letter
  int m_nOffset;
};
constexpr SOffsetBlock kOffsetBlocks[] = {
    {L'A', L'Z', 32},       {0x00C0, 0x00D6, 32}, {0x00D8, 0x00DE, 32}, {0x0391, 0x03A1, 32},
    {0x03A3, 0x03AB, 32},   {0x0410, 0x042F, 32}, {0x0400, 0x040F, 80},
};

// Blocks of Latin Extended-A where upper and lower case alternate; the
// upper-case letter is the one of the given parity.
struct SPairBlock {
  wchar_t m_cFirst;
  wchar_t m_cLast;
};
constexpr SPairBlock kPairBlocks[] = {{0x0100, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177}, {0x0179, 0x017E}};

constexpr wchar_t kUpperYDiaeresis = 0x0178;
constexpr wchar_t kLowerYDiaeresis = 0x00FF;

}  // namespace

wchar_t ToLowerChar(wchar_t c) {
  if (c == kUpperYDiaeresis) return kLowerYDiaeresis;
  for (const SOffsetBlock& b : kOffsetBlocks)
    if (c >= b.m_cFirst && c <= b.m_cLast) return static_cast<wchar_t>(c + b.m_nOffset);
  for (const SPairBlock& b : kPairBlocks)
    if (c >= b.m_cFirst && c <= b.m_cLast && (c - b.m_cFirst) % 2 == 0) return static_cast<wchar_t>(c + 1);
  return c;
}

wchar_t ToUpperChar(wchar_t c) {
  if (c == kLowerYDiaeresis) return kUpperYDiaeresis;
  for (const SOffsetBlock& b : kOffsetBlocks)
    if (c >= b.m_cFirst + b.m_nOffset && c <= b.m_cLast + b.m_nOffset) return static_cast<wchar_t>(c - b.m_nOffset);
  for (const SPairBlock& b : kPairBlocks)
    if (c > b.m_cFirst && c <= b.m_cLast && (c - b.m_cFirst) % 2 == 1) return static_cast<wchar_t>(c - 1);
  return c;
}
