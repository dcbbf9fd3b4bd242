#include "shell/language/text_encoding.h"

#include <algorithm>
#include <new>

#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch.h"

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct SByteOrderMark {
  std::string_view m_strBytes;
  const wchar_t* m_pszName;
};

// In the order they are tested.
constexpr SByteOrderMark kMarks[] = {
    {kUtf8ByteOrderMark, L"UTF-8"},
    {std::string_view("\xFF\xFE\0\0", 4), L"UTF-32LE"},
    {std::string_view("\0\0\xFE\xFF", 4), L"UTF-32BE"},
    {"\xFF\xFE", L"UTF-16LE"},
    {"\xFE\xFF", L"UTF-16BE"},
};

bool AppendEncodedText(CTextFile& file, std::wstring_view text) {
  std::string start;
  if (!file.ReadStart(4, start)) return false;
  if (start == kSwitchSignature) {
    // Another program was killed while it switched the file.
    const EPendingSwitch pending = FinishPendingSwitch(file);
    if (pending == EPendingSwitch::kFailed || (pending == EPendingSwitch::kFinished && !file.ReadStart(4, start)))
      return false;
  }
  const std::wstring encoding = DetectTextEncoding(start);
  if (encoding == L"UTF-8") return file.Write(platform::ToUtf8(text));

  bool replaced = false;
  std::string single = EncodeWindows1252(text, ' ', &replaced);
  if (encoding.empty() && !replaced) return file.Write(single);

  // A character beyond windows-1252, or a UTF-16 file (appending single
  // bytes would corrupt it): the file becomes UTF-8 as a whole. A UTF-32
  // file is left alone.
  if (encoding.starts_with(L"UTF-32")) return false;
  return SwitchToUtf8(file) && file.Write(platform::ToUtf8(text));
}

}  // namespace

std::wstring DecodeUnmarkedText(std::string_view bytes) {
  // Windows-1252 text with accented letters is almost never valid UTF-8.
  bool bAscii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return !bAscii && platform::IsUtf8(bytes) ? platform::FromUtf8(bytes) : DecodeWindows1252(bytes);
}

std::wstring DetectTextEncoding(std::string_view bytes) {
  for (const SByteOrderMark& mark : kMarks)
    if (bytes.starts_with(mark.m_strBytes)) return mark.m_pszName;
  return {};
}

std::optional<std::wstring> DecodeText(std::string_view bytes) {
  try {
    const std::wstring encoding = DetectTextEncoding(bytes);
    if (encoding == L"UTF-8") return platform::FromUtf8(bytes.substr(3));
    if (encoding == L"UTF-16LE") return platform::FromUtf16(bytes.substr(2), false);
    if (encoding == L"UTF-16BE") return platform::FromUtf16(bytes.substr(2), true);
    if (encoding.empty()) return DecodeUnmarkedText(bytes);
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;
}

bool WriteEncodedText(CTextFile& file, std::wstring_view text, const std::function<void()>& onLongLockWait) {
  try {
    // Under the file's lock the mark read is the one the append goes
    // behind: another writer's switch to UTF-8 is either done or not begun.
    return file.WhileLocked([&file, text] { return AppendEncodedText(file, text); }, onLongLockWait);
  } catch (const std::bad_alloc&) {
    return false;
  }
}
