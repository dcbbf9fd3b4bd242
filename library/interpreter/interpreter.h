#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "shell/items/item.h"
#include "shell/language/command_words.h"
#include "shell/language/macro_statement.h"

class CShell;
class CFrame;
class CMacroCode;
class CShellInstance;

// The statement executor: runs compiled statements in a shell's thread.
// Every operation returns a return code (0 success) unless said otherwise.

// Deepest nesting of frames pushed by calls; one more gives 211.
inline constexpr int32_t kMaxCallDepth = 1000;

CFrame* GetTopFrame(CShell& shell);

// Executes one statement. With pValue the statement's value is stored
// there (an inline command); false when expanding a word list failed.
bool Interpret(CShell& shell, const MacroStatement& statement, std::wstring* pValue);
// Concatenates a word list: texts, variables' values, inline commands'
// values; then, with bItemRefs, the item references. False when an inline
// command failed.
bool ExpandParts(CShell& shell, const MacroWordList& words, std::wstring& text, bool bItemRefs, bool bFirstBracket);
// True when an item command or a built-in command took the words; with
// pBuiltin the built-in command's index, or -1.
bool DispatchCommandWords(CShell& shell, std::span<CommandWord> words, int32_t& nCode, std::wstring& value,
                          int* pBuiltin = nullptr);
// Assigns a value to a variable, an item, a member or an item's element;
// value may be changed on the way.
void Assign(CShell& shell, const std::wstring& target, std::wstring& value);
// Sets RC and EMSG; returns the code.
int32_t SetReturnCode(CShell& shell, int32_t nCode);

// Calls. Each pushes a frame on success.
int32_t CallMethod(CShell& shell, std::span<const CommandWord> words, CShellInstance* pInstance);
// Mode 0 MACRO (own locals), 1 MACROX (the caller's), 2 SHELL (a new shell).
// With bSourceNames a name that is no macro but a loaded source's name
// calls that source's first macro (the call keywords allow it, so that a
// macro can run a file it has loaded).
int32_t CallMacro(CShell& shell, std::span<const CommandWord> words, int nMode, bool bSourceNames = false);
int32_t GosubLabel(CShell& shell, std::span<const CommandWord> words, bool bShared);
int32_t GotoLabel(CShell& shell, std::span<const CommandWord> words);
// Count 0 ends the shell; a positive count pops that many frames, a
// negative one up to a frame whose "OnExitAll" is set; never the outermost.
int32_t ExitFrames(CShell& shell, const std::wstring* pCount);
bool EvaluateCondition(CShell& shell, std::span<const CommandWord> words, int32_t& nCode);
// Gives a frame not yet entered its arguments and argument variables.
void PrepareFrame(CShell& shell, CFrame& frame, std::span<const CommandWord> words, CMacroCode* pSection,
                  CShellInstance* pInstance);
// Makes the frame the shell's top frame with its argument variables; the
// shell owns it only once nothing more can be refused.
void EnterFrame(CShell& shell, std::unique_ptr<CFrame> pFrame, std::span<const CommandWord> words,
                CMacroCode* pSection, CShellInstance* pInstance);

// An item command (words[0] is the item's name) routed by the item's type.
int32_t SetItemCommand(CShell& shell, SItemNode* pNode, std::span<CommandWord> words, bool bAllowMethod,
                       bool* pMethodDone, std::wstring& result);
