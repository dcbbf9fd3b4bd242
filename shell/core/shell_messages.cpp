/*
 * Gives the word a macro sees for a message id, from a table with one row for each id in the
 * shell's range.
 */
#include "shell/core/shell_messages.h"

namespace shell_msg {

namespace {

// In id order from kFirst, so the name of message m is row m - kFirst.
const wchar_t* const kNames[] = {
    L"EXIT",          L"RUN",           L"LOGMSG",         L"TIMER",         L"UPDATE",
    L"COMMAND",       L"VALUE",         L"OKAY",           L"CANCEL",        L"POPUP",
    L"CMSTAT",        L"CMITEM",        L"KEY",            L"CELLEDITED",    L"CELLCANCELLED",
    L"CELLEDITEDBACKTAB", L"CELLEDITEDTAB", L"EXIT",       L"STOP",          L"RUN",
    L"MINIMIZE",      L"RESTORE",       L"MAXIMIZE",       L"CLOSE",         L"SYNC",
    L"DATA",          L"SYNC",          L"TRACE",          L"MSSELECT",      L"MSDESELECT",
    L"MSUPDATE",      L"MSRESIZING",    L"MSCOMMAND",      L"WHEEL",         L"DATASETLOADED",
    L"TBCOMMAND",     L"TBCHECK",       L"TBUNCHECK",      L"POPUP",         L"JOYSTICKBUTTON",
    L"JOYSTICKPOV",   L"DROPFILE",      L"DDECONVDISCONNECTED", L"DDEADVISEDATA", L"SEND",
    L"RECEIVE",       L"ERROR",
};
// Only the number of rows is checked, not their order: a new id needs its row at the same place,
// or later names shift.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kLast - kFirst + 1);

}  // namespace

const wchar_t* GetName(uint32_t nMessage) {
  // For example 0x100D - 0x1001 is row 12, KEY. Names repeat, as EXIT does for kExit and
  // kDeviceExit, so a name does not identify an id.
  return nMessage >= kFirst && nMessage <= kLast ? kNames[nMessage - kFirst] : nullptr;
}

}  // namespace shell_msg
