/*
 * Converts file names between system bytes and wide text, keeping undecodable bytes recoverable.
 * Both encoders run one template that differs only in its treatment of backslashes. The yes-or-no
 * check applies the encoder's own character test, so the two refuse the same text.
 */
#include "platform/files/system_path.h"

#include "platform/text/utf8.h"

namespace platform {

namespace {

bool CarriesNoName(wchar_t c) {
  // A negative wchar_t turns into a huge unsigned value here, so the upper bound catches it too.
  const auto value = static_cast<char32_t>(c);
  return value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF && !IsEscapedByte(c));
}

// One pass, written in place into room for the longest sequences; ASCII,
// most of a path, is looked at once.
template <bool bTurnBackslashes>
std::string SystemBytes(std::wstring_view text) {
  // No UTF-8 sequence exceeds four bytes, so three characters get room for twelve and p stays
  // inside.
  std::string native(text.size() * 4, '\0');
  char* p = native.data();
  for (const wchar_t c : text) {
    if (static_cast<char32_t>(c) < 0x80) {
      *p++ = bTurnBackslashes && c == L'\\' ? '/' : static_cast<char>(c);
    } else if (IsEscapedByte(c)) {
      *p++ = static_cast<char>(c - 0xDC00);
    } else if (CarriesNoName(c)) {
      return {};
    } else {
      PutUtf8(static_cast<char32_t>(c), p);
    }
  }
  native.resize(static_cast<size_t>(p - native.data()));
  return native;
}

}  // namespace

std::wstring PathFromSystem(std::string_view bytes) { return FromUtf8(bytes, EUndecodedByte::kEscaped); }

std::string NativeFormOf(std::wstring_view path) { return SystemBytes<true>(path); }

std::string SystemBytesOf(std::wstring_view text) { return SystemBytes<false>(text); }

bool CrossesToSystem(std::wstring_view path) {
  for (const wchar_t c : path)
    if (CarriesNoName(c)) return false;
  return true;
}

}  // namespace platform
