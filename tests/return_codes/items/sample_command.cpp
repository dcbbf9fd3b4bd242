// A command as the return-code check sees it: two codes of its own, one of
// its requests' header and a bare one, which it must report, beside limits,
// a type code, a Windows error and a switch of small numbers, which are no
// codes.
#include <cstdint>
#include <span>

#include "items/sample_requests.h"
#include "shell/core/return_codes.h"

namespace {

constexpr int32_t kTooFew = 2;
enum : int32_t { kSecond = 65 };
constexpr int32_t kMaxWords = 10;
constexpr uint32_t kPathNotFound = 3;

int32_t SampleBytes(int32_t format) {
  switch (format) {
    case 2: return 2;
    default: return 4;
  }
}

}  // namespace

class CSampleItem {
 public:
  static constexpr int kTypeCode = 9;
  int GetTypeCode() const { return kTypeCode; }
};

int32_t Win32ErrorToRC(uint32_t error, bool soft, int32_t defaultCode);

int32_t SampleCommand(std::span<const CommandWord> words, bool bKnown) {
  const auto nWords = static_cast<int32_t>(words.size());
  if (nWords < 2) return kTooFew;
  if (nWords > kMaxWords) return Win32ErrorToRC(kPathNotFound, false, rc::kInvalidArgument);
  if (SampleBytes(nWords) > 2) return 7;
  if (nWords > sample_req::kMaxThings) return sample_req::kNoSuchThing;
  return bKnown ? 0 : kSecond;
}
