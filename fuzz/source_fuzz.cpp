// Macro source text through the preprocessor and the macro compiler.
#include "fuzz/fuzz_input.h"
#include "shell/language/source_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  CSourceRegistry registry;
  NamedList constants(true);
  CShellLog log;
  registry.LoadSourceTable(FuzzLines(FuzzText(pData, nSize)), constants, &log);
  return 0;
}
