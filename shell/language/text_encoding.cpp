#include "shell/language/text_encoding.h"

#include <chrono>
#include <new>
#include <thread>
#include <utility>

#include "platform/files/system_path.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_file.h"
#include "shell/language/text_length_limit.h"
#include "shell/language/text_switch.h"
#include "shell/language/unmarked_text_scan.h"

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct SByteOrderMark {
  std::string_view m_strBytes;
  const wchar_t* m_pszName;
  EFileEncoding m_eEncoding;
};

// In the order they are tested.
constexpr SByteOrderMark kMarks[] = {
    {kUtf8ByteOrderMark, L"UTF-8", EFileEncoding::kUtf8},
    {std::string_view("\xFF\xFE\0\0", 4), L"UTF-32LE", EFileEncoding::kUtf32},
    {std::string_view("\0\0\xFE\xFF", 4), L"UTF-32BE", EFileEncoding::kUtf32},
    {"\xFF\xFE", L"UTF-16LE", EFileEncoding::kUtf16Le},
    {"\xFE\xFF", L"UTF-16BE", EFileEncoding::kUtf16Be},
};

const SByteOrderMark* FindMark(std::string_view bytes) {
  // Most texts begin with a byte that begins no mark.
  if (bytes.empty() || std::string_view("\xEF\xFF\xFE\0", 4).find(bytes[0]) == std::string_view::npos) return nullptr;
  for (const SByteOrderMark& mark : kMarks)
    if (bytes.starts_with(mark.m_strBytes)) return &mark;
  return nullptr;
}

bool UnmarkedReadsAsUtf8(std::string_view bytes) {
  CUnmarkedTextScan scan;
  scan.Feed(bytes);
  return scan.ReadsAsUtf8();
}

EFileEncoding FileEncodingOf(std::string_view bytes) {
  const SByteOrderMark* pMark = FindMark(bytes);
  if (pMark) return pMark->m_eEncoding;
  return UnmarkedReadsAsUtf8(bytes) ? EFileEncoding::kUnmarkedUtf8 : EFileEncoding::kWindows1252;
}

// The text in a Unicode encoding, without a mark.
std::string EncodeUnicode(std::wstring_view text, EFileEncoding encoding) {
  if (encoding != EFileEncoding::kUtf16Le && encoding != EFileEncoding::kUtf16Be) return platform::ToUtf8(text);
  std::string bytes = platform::ToUtf16Le(text);
  if (encoding == EFileEncoding::kUtf16Be)
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

std::string_view MarkOf(EFileEncoding encoding) {
  for (const SByteOrderMark& mark : kMarks)
    if (mark.m_eEncoding == encoding) return mark.m_strBytes;
  return {};
}

// The text in windows-1252 where every character fits and the bytes, behind
// those the scan read (the file's first ones being start), leave the whole
// reading as windows-1252: bytes that are also UTF-8 (`Ø±` is D8 B1) would
// read back as other letters, and so would a file that they make start with
// a byte order mark (`ÿþ` is FF FE).
std::optional<std::string> EncodeReadableWindows1252(std::wstring_view text, std::string_view start,
                                                     const CUnmarkedTextScan& before) {
  wchar_t lost = 0;
  std::string bytes = EncodeWindows1252(text, ' ', &lost);
  if (lost) return std::nullopt;
  constexpr size_t kLongestMark = 4;
  if (start.size() < kLongestMark && FindMark(std::string(start) + bytes.substr(0, kLongestMark - start.size())))
    return std::nullopt;
  if (before.IsSettled()) return bytes;
  CUnmarkedTextScan after = before;
  after.Feed(bytes);
  if (after.ReadsAsUtf8()) return std::nullopt;
  return bytes;
}

// Appends the bytes; where the scan was brought up to the file before,
// it notes them as read.
bool Append(CTextFile& file, std::string_view bytes, bool bScanned) {
  if (!file.Write(bytes)) return false;
  if (bScanned) file.Scan().TakeAppended(bytes);
  return true;
}

// Brings the file's scan up to its bytes, read by the mark its first bytes
// (start) hold.
bool UpdateScan(CTextFile& file, std::string_view start) {
  const SByteOrderMark* pMark = FindMark(start);
  return file.Scan().Update(file, start, pMark ? std::optional(pMark->m_eEncoding) : std::nullopt);
}

// The line of a row that goes on at the byte, behind what another program
// left unfinished there.
void TellRowGoesOn(const CTextFile& file, int64_t at, std::wstring_view behind) {
  if (const SwitchLog& log = file.GetSwitchLog())
    log(L"'" + platform::PathFromSystem(file.GetNativePath()) + L"': a row goes on at byte " + std::to_wstring(at) +
        L", behind " + std::wstring(behind));
}

// How often the end is read again while another program's character is
// waited for.
constexpr std::chrono::milliseconds kCutCharacterPoll{2};

// A row behind a character that another program has begun to write would
// land inside it and leave both invalid: the end is read again for a moment
// (start too: a file that short may gain its first bytes) until that
// program has finished it. Behind one that stays cut the row goes on, with
// a line in the log naming the byte where it begins; the wait is spent for
// this file's later appends.
bool AwaitCutCharacter(CTextFile& file, std::string& start) {
  CTextFileScan& scan = file.Scan();
  if (!scan.EndsInsideAnotherProgramsCharacter()) return true;  // the usual path reads no clock
  const auto deadline = std::chrono::steady_clock::now() + file.GetCutCharacterWait();
  while (scan.EndsInsideAnotherProgramsCharacter()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      file.SetCutCharacterWait({});
      TellRowGoesOn(file, scan.GetEnd() + scan.GetAlignmentPadding(),
                    L"a character that another program left cut short");
      return true;
    }
    std::this_thread::sleep_for(kCutCharacterPoll);
    if (!file.ReadStart(4, start) || !UpdateScan(file, start)) return false;
  }
  return true;
}

