#pragma once

#include <cstdint>

#include "platform/sync/event.h"

// The record a DDECONV item hands the master window with a DDE client
// request (messages 0x1031 to 0x1036) and waits on.
struct SDdeRequest {
  platform::Event* m_pEvent = nullptr;  // set by the handler when it is done
  wchar_t m_szStatus[258] = {};         // the server's last status text after a failure
  int32_t m_bResult = 0;                // 1 success, 0 failure
  void* m_pConv = nullptr;    // connect: where the new conversation goes; else the conversation
  const void* m_pArg1 = nullptr;  // connect: service; execute: command; poke/request/advise: item
  intptr_t m_nArg2 = 0;       // connect: topic; poke/request: format slot; advise: mode
  intptr_t m_pArg3 = 0;       // connect: format-list text out; poke: data; request: data out; advise: slot
  intptr_t m_nArg4 = 0;       // poke: data length; request: length out
  uint32_t m_nTimeout = 0;    // request: time-out in milliseconds
};
