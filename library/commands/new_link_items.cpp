/*
 * Creates the items that stand for a connection: each creator checks the number of words and their
 * content, builds the item and tries to connect it. Only a connected item is released to the
 * caller, who then owns it. On failure the reason goes to the log under the item's name, argv[1],
 * and Discard destroys the item and answers with the common code.
 */
#include "library/commands/new_link_items.h"

#include <memory>

#include "items/dcom/shell_dcom.h"
#include "items/dde/shell_dde_conv.h"
#include "items/ip/shell_ip.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/language/command_words.h"
#include "shell/values/number_parser.h"

namespace {

// An item whose connection failed goes again; only its creator holds it.
template <class T>
SNewItem Discard(std::unique_ptr<T> item) {
  // Done while the item still exists: the unique_ptr parameter destroys it when this call ends.
  item->ClearUsage();
  return {nullptr, rc::kNotExecuted};
}

}  // namespace

// Takes exactly four words. An empty service and an empty topic share one code, that of the fourth
// argument.
SNewItem CreateNewDdeConv(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>) {
  if (argc < 4) return {nullptr, rc::kTooFewArguments};
  if (argc > 4) return {nullptr, rc::kTooManyArguments};
  if (argv[2].m_strText.empty() || argv[3].m_strText.empty()) return {nullptr, rc::kFourthArgumentInvalid};
  auto item = std::make_unique<CShellDDEConv>(&shell);
  std::wstring failure;
  if (!item->Connect(argv[2].m_strText, argv[3].m_strText, failure)) {
    shell.LogLine(L"NEW DDECONV " + argv[1].m_strText + L": " + failure);
    return Discard(std::move(item));
  }
  return {item.release(), 0};
}

// Takes exactly seven words. A negative port is refused before the cast to unsigned, which would
// turn -1 into 4294967295.
SNewItem CreateNewIp(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>) {
  if (argc < 7) return {nullptr, rc::kTooFewArguments};
  if (argc > 7) return {nullptr, rc::kTooManyArguments};
  if (argv[2].m_strText.empty()) return {nullptr, rc::kThirdArgumentInvalid};
  if (argv[4].m_strText.empty()) return {nullptr, rc::kFifthArgumentInvalid};
  int32_t localPort = 0, remotePort = 0, timeout = 0;
  if (!ParseInteger(argv[3].m_strText, localPort) || localPort < 0) return {nullptr, rc::kFourthArgumentInvalid};
  if (!ParseInteger(argv[5].m_strText, remotePort) || remotePort < 0) return {nullptr, rc::kSixthArgumentInvalid};
  if (!ParseInteger(argv[6].m_strText, timeout)) return {nullptr, rc::kSeventhArgumentInvalid};
  auto item = std::make_unique<CShellIP>(&shell, argv[2].m_strText, static_cast<uint32_t>(localPort),
                                         argv[4].m_strText, static_cast<uint32_t>(remotePort), timeout);
  // The error text belongs to the item, so it must be read and logged before Discard destroys the
  // item.
  if (!item->Connect()) {
    // The item goes, and with it the EMSG that would say why: the log says it.
    shell.LogLine(L"NEW IP " + argv[1].m_strText + L": " + item->GetLastError());
    return Discard(std::move(item));
  }
  return {item.release(), 0};
}

// The identifier is not checked here; Create judges it, and a refusal ends like a failed
// connection.
SNewItem CreateNewDcom(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>) {
  if (argc < 3) return {nullptr, rc::kTooFewArguments};
  if (argc > 3) return {nullptr, rc::kTooManyArguments};
  auto item = std::make_unique<CShellDCOM>(&shell);
  std::wstring error;
  if (!item->Create(argv[2].m_strText, error)) {
    // Code 7 cannot say why a connection failed; the log line does.
    shell.LogLine(L"NEW DCOM " + argv[1].m_strText + L": " + error);
    return Discard(std::move(item));
  }
  return {item.release(), 0};
}
