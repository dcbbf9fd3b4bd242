// Received IP data read as messages, with and without headers, into a
// plain and an extended table: lying headers and lengths must be refused.
#include <memory>
#include <string_view>

#include "items/ip/ip_framing.h"
#include "items/table/shell_table.h"
#include "items/table/table_row.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t options = data[0] & 0x1F;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  auto plain = std::make_unique<CShellTable>(nullptr, 1, 0, 0, 0);
  auto extended = std::make_unique<CShellTable>(nullptr, 1, CShellTable::kExtended, 0, 0);
  extended->DefineField(false, nullptr, 0, kFieldInt, L"n", 0, 0);
  for (CShellTable* table : {plain.get(), extended.get()}) {
    CIpFraming framing;
    framing.SetDelimiters(L"<", L";", L">");
    size_t consumed = 0;
    std::wstring error;
    framing.Read(bytes, *table, 0, options, consumed, error);
    if (consumed > bytes.size()) __builtin_trap();
  }
  return 0;
}
