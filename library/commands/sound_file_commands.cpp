#include "library/commands/sound_file_commands.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "audio/files/current_soundfile.h"
#include "items/file/shell_file.h"
#include "library/commands/builtin_command_table.h"
#include "items/table/shell_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/item_lock_guard.h"
#include "shell/values/number_parser.h"

namespace {

int32_t Either(int code, int32_t fallback) { return code != 0 ? code : fallback; }

// The file's segments as directory entries; the first entry of a name wins,
// and a range a table cannot hold is left out.
void FillSegmentTable(CShellTable& table, const std::vector<SSegmentRecord>& segments) {
  for (const SSegmentRecord& segment : segments)
    if (segment.m_nBegin <= INT32_MAX && segment.m_nEnd <= INT32_MAX)
      table.SetDirectoryRange(segment.m_strName, static_cast<int32_t>(segment.m_nBegin),
                              static_cast<int32_t>(segment.m_nEnd), false);
}

int32_t AttachSegmentTable(CShell& shell, const std::wstring& name, bool load) {
  auto* table = shell.FindItemOf<CShellTable>(name);
  if (!table || !table->IsDirectory()) return rc::kInvalidOption;
  CItemLockGuard lock(&shell, table);
  int32_t code = 0;
  {
    CCurrentSoundfile current(shell);
    if (!current.Get())
      code = current.GetCode() == rc::kNoSoundfileSelected ? rc::kNoSoundfileSelected : rc::kSoundfileNotAttached;
    else if (!current.Get()->SetSegmentTable(table))
      code = rc::kNotExecuted;
    else if (load)
      FillSegmentTable(*table, current.Get()->ReadSegmentDirectory());
  }
  return code;
}

int32_t SelectSoundfile(CShell& shell, CShellEnv& env, const std::wstring& word) {
  platform::CriticalSectionLock lock(env.GetLock());
  NamedList* list = env.GetList(CShellEnv::kSoundfileList);
  int32_t index = 0;
  SNamedNode* node = !list ? nullptr : ParseInteger(word, index) ? list->GetAt(index) : env.FindSoundfile(word);
  if (!node) return rc::kSoundfileExpected;
  int code = 0;
  return shell.SetCurrentSoundfileVariables(node, &code) ? 0 : Either(code, rc::kNoSoundfileSelected);
}

// What is wrong with a file that is refused goes to `problem`, the word at
// fault (the path when the file is) to `fault`.
int32_t LoadSoundfile(CShell& shell, CShellEnv& env, std::span<CommandWord> args,
                      std::span<const OptionEntry> options, std::wstring& problem, std::wstring& fault) {
  std::vector<std::wstring> words;
  for (const CommandWord& word : args) words.push_back(word.m_strText);
  SNamedNode* node = nullptr;
  const bool loaded = env.FindSoundfile(words[0]) != nullptr;
  std::string made;
  int32_t code = env.LoadSoundfile(words, options, &node, &problem, &fault, &made);
  if (code != 0) return code;
  problem.clear();  // a file cut short loads
  int ignored = 0;
  try {
    if (shell.SetCurrentSoundfileVariables(node, &ignored)) return 0;
  } catch (...) {
    // Refused, the statement takes back the file it loaded, and the one it
    // made with it.
    if (!loaded) env.DiscardSoundfile(node, made);
    throw;
  }
  fault = args[0].m_strText;
  return rc::kOpenFailed;
}

// The range of argument 1 in the current sound file.
int32_t ParseCurrentRange(CCurrentSoundfile& current, const std::wstring& text, SSampleRange& range) {
  int code = 0;
  return ParseAddressRange(text, range, code, current.Context()) ? 0 : Either(code, rc::kBadSegmentAddress);
}

// Segment names looked up among the child elements of an XML file item.
class CXmlSegmentElements : public CSegmentElements {
 public:
  explicit CXmlSegmentElements(CShellFile& file) : m_file(file) {}
  int FindElement(const std::wstring& tag, const std::wstring& condition) override {
    const std::wstring words[] = {tag, condition};
    return m_file.FindElement(words, true, false, CShellFile::kSeekElement);
  }
  std::wstring GetAttribute(const std::wstring& name) const override { return m_file.GetAttribute(name); }

 private:
  CShellFile& m_file;
};

// The range of argument 1 with the sampling rate from an attribute of the
// XML file item's current element and the segment names from its child
// elements, read as the four words after the attribute name tell.
int32_t ParseXmlRange(CShell& shell, std::span<CommandWord> argv, SSampleRange& range) {
  auto* file = shell.FindItemOf<CShellFile>(argv[1].m_strText);
  if (!file || file->GetType() != CShellFile::kXml) return rc::kSecondArgumentInvalid;
  CItemLockGuard lock(&shell, file);
  double rate = 0.0;
  if (!ParseNumber(file->GetAttribute(argv[2].m_strText), rate) || rate <= 0.0) return rc::kThirdArgumentInvalid;
  const std::wstring words[] = {argv[3].m_strText, argv[4].m_strText, argv[5].m_strText, argv[6].m_strText};
  CXmlSegmentElements elements(*file);
  // The name searches move the position among the children; it goes back
  // to the element it started on.
  const bool entered = file->GoToFirstChild();
  int code = 0;
  const bool parsed = ParseAddressRange(argv[0].m_strText, range, code, {rate, -1, nullptr, &elements, words});
  if (entered) file->GoToParent();
  return parsed ? 0 : Either(code, rc::kFirstArgumentInvalid);
}

}  // namespace

