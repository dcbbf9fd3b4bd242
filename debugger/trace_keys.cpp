/*
 * Decides a key's command without keeping state: a switch covers the function keys and Ctrl
 * letters, a range test the Ctrl digits.
 */
#include "debugger/trace_keys.h"

#include "debugger/trace_controls.h"

namespace {

constexpr uint32_t kCtrl = 0x10000;
constexpr uint32_t kF5 = 0x74, kF8 = 0x77, kF11 = 0x7A;

}  // namespace

int TraceKeyCommand(uint32_t nKey) {
  using namespace trace_ctrl;
  switch (nKey) {
    case kF5:
    case kCtrl | 'R': return kContinue;
    case kF8:
    case kCtrl | 'S': return kStepOver;
    case kF11:
    case kCtrl | 'I': return kStepInto;
    case kCtrl | kF11:
    case kCtrl | 'O': return kStepOut;
    case kCtrl | 'A': return kDeleteAllBreakpoints;
    default: break;
  }
  // Ctrl+3 gives kFirstViewSelector + 2; Ctrl+9 is past the range.
  if (nKey >= (kCtrl | '1') && nKey <= (kCtrl | '8')) return kFirstViewSelector + static_cast<int>(nKey - (kCtrl | '1'));
  return 0;
}