// Brings the scan up to the file under its lock, its first bytes into
// start, once a switch that a killed program left is finished and another
// program's cut character waited for. A file with a mark that still ends
// where this file's last append left it is not read: every writer that
// takes the lock lengthens a file it changes (one with a mark is never
// switched), and a program that takes none may change it at any moment
// anyway.
bool BringScanUp(CTextFile& file, std::string& start) {
  if (file.Scan().EndsAtItsOwnMarkedAppend(file)) {
    start = file.Scan().GetStart();
    return true;
  }
  if (!file.ReadStart(4, start)) return false;
  if (start == kSwitchSignature) {
    // Another program was killed while it switched the file, or wrote the
    // mark over its first bytes.
    const EPendingSwitch pending = FinishPendingSwitch(file);
    if (pending == EPendingSwitch::kFailed || (pending == EPendingSwitch::kFinished && !file.ReadStart(4, start)))
      return false;
    if (pending == EPendingSwitch::kNone) file.TellMarkWithoutSwitch();
  }
  return UpdateScan(file, start) && AwaitCutCharacter(file, start);
}

constexpr const wchar_t* kAppendStep = L"the row cannot be appended";
constexpr const wchar_t* kReadStep = L"the file cannot be read before the row";

// Notes the step that failed, errno kept; false.
bool FailedAt(CTextFile& file, const wchar_t* step) {
  const int error = errno;
  file.SetFailedStep(step);
  errno = error;
  return false;
}

// The text a switch has just made ends with a row another program has not
// ended where it had not when the switch began or settled (kept as written
// where it reads as UTF-8, so that its rest joins it): the log tells where
// the row appended behind it goes on. Behind a character still cut the
// wait has told it. The scan is up to the file; false where the end cannot
// be read.
bool TellRowBehindUnendedRow(CTextFile& file) {
  const int64_t end = file.Scan().GetEnd();
  if (file.Scan().EndsInsideAnotherProgramsCharacter() || end <= static_cast<int64_t>(kUtf8ByteOrderMark.size()))
    return true;
  std::string last;
  if (!file.ReadAt(end - 1, 1, last)) return false;
  if (last != "\n" && last != "\r") TellRowGoesOn(file, end, L"a row another program has not ended");
  return true;
}

// Appends a row behind the text a switch has just made: it waits for
// another program's character as behind any, and the log tells where it
// goes on behind a row not ended, unless the file ended with this file's
// own row when the switch began.
bool AppendBehindSwitch(CTextFile& file, std::wstring_view text, bool bOwnEnd) {
  // A finish of another run's switch that undid it is spent: this one ends
  // here.
  file.TakeFinishedSwitch();
  std::string start;
  if (!file.ReadStart(4, start) || !UpdateScan(file, start) || !AwaitCutCharacter(file, start)) return false;
  if (!bOwnEnd && !TellRowBehindUnendedRow(file)) return false;
  return Append(file, platform::ToUtf8(text), true);
}

