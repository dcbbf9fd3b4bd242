#pragma once

#include "library/commands/builtin_command.h"

// The text commands: each works on the words of its own statement and
// returns a text as the statement's value. None keeps state.

// FORMAT format values...: the values formatted by the format.
int32_t FormatCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t mode, std::wstring& result);
// INT, NUM, INTCHECK, NUMCHECK (modes 0 to 3): the joined words as one number.
int32_t NumberCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t mode, std::wstring& result);
// LENGTH, LINELENGTH (modes 0, 1): characters of the first word, or of the joined words.
int32_t LengthCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t mode, std::wstring& result);
// WORDS: the number of argument words.
int32_t WordsCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                     int32_t mode, std::wstring& result);
// SUBSTR text [start [length]]: part of the text (start counted from 0).
int32_t SubstrCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t mode, std::wstring& result);
// LOWER, UPPER, REVERSE: the first word changed.
int32_t LowerCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                     int32_t mode, std::wstring& result);
int32_t UpperCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                     int32_t mode, std::wstring& result);
int32_t ReverseCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                       int32_t mode, std::wstring& result);
// TRIM /L /T /B /C=chars /V /S words...: the trimmed words joined by blanks.
int32_t TrimCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
// TRANSLATE [/V] [/T] source (search replacement)...: the pairs applied in turn.
int32_t TranslateCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                         std::span<const OptionEntry> options, int32_t mode, std::wstring& result);
// QUOTE [/E] [/R] words...: the words as quoted text for a later statement.
int32_t QuoteCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                     int32_t mode, std::wstring& result);
// STRCHR [/V] [/R] [/S] set text: position of a member of the set, -1 when none.
int32_t StrchrCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t mode, std::wstring& result);
// KEYWORD [/F] [/C] word list...: index of the word in the list, -1 when absent.
int32_t KeywordCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                       int32_t mode, std::wstring& result);
// WORD, TOKEN (modes 0, 1) index words...: one word, or one token between delimiters.
int32_t WordCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
