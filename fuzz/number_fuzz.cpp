// Number texts and signal address ranges.
#include "fuzz/fuzz_input.h"
#include "shell/values/number_parser.h"
#include "shell/values/signal_address.h"

namespace {

// Resolves one segment name and refuses the rest, leaving begin and end untouched, so a text can
// reach both outcomes.
class CDirectory : public CSegmentDirectory {
 public:
  bool GetDirectoryRange(std::wstring_view name, int32_t& begin, int32_t& end) const override {
    if (name != L"seg") return false;
    begin = 100;
    // The end lies about 147 million below the int32_t limit of 2147483647, so an offset added to
    // it can pass that limit.
    end = 2000000000;
    return true;
  }
};

class CElements : public CSegmentElements {
 public:
  // Only an empty condition gives 297; any condition text gives 0. Below, attributes other than b
  // read as -5e9, which does not fit in an int32_t.
  int FindElement(const std::wstring&, const std::wstring& condition) override { return condition.empty() ? 297 : 0; }
  std::wstring GetAttribute(const std::wstring& name) const override { return name == L"b" ? L"1000" : L"-5e9"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::wstring text = FuzzText(pData, nSize);
  double value = 0;
  int code = 0;
  ParseNumber(text, value, &code);
  int32_t integer = 0;
  ParseInteger(text, integer, &code);

  static const CDirectory directory;
  static CElements elements;
  static const std::wstring elementWords[] = {L"seg", L"name", L"b", L"l"};
  const SAddressContext contexts[] = {{48000, 1000, &directory, nullptr, {}},
                                      {0, -1, nullptr, &elements, elementWords},
                                      {1e-3, 2147483647, &directory, nullptr, {}}};
  for (const SAddressContext& context : contexts) {
    SSampleRange range;
    ParseAddressRange(text, range, code, context);
    ParseAddress(text, range, context);
  }
  return 0;
}
