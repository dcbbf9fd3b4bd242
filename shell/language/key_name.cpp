/*
 * Spells a virtual-key code as text by trying digits, letters, function keys and a table of named
 * keys in turn, and appends "*" when none of them fits.
 */
#include "shell/language/key_name.h"

#include <utility>

namespace {

const std::pair<int, const wchar_t*> kNamedKeys[] = {
    {8, L"back"},     {13, L"enter"},   {27, L"escape"}, {32, L"space"},  {33, L"previous"},
    {34, L"next"},    {35, L"end"},     {36, L"home"},   {37, L"left"},   {38, L"up"},
    {39, L"right"},   {40, L"down"},    {45, L"insert"}, {46, L"delete"}, {47, L"help"},
    {106, L"multiply"}, {107, L"add"},  {109, L"subtract"}, {111, L"divide"},
};

constexpr int kF1 = 112;
constexpr int kF24 = 135;

}  // namespace

int FormatKeyName(std::wstring& out, int nKeyCode, bool bControl, bool bShift) {
  // Shift leaves no mark on a digit: 5 with shift is still 5.
  if (nKeyCode >= L'0' && nKeyCode <= L'9') {
    if (bControl) out += L'C';
    out += static_cast<wchar_t>(nKeyCode);
    return 0;
  }
  if (nKeyCode >= L'A' && nKeyCode <= L'Z') {
    if (bControl) out += L'C';
    // For a letter the case shows shift; adding 32 gives the lower-case ASCII letter.
    out += static_cast<wchar_t>(bShift ? nKeyCode : nKeyCode + 32);
    if (bControl && nKeyCode == L'B') return 2;
    if (bControl && nKeyCode == L'D') return 1;
    return 0;
  }
  if (bControl) out += L'C';
  if (bShift) out += L'S';
  if (nKeyCode >= kF1 && nKeyCode <= kF24) {
    // Code 116 gives 116 - 112 + 1 = 5, so F5.
    out += L'F' + std::to_wstring(nKeyCode - kF1 + 1);
    return 0;
  }
  for (auto& [nCode, pszName] : kNamedKeys) {
    if (nCode == nKeyCode) {
      out += pszName;
      return 0;
    }
  }
  out += L'*';
  return 0;
}
