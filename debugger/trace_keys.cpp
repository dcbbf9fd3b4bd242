#include "debugger/trace_keys.h"

namespace {

constexpr uint32_t kCtrl = 0x10000;
constexpr uint32_t kF5 = 0x74, kF8 = 0x77, kF11 = 0x7A;

}  // namespace

int TraceKeyCommand(uint32_t nKey) {
  switch (nKey) {
    case kF5:
    case kCtrl | 'R': return 70;
    case kF8:
    case kCtrl | 'S': return 72;
    case kF11:
    case kCtrl | 'I': return 73;
    case kCtrl | kF11:
    case kCtrl | 'O': return 74;
    case kCtrl | 'A': return 63;
    default: break;
  }
  if (nKey >= (kCtrl | '1') && nKey <= (kCtrl | '8')) return 50 + static_cast<int>(nKey - (kCtrl | '1'));
  return 0;
}