int32_t LoadSoundfileCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                             std::span<const OptionEntry> options) {
  CShellEnv* env = shell.GetEnvironment();
  if (argc < 2 || !env) return rc::kTooFewArguments;
  int32_t code = 0;
  bool soft = false;
  std::wstring problem;
  std::wstring fault;
  if (HasOption(options, L"Dd")) {
    code = AttachSegmentTable(shell, argv[1].m_strText, HasOption(options, L"Ll"));
    soft = HasOption(options, L"Ss");
  } else {
    // S selects here; L asks for the soft code.
    soft = HasOption(options, L"Ll");
    if (!HasOption(options, L"IiSs"))
      code = LoadSoundfile(shell, *env, argv.subspan(1, static_cast<size_t>(argc - 1)), options, problem, fault);
    else
      code = SelectSoundfile(shell, *env, argv[1].m_strText);
  }
  if (code == 0) return 0;
  if (soft) code = rc::kLoadFailed;
  // The code's table text cannot tell what is wrong with the file, which
  // file failed when a macro loads several, nor which word it refuses.
  if (problem.empty() && !fault.empty()) problem = std::wstring(GetRCMessage(code)) + L": '" + fault + L"'";
  shell.SetReturnDetail(code, problem);
  return code;
}

int32_t SegmentCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                       int32_t, std::wstring& result) {
  bool soft = HasOption(options, L"Ss");
  SSampleRange range;
  int32_t code = 0;
  if (argc == 1) {
    CCurrentSoundfile current(shell);
    // A failing lock keeps its own code.
    if (!current.Get()) return Either(current.GetCode(), rc::kSoundfileNotAttached);
    code = ParseCurrentRange(current, argv[0].m_strText, range);
  } else if (argc == 3) {
    double rate = 0.0;
    int32_t length = 0;
    int parsed = 0;
    if (!ParseNumber(argv[1].m_strText, rate, &parsed) || rate <= 0.0)
      code = Either(parsed, rc::kSecondArgumentInvalid);
    else if (!ParseInteger(argv[2].m_strText, length, &parsed) || length <= 0)
      code = Either(parsed, rc::kThirdArgumentInvalid);
    else if (!ParseAddressRange(argv[0].m_strText, range, parsed, {rate, length, nullptr, nullptr, {}}))
      code = Either(parsed, rc::kFirstArgumentInvalid);
  } else if (argc == 7) {
    code = ParseXmlRange(shell, argv, range);
  } else {
    code = argc < 8 ? rc::kTooFewArguments : rc::kTooManyArguments;
  }
  if (code != 0) return soft ? rc::kBadSegmentExpression : code;
  wchar_t text[64];
  std::swprintf(text, 64, L"%ld %ld %ld", static_cast<long>(range.m_nStart), static_cast<long>(range.m_nEnd),
                static_cast<long>(range.m_nEnd) - range.m_nStart);
  result = text;
  return 0;
}

int32_t SftruncateCommand(CShell& shell, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                          std::wstring& result) {
  CCurrentSoundfile current(shell);
  if (!current.Get()) return Either(current.GetCode(), rc::kSoundfileNotAttached);
  SSampleRange range;
  int code = 0;
  if (!ParseAddressRange(argv[0].m_strText, range, code, current.Context()))
    return Either(code, rc::kFirstArgumentInvalid);
  // A file longer than a range reaches is never cut to what a range can
  // read: a range that ends where the reach ends would lose the rest.
  CSoundFile& file = *current.Get();
  if (const int64_t frames = file.GetFrameCount(); frames > INT32_MAX && range.m_nEnd >= INT32_MAX) {
    std::wstring path;
    file.GetPath(path);
    return shell.SetReturnReason(rc::kFileTooLarge,
                                 L"SFTRUNCATE: '" + path + L"' holds " + std::to_wstring(frames) +
                                     L" frames, past the " + std::to_wstring(INT32_MAX) +
                                     L" a range reaches: a range to its end is refused, the file left whole");
  }
  // A single position keeps the frames before it.
  int64_t first = range.m_nStart == range.m_nEnd ? 0 : range.m_nStart;
  if (!file.Crop(first, range.m_nEnd)) return rc::kTruncateFailed;
  result = std::to_wstring(file.GetFrameCount());
  // The current-sound-file variables tell the new length.
  shell.RefreshCurrentSoundfile(&code);
  return 0;
}
