#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CShell;

// The program-check report of a hard code: shown through the message-box
// service when the environment's report-errors flag is set (headless it is
// logged, and every further error is reported as well).
void ReportProgramCheck(CShell& shell, int32_t nCode);

// Where the shell's current statement stands: "file 'F', line N: TEXT",
// and where that statement runs a text INTERPRET gave it, " (running:
// TEXT)"; each of the two cut to nMaxShown characters and "..."; empty
// without a frame. For the end cut short, from another thread, while the
// shell is held inside that statement.
std::wstring DescribeRunningStatement(CShell& shell, size_t nMaxShown);

// The "#MSG" text that tells an INTERPRET caller how its statement ended.
void QueueInterpretMessage(CShell& shell, int32_t nCode, bool bHandled, const std::wstring& target,
                           const std::wstring& value);
