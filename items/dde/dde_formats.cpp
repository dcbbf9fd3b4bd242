/*
 * Translates clipboard format names to numeric ids and back, and converts text to and from the
 * byte layouts of TEXT and UNICODETEXT. Register and Name share one list for the whole process,
 * guarded by a mutex; a name's position in it gives its id. The list only grows, so an id keeps
 * its meaning once handed out.
 */
#include "items/dde/dde_formats.h"

#include <mutex>
#include <vector>

#include "platform/text/utf16.h"
#include "shell/core/key_compare.h"
#include "shell/language/code_pages.h"

namespace dde_format {
namespace {

// The index plus 1 is the id: TEXT at 0 gives 1 and UNICODETEXT at 12 gives 13, matching kText and
// kUnicodeText, so the order must stay.
const wchar_t* const kStandard[] = {L"TEXT", L"BITMAP", L"METAFILEPICT", L"SYLK", L"DIF",  L"TIFF",       L"OEMTEXT",
                                    L"DIB",  L"PALETTE", L"PENDATA",     L"RIFF", L"WAVE", L"UNICODETEXT"};
constexpr uint32_t kFirstRegistered = 0xC000;

std::mutex g_mutex;
// Callers hold g_mutex for as long as they use the returned reference.
std::vector<std::wstring>& Registered() {
  static std::vector<std::wstring> names;
  return names;
}

}  // namespace

uint32_t Register(std::wstring_view name) {
  if (name.empty()) return 0;
  for (uint32_t i = 0; i < std::size(kStandard); ++i)
    if (EqualNoCase(name, kStandard[i])) return i + 1;
  std::lock_guard lock(g_mutex);
  auto& names = Registered();
  // The first spelling is kept: after "Abc", registering "ABC" returns the same id and Name still
  // gives "Abc".
  for (size_t i = 0; i < names.size(); ++i)
    if (EqualNoCase(name, names[i])) return kFirstRegistered + static_cast<uint32_t>(i);
  names.emplace_back(name);
  return kFirstRegistered + static_cast<uint32_t>(names.size() - 1);
}

std::wstring Name(uint32_t format) {
  if (format >= 1 && format <= std::size(kStandard)) return kStandard[format - 1];
  std::lock_guard lock(g_mutex);
  const auto& names = Registered();
  if (format >= kFirstRegistered && format - kFirstRegistered < names.size()) return names[format - kFirstRegistered];
  return std::wstring();
}

std::string EncodeText(std::wstring_view text, wchar_t* lost) {
  std::string bytes = EncodeWindows1252(text, '?', lost);
  bytes.push_back('\0');
  return bytes;
}

std::string EncodeUnicodeText(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(2 * text.size() + 2);
  for (wchar_t c : text) {
    // Characters beyond the basic plane become surrogate pairs.
    if (static_cast<uint32_t>(c) > 0xFFFF) {
      // U+1F600 leaves v = 0xF600, which gives the units 0xD83D and 0xDE00, stored low byte first
      // as 3D D8 00 DE.
      const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
      for (uint32_t unit : {0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)}) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
      }
      continue;
    }
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  bytes.append(2, '\0');
  return bytes;
}

std::wstring DecodeText(std::string_view data) {
  const size_t zero = data.find('\0');
  return DecodeWindows1252(data.substr(0, zero));
}

std::wstring DecodeUnicodeText(std::string_view data) {
  // Steps by whole units, since "A" is 41 00 and its zero byte must not end the text. Without a
  // terminator all complete units are read and an odd last byte is dropped.
  size_t end = 0;
  while (end + 1 < data.size() && (data[end] != '\0' || data[end + 1] != '\0')) end += 2;
  return platform::FromUtf16(data.substr(0, end), false);
}

}  // namespace dde_format
