#pragma once

#include <string>
#include <string_view>

class CTextFile;

// The switch of a text file to UTF-8, made in place so that every writer
// that holds the file open keeps appending to the same file, and made so
// that a kill at any moment loses nothing:
//  1. a whole copy of the old content is made beside the file (written
//     under a passing name, flushed, renamed into place); when it cannot be
//     made the switch does not start and the file is untouched;
//  2. the file's first four bytes become kSwitchSignature (the UTF-8 mark
//     and a byte UTF-8 never holds), which tells the next writer to finish
//     the switch;
//  3. the growth is reserved by appending zero bytes; whatever landed
//     before them (appends by programs that take no lock) belongs to the
//     text and is converted too, and the step repeats until the region
//     from the start to the end of the reservation can hold the whole text
//     as UTF-8. Those bytes are saved in a second file beside it, whose
//     presence says the region is settled;
//  4. the region is rewritten in blocks from the two saved files, its first
//     four bytes last, and flushed; the copies go.
// The file is never cut: bytes behind the region are left as they stand,
// since they were appended after the reservation by programs that know
// what they write. A finisher works from the saved files alone: with the
// second file the region is the text's UTF-8 length (or the old length when
// that is longer, the rest then filled with blanks); without it, it scans
// on from the old length, zero bytes being reservation and others appended
// text. All of it runs under the file's lock.

inline constexpr std::string_view kSwitchSignature = "\xEF\xBB\xBF\xFF";

// Turns the whole file into UTF-8 behind a mark; its lock must be held.
// false (errno set) when the copy could not be made (the file untouched) or
// a later step failed (the switch then stays pending, for the next writer).
bool SwitchToUtf8(CTextFile& file);

enum class EPendingSwitch { kNone, kFinished, kFailed };
// Finishes a switch that a killed program left on the file, under its lock.
EPendingSwitch FinishPendingSwitch(CTextFile& file);
// The same for a program that is about to load the file at the path.
void FinishPendingSwitchOf(const std::string& nativePath);
// Drops what a pending switch left, for a file that is being emptied.
void DropPendingSwitch(const std::string& nativePath);

// The copy of the old content beside the file at the path.
std::string SwitchCopyPath(const std::string& nativePath);

// Steps at which a test may stop or disturb a switch; no hook by default.
enum class ESwitchStep { kSizeRead, kCopied, kMarked, kGrowing, kRewriting, kRewritten };
using SwitchStepHook = void (*)(ESwitchStep);
void SetSwitchStepHook(SwitchStepHook hook);
