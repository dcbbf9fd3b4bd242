/*
 * Turns the words and options of a Print command into an SPrintRequest and builds the message for
 * a file that was refused. ParsePrintRequest lets the options change the shared print settings,
 * fills the request from the result and takes the target from the first word. RefusedPrint parses
 * the same words again to learn whether a file was meant.
 */
#include "display_items/print_request.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "items/file/shell_file.h"
#include "platform/files/path_kind.h"
#include "shell/core/shell.h"
#include "shell/core/print_settings.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

namespace {

// upper must already be in capitals, since only word is converted: "Printer" matches L"PRINTER".
bool SameWord(const std::wstring& word, std::wstring_view upper) {
  return word.size() == upper.size() && std::equal(upper.begin(), upper.end(), word.begin(), [](wchar_t u, wchar_t c) {
           return u == static_cast<wchar_t>(std::towupper(c));
         });
}

}  // namespace

SPrintRequest ParsePrintRequest(std::span<const CommandWord> arguments, std::span<const OptionEntry> options) {
  int nMode = -1, nFormat = -1;
  // P and p have index 0 and 1 and give mode 1, S and s have 2 and 3 and give 0; -1 leaves the
  // setting alone.
  if (FindOptionIndex(options, L"PpSs", nMode)) nMode = nMode < 2 ? 1 : 0;
  if (FindOptionIndex(options, L"EeBbGg", nFormat)) nFormat /= 2;
  const SPrintSettings settings = ModifyPrintSettings([nMode, nFormat](SPrintSettings& shared) {
    if (nMode >= 0) shared.m_nPictureMode = nMode;
    if (nFormat >= 0) shared.m_nFileFormat = nFormat;
  });

  SPrintRequest request;
  request.m_nPictureMode = settings.m_nPictureMode;
  request.m_nFileFormat = settings.m_nFileFormat;
  if (arguments.empty()) return request;
  const std::wstring& word = arguments.front().m_strText;
  if (SameWord(word, L"CLIPBOARD")) {
    request.m_target = SPrintRequest::kClipboard;
  } else if (SameWord(word, L"PRINTER")) {
    request.m_target = SPrintRequest::kPrinter;
  } else {
    request.m_target = SPrintRequest::kFile;
    request.m_strPath = NativePath(word);
  }
  return request;
}

int32_t RefusedPrint(CShell& shell, std::span<const CommandWord> arguments, int32_t code,
                     const SPictureFileError& error) {
  if (arguments.empty()) return code;
  // Without options this second parse changes no setting.
  const SPrintRequest request = ParsePrintRequest(arguments, {});
  if (request.m_target != SPrintRequest::kFile) return code;
  using platform::EPathKind;
  // Even with error 0 a folder gets a message, because its kind alone explains the refusal.
  const EPathKind kind = platform::KindOfPath(request.m_strPath);
  // A picture that could not be made names no file.
  if (error.m_nError == 0 && (kind == EPathKind::kRegular || kind == EPathKind::kMissing)) return code;
  const auto side = error.m_bTemporaryRefused ? platform::EPathSide::kTemporary : platform::EPathSide::kDestination;
  return shell.SetReturnReason(code, platform::PathRefusal(side, arguments.front().m_strText, kind, error.m_nError));
}