[[nodiscard]] bool AppendEncodedText(CTextFile& file, std::wstring_view text) {
  std::string start;
  if (!BringScanUp(file, start)) return FailedAt(file, kReadStep);
  if (const SByteOrderMark* pMark = FindMark(start)) {
    // A UTF-32 file is left alone.
    if (pMark->m_eEncoding == EFileEncoding::kUtf32) return false;
    // Behind a switch that another run left and this file finished, as
    // behind one it made itself.
    if (pMark->m_eEncoding == EFileEncoding::kUtf8 && file.TakeFinishedSwitch() && !TellRowBehindUnendedRow(file))
      return FailedAt(file, kReadStep);
    std::string bytes = EncodeUnicode(text, pMark->m_eEncoding);
    // Behind another program's odd byte the row still begins a UTF-16 unit.
    bytes.insert(0, static_cast<size_t>(file.Scan().GetAlignmentPadding()), '\0');
    return Append(file, bytes, true) || FailedAt(file, kAppendStep);
  }
  // Without a mark the file gets what its bytes read as: UTF-8 where
  // another program wrote it so, else windows-1252 while every character fits.
  if (file.Scan().ReadsAsUtf8()) return Append(file, platform::ToUtf8(text), true) || FailedAt(file, kAppendStep);
  if (const std::optional<std::string> single = EncodeReadableWindows1252(text, start, file.Scan().Unmarked()))
    return Append(file, *single, true) || FailedAt(file, kAppendStep);
  // A character beyond windows-1252: the file becomes UTF-8 as a whole
  // (the switch names its own step).
  const bool bOwnEnd = file.Scan().EndsAtItsOwnAppend();
  if (!SwitchToUtf8(file)) return false;
  return AppendBehindSwitch(file, text, bOwnEnd) || FailedAt(file, kAppendStep);
}

// A stream is not read, so nothing tells how it reads: its rows go in
// windows-1252 where every character fits, else in UTF-8 without a mark.
bool AppendToStream(CTextFile& file, std::wstring_view text) {
  file.SetFailedStep(kAppendStep);
  wchar_t lost = 0;
  std::string bytes = EncodeWindows1252(text, ' ', &lost);
  if (lost) {
    file.TellUtf8Row();
    bytes = platform::ToUtf8(text);
  }
  return file.Write(bytes);
}

}  // namespace

std::wstring DetectTextEncoding(std::string_view bytes) {
  const SByteOrderMark* pMark = FindMark(bytes);
  return pMark ? pMark->m_pszName : std::wstring();
}

std::optional<std::wstring> DecodeText(std::string_view bytes, EFileEncoding* pEncoding) {
  try {
    const EFileEncoding encoding = FileEncodingOf(bytes);
    if (pEncoding) *pEncoding = encoding;
    switch (encoding) {
      case EFileEncoding::kUtf8:
        return platform::FromUtf8(bytes.substr(kUtf8ByteOrderMark.size()));
      case EFileEncoding::kUtf16Le:
      case EFileEncoding::kUtf16Be:
        return platform::FromUtf16(bytes.substr(2), encoding == EFileEncoding::kUtf16Be);
      case EFileEncoding::kUnmarkedUtf8:
        return platform::FromUtf8(bytes);
      case EFileEncoding::kWindows1252:
        return DecodeWindows1252(bytes);
      case EFileEncoding::kUtf32:
        break;
    }
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;
}

std::string EncodeFileText(std::wstring_view text, EFileEncoding& encoding) {
  if (encoding == EFileEncoding::kWindows1252 || encoding == EFileEncoding::kUtf32) {
    if (std::optional<std::string> bytes = EncodeReadableWindows1252(text, {}, CUnmarkedTextScan())) return *bytes;
    encoding = EFileEncoding::kUtf8;
  }
  return std::string(MarkOf(encoding)) + EncodeUnicode(text, encoding);
}

bool WriteEncodedText(CTextFile& file, std::wstring_view text, const std::function<void()>& onLongLockWait) {
  file.SetFailedStep({});
  try {
    if (file.IsStream()) return AppendToStream(file, text);
    // Under the file's lock the mark read is the one the append goes
    // behind: another writer's switch to UTF-8 is either done or not begun.
    const int64_t before = file.Scan().GetEnd();
    const bool ok = file.WhileLocked([&] { return AppendEncodedText(file, text); }, onLongLockWait);
    TellPastReadableLength(file, before, file.Scan().GetEnd());
    return ok;
  } catch (const std::bad_alloc&) {
    file.Scan().FreeBlock();
    return false;
  }
}
