// A command as the return-code check sees it: two codes of its own, which
// it must report, beside a limit, a type code and a Windows error, which
// are no codes.
#include <cstdint>

namespace {

constexpr int32_t kTooFew = 2;
enum : int32_t { kSecond = 65 };
constexpr int32_t kMaxWords = 10;
constexpr uint32_t kPathNotFound = 3;

}  // namespace

class CSampleItem {
 public:
  static constexpr int kTypeCode = 9;
  int GetTypeCode() const { return kTypeCode; }
};

int32_t Win32ErrorToRC(uint32_t error, bool soft, int32_t defaultCode);

int32_t SampleCommand(int32_t nWords, bool bKnown) {
  if (nWords < 2) return kTooFew;
  if (nWords > kMaxWords) return Win32ErrorToRC(kPathNotFound, false, 4);
  return bKnown ? 0 : kSecond;
}
