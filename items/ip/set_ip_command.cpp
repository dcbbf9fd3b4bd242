// SET on an IP item: CONNECT, RESET, SEND and RECEIVE.
#include "items/ip/set_ip_command.h"

#include "items/ip/shell_ip.h"
#include "items/table/shell_table.h"
#include "items/table/table_row.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/item_lock_guard.h"
#include "shell/language/code_pages.h"
#include "shell/values/number_parser.h"

namespace {

// The field of a SEND or RECEIVE: slot 0 of a plain table; of an extended
// one the field word (a name or a number), which must be defined.
int32_t FieldOf(const CShellTable& table, std::span<const CommandWord> words, size_t index, int32_t& code) {
  if (!table.IsExtended()) return 0;
  if (index >= words.size()) {
    code = rc::kTooFewArguments;
    return -1;
  }
  int32_t field = table.FindField(words[index].m_strText);
  if (field < 0) {
    int32_t number = -1;
    if (ParseInteger(words[index].m_strText, number)) field = number;
  }
  const STableField* f = field >= 0 ? table.GetField(field) : nullptr;
  if (!f || !f->IsDefined()) {
    code = rc::kInvalidArgument;
    return -1;
  }
  return field;
}

int32_t ConnectCommand(CShell&, std::span<const CommandWord> words, std::span<const OptionEntry>, CShellIP& ip) {
  const size_t n = words.size();
  auto text = [&](size_t i) -> const std::wstring& { return words[i].m_strText; };
  if (n == 2) return ip.Connect() ? 0 : rc::kNotExecuted;
  // Else all four of local address and port, remote address and port.
  if (n < 6) return rc::kTooFewArguments;
  int32_t localPort = 0, remotePort = 0;
  if (text(2).empty() || text(4).empty() || !ParseInteger(text(3), localPort) || !ParseInteger(text(5), remotePort) ||
      localPort < 0 || remotePort < 0)
    return rc::kInvalidArgument;
  return ip.ConnectTo(text(2), static_cast<uint32_t>(localPort), text(4), static_cast<uint32_t>(remotePort))
             ? 0
             : rc::kNotExecuted;
}

int32_t ResetCommand(CShell& shell, std::span<const CommandWord>, std::span<const OptionEntry>, CShellIP& ip) {
  // The socket closes all the same; what could not go first is named.
  return ip.Reset() ? 0 : shell.SetReturnReason(rc::kNotExecuted, ip.GetLastError());
}

int32_t SendCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                    CShellIP& ip) {
  auto text = [&](size_t i) -> const std::wstring& { return words[i].m_strText; };
  if (text(2).empty()) return rc::kInvalidArgument;
  ip.Framing().SetDelimiters(text(3), text(4), text(5));
  uint32_t framing = HasOption(options, L"Hh") ? uint32_t{CIpFraming::kHeader} : 0u;
  if (const OptionEntry* width = FindOption(options, L"124")) {
    ip.Framing().SetValueWidth(width->m_cLetter - L'0');
    framing |= CIpFraming::kHeader | CIpFraming::kTyped;
  }
  const bool blocking = HasOption(options, L"Ww");
  CShellTable* table = shell.FindItemOf<CShellTable>(text(2));
  if (!table) {
    // A text is sent as the single entry of a plain table (its one field
    // holds texts) would be, always as text; the table's reading of it is
    // asked for, not its copies, which a text of many megabytes would feel.
    const CShellTable plain(&shell, 1, 0, 0, 0);
    if (!ip.SendText(plain.FirstItemOfRowText(text(2)), framing, blocking)) return rc::kNotExecuted;
  } else {
    int32_t code = 0;
    CItemLockGuard lock(&shell, table);
    const int32_t field = FieldOf(*table, words, 6, code);
    if (field < 0) return code;
    if (!ip.Send(*table, field, framing, blocking)) return rc::kNotExecuted;
  }
  // Texts travel in windows-1252: a character it lacks goes as "?".
  if (const wchar_t lost = ip.Framing().LostCharacter())
    shell.LogLine(L"IP " + text(0) + L" SEND: " + LostWindows1252Note(lost));
  // Integers go as their low bytes: one the width cannot hold is named.
  if (const std::wstring cut = ip.Framing().CutValueNote(); !cut.empty())
    shell.LogLine(L"IP " + text(0) + L" SEND: " + cut);
  return 0;
}

int32_t ReceiveCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                       CShellIP& ip) {
  auto text = [&](size_t i) -> const std::wstring& { return words[i].m_strText; };
  if (HasOption(options, L"Cc")) {
    if (HasOption(options, L"Aa"))
      ip.RemoveAllBuffers();
    else
      ip.RemoveFirstBuffer();
    return 0;
  }
  if (words.size() < 6) return 0;
  ip.Framing().SetDelimiters(text(3), text(4), text(5));
  auto* table = shell.FindItemOf<CShellTable>(text(2));
  if (!table) return rc::kInvalidArgument;
  uint32_t framing = 0;
  if (HasOption(options, L"Xx")) framing |= CIpFraming::kHex;
  if (HasOption(options, L"Uu")) framing |= CIpFraming::kUnsigned;
  if (HasOption(options, L"Aa")) framing |= CIpFraming::kAll;
  if (HasOption(options, L"Hh")) framing |= CIpFraming::kHeader;
  int32_t code = 0;
  CItemLockGuard lock(&shell, table);
  const int32_t field = FieldOf(*table, words, 6, code);
  if (field < 0) return code;
  table->SetRanged(0);
  table->ModifyAllRows(-1);
  return ip.ReceiveInto(shell, *table, field, framing) ? 0 : rc::kNotExecuted;
}

using IpSubCommands =
    CSubCommandTable<int32_t (*)(CShell&, std::span<const CommandWord>, std::span<const OptionEntry>, CShellIP&)>;

const IpSubCommands& IpSubCommandTable() {
  static const IpSubCommands table({{L"CONNECT", ConnectCommand, 0, 4},
                                    {L"RESET", ResetCommand},
                                    {L"SEND", SendCommand, 4},
                                    {L"RECEIVE", ReceiveCommand}},
                                   {rc::kInvalidArgument, rc::kTooFewArguments, rc::kTooManyArguments,
                                    rc::kTooFewArguments, rc::kTooManyArguments});
  return table;
}

}  // namespace

const CSubCommandKeywords& IpCommands() { return IpSubCommandTable(); }

std::span<const wchar_t* const> IpCommandWords() { return IpSubCommandTable().Words(); }

int32_t CShellIP::RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) {
  int32_t index = -1;
  if (const int code = IpSubCommandTable().Select(words, false, index)) return code;
  return IpSubCommandTable().Handler(index)(shell, words, options, *this);
}
