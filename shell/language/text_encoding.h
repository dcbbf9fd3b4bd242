#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CTextFile;

// Text files are read by their byte order mark (UTF-8, UTF-16LE, UTF-16BE)
// or, without one, as UTF-8 when their bytes are valid UTF-8 holding a
// non-ASCII character (what Linux editors save), else as windows-1252
// (CUnmarkedTextScan); they are written in the encoding they read
// in; one that reads as windows-1252 stays so until a character does not
// fit, or its bytes would make the file read as UTF-8 (other letters),
// then the whole file becomes UTF-8 behind a mark.

// How a whole file's bytes read: by their mark, else by the rule without one.
enum class EFileEncoding { kWindows1252, kUnmarkedUtf8, kUtf8, kUtf16Le, kUtf16Be, kUtf32 };

// The mark at the start of the bytes: "UTF-8", "UTF-32LE", "UTF-32BE",
// "UTF-16LE", "UTF-16BE", or empty when there is none. The UTF-32 marks are
// tested first, so FF FE 00 00 is UTF-32LE.
std::wstring DetectTextEncoding(std::string_view bytes);

// The text of a file's bytes, without its mark, and (when asked) how they
// read; none for a UTF-32 mark (the caller reports "unsupported byte order
// mark") or when memory is short. How they read is told when no text comes
// back too, so that a caller tells the refused mark (kUtf32) from memory.
[[nodiscard]] std::optional<std::wstring> DecodeText(std::string_view bytes, EFileEncoding* pEncoding = nullptr);

// The bytes of a whole file holding the text, its mark included, in the
// encoding the file was read in; a file that read as windows-1252 (or not
// at all) is windows-1252 while every character fits and the bytes do not
// read as UTF-8, else UTF-8 behind a mark, and the encoding then says so.
std::string EncodeFileText(std::wstring_view text, EFileEncoding& encoding);

// Appends the text to the file under its lock, in the encoding the whole
// file reads in: a file with a mark gets UTF-8 or UTF-16 in its byte order,
// a file without one whose bytes read as UTF-8 gets UTF-8 (and stays
// without a mark); any other file gets windows-1252 while every character
// fits and the file, with the row behind it, still reads as windows-1252;
// a row that does not fit so first turns the whole file into UTF-8 behind
// a mark (in place, so that whoever else has the file open keeps appending
// to it; see text_switch.h). Only the bytes added since the
// last append through the same CTextFile are read to tell (CTextFileScan).
// A file that ends inside a character another program has begun (a UTF-8
// sequence cut short, with a UTF-8 mark or without one; behind a UTF-16
// mark a lead surrogate without its trail, or an odd byte) is waited for a
// moment (CTextFile::GetCutCharacterWait), so that the row follows the
// whole character; behind an odd byte that stays, a UTF-16 row begins with
// a zero byte, so that its characters read.
// A stream (CTextFile::IsStream) is neither read nor locked: its rows go
// in windows-1252 where every character fits, else in UTF-8 without a mark
// (the file's log hears of it once).
// A switch that a killed program left is finished first. false when
// the file is not open, has a UTF-32 mark, or a read or write failed; the
// file is then as long as it was, and as it was when a switch could not
// make its copy or its growth (a failure during its rewrite leaves it
// pending for the next writer). A wait for another program's lock is that
// of CTextFile::WhileLocked.
[[nodiscard]] bool WriteEncodedText(CTextFile& file, std::wstring_view text,
                                    const std::function<void()>& onLongLockWait = {});
