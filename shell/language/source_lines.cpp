/*
 * Reads macro source text and cuts it into lines, logging the reason when there is nothing to
 * give. A file or a table first becomes one decoded text. That text then goes one of two ways:
 * plain source through SplitSourceLines, which joins continued lines, or a prepared library, with
 * its marker already taken off, through LoadPreparedLines. The two differ in numbering: the first
 * leaves the flag word 0, the second stores the line number in it.
 */
#include "shell/language/source_lines.h"

#include <cerrno>

#include "platform/files/error_text.h"
#include "shell/language/source_log.h"
#include "shell/language/source_path.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch.h"

std::optional<std::wstring> ReadSourceFile(const std::wstring& path, CShellLog& log) {
  PostLogLine(log, L"load sources from file '" + path + L"'");
  std::string bytes;
  EReadResult result =
      ReadWholeFile(path, bytes, LinesTo(log), [&] { PostLogLine(log, LockWaitText(L"LOAD", path)); });
  if (result == EReadResult::kSwitchUnreadable) {
    PostLogLine(log, UnreadableSwitchText(path, errno));
    return std::nullopt;
  }
  if (result != EReadResult::kOk) {
    // The system's text says why: a missing file, no permission, a folder.
    const wchar_t* failed = result == EReadResult::kOpenFailed ? L"open file '" : L"read file '";
    PostLogLine(log, failed + path + L"' failed: " + platform::ErrorText(errno));
    return std::nullopt;
  }
  if (bytes.empty()) {
    PostLogLine(log, L"invalid file size");
    return std::nullopt;
  }
  // DecodeText reports the encoding it met even when it gives no text, and only that tells an
  // unsupported mark from a failed buffer.
  EFileEncoding encoding = EFileEncoding::kWindows1252;
  std::optional<std::wstring> text = DecodeText(bytes, &encoding);
  if (!text)
    PostLogLine(log,
                encoding == EFileEncoding::kUtf32 ? L"unsupported byte order mark" : L"code buffer allocation failed");
  return text;
}

std::optional<std::wstring> ReadSourceTable(CShellLog& log, const std::vector<std::wstring>& rows) {
  PostLogLine(log, L"load sources from shell-table");
  std::wstring text;
  for (const std::wstring& row : rows)
    if (!row.empty()) text += row + L'\n';
  if (text.empty()) {
    PostLogLine(log, L"code table is empty");
    return std::nullopt;
  }
  return text;
}

std::unique_ptr<NamedList> SplitSourceLines(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  auto pLines = std::make_unique<NamedList>(true);
  auto add = [&](const std::wstring& line) { pLines->Add(line.empty() ? L" " : line.c_str(), nullptr, 0); };
  auto isLineEnd = [&](size_t i) { return i < text.size() && (text[i] == L'\r' || text[i] == L'\n'); };
  // Gives the index of the line end's last character, since the loop's own ++i steps past it; CR
  // LF counts as one end.
  auto skipLineEnd = [&](size_t i) { return (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ? i + 1 : i; };
  std::wstring current;
  bool bEscape = false;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == L'`' && !bEscape && isLineEnd(i + 1)) {
      i = skipLineEnd(i + 1);
      add(L" ");
      continue;
    }
    if (isLineEnd(i)) {
      add(current);
      current.clear();
      i = skipLineEnd(i);
      bEscape = false;
      continue;
    }
    bEscape = c == L'`' && !bEscape;
    current += c;
  }
  if (bEscape) return nullptr;
  // A text that ends in a line end gets no extra empty line.
  if (!current.empty()) add(current);
  if (pLines->GetCount() == 0) return nullptr;
  return pLines;
}

void LoadPreparedLines(std::wstring_view text, CShellLog& log, NamedList& codeLines) {
  uint32_t nLine = 0;
  while (!text.empty()) {
    size_t nEnd = text.find(L'\0');
    std::wstring line(text.substr(0, nEnd));
    if (line.empty()) break;
    codeLines.Add(line.c_str(), nullptr, ++nLine);
    // The last line may lack its zero; it was still added above.
    if (nEnd == std::wstring_view::npos) break;
    text.remove_prefix(nEnd + 1);
  }
  PostLogLine(log, std::to_wstring(nLine) + L" code lines loaded");
}
