// File bytes decoded by their byte order mark.
#include "fuzz/fuzz_input.h"
#include "shell/language/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
  DetectTextEncoding(bytes);
  (void)DecodeText(bytes);  // a crash is what is looked for, not the text
  return 0;
}
