// XlTable records and CSV text from a DDE peer stored into a table of every
// field type, then written back.
#include <memory>
#include <string>

#include "items/dde/dde_table_conversion.h"
#include "items/table/shell_table.h"
#include "items/table/table_row.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  auto table = std::make_unique<CShellTable>(nullptr, 4, CShellTable::kExtended, 0, 0);
  const int32_t types[] = {kFieldName, kFieldString, kFieldInt, kFieldNum};
  for (int32_t slot = 0; slot < 4; ++slot) table->DefineField(false, nullptr, slot, types[slot], L"f" + std::to_wstring(slot), 0, 0);
  SDdeReadLoss read;
  if (data[0] & 1)
    XlTableToTable(*table, nullptr, bytes, read);
  else
    CsvToTable(*table, nullptr, bytes, read);
  std::string back;
  SDdeWriteLoss written;
  TableToXlTable(*table, nullptr, back, written);
  TableToCsv(*table, nullptr, back, written);
  return 0;
}
