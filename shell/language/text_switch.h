#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class CTextFile;

// The switch of a text file to UTF-8 (its states, and what the next run
// does with each: docs/text_switch_states.md), made in place so that every writer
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
// A finished switch never cuts the file: bytes behind the region stay as
// they stand, since they were appended after the reservation by programs
// that know what they write. A row that one of them had begun and not
// ended before the reservation (its rest lands behind it) ends the region,
// behind the padding, so that its rest joins it; an undo, and a move of
// rows to an earlier place, likewise put it behind the blanks they leave. A finisher works from the saved files alone:
// with the second file the region is the text's UTF-8 length (or the old
// length when that is longer, the rest then a line of blanks of its own,
// so that it joins no row); without it, it scans on from the old length,
// zero bytes being reservation and others appended text. All of it runs
// under the file's lock, and the copies take the file's permissions.
// A switch that another run left is finished, or read from the saved
// files, only while the file is still the one it left, which is asked
// before a byte of it is written: before the appended bytes are saved,
// every byte of the copy at its place (the first four may be the mark) and
// no shorter; after, marked (a file of fewer bytes than the mark: its old
// bytes, then zeros or what others appended) and up to the region's end
// each byte the new content or what stood there when the region was
// settled (the copy's bytes; behind the old length zeros, or in order a
// tail of the saved appended bytes where the rewrite has not reached).
// A file another program changed that still holds the switch's state (the
// mark anywhere in it, or, moved by one shift an edit of earlier
// rows made, the reservation's zeros ending at the region's end and what
// the switch left just before them) was made from it: where the rewrite
// has not begun, the switch is undone (the copy's first bytes where the
// mark stands, the reservation's zeros cleared where they moved), so that
// the other program's change stays; where it has, the switch is finished
// and the file as found is kept beside it first (NAME.as-found, or -2,
// -3, ... where that is taken), the rows appended behind the region
// following it (the file marked first; each row moved as the reading rule
// takes it on its own, as below), and so do rows appended after a kill of
// that finish where the layout the kill left tells them (else the file as
// it then stands is kept too, and a row not ended that the finish had
// carried, whose writer has gone on behind it, stays there whole instead
// of moving, or, where the finish's move wrote over it there, moves ended
// by a line end). Such a
// finish grows the file only by appending and never cuts it, since others
// may append all along: what rows moved to an
// earlier place leave behind becomes lines of blanks. A first row that an
// edit left holding what is left of the mark gets the copy's row back, the
// file as found kept beside it first.
// A file that holds none of it (replaced or cut since, or its switch
// ended) is used as it is, and what stands beside it goes, but
// only where every row of the copies stands in the file: else the
// switch's whole text is kept beside it first (NAME.switched-to-utf8).
// Either way one line tells it, as it tells what became of every switch
// that another run left.
// A file that reads as windows-1252 keeps doing so: sequences in it that
// read as UTF-8 become the windows-1252 letters they stand for, and the
// log hears how many and where the file stops being UTF-8. Rows others
// appended behind it, who write by the mark they see, are read each on its
// own: one that reads as UTF-8 stays as written (the log counts them), as
// does a last row of the copy not ended and cut inside a character, so
// that its rest joins it.
// A step before the rewrite that fails (no room for the growth) undoes the
// switch: the first bytes come back from the copy, the reservation's zeros
// become lines of blanks of at most 65,535 characters (never cut, since a
// cut would lose rows others append meanwhile; in a UTF-16 file blanks of
// its own units), and the saved files go. A failure during the rewrite
// leaves it pending. Rows that others appended behind the mark by the
// reading rule are UTF-8, which reads as written only in a switched file:
// where one stands, a growth without room leaves the switch pending, and
// an undo of a changed file switches the undone file again, its text up
// to the old content's end the new copy, the rows behind read by the rule.
// Where the switch read a text that is mostly UTF-8 as windows-1252 (a
// UTF-8 file a cut character turned), the old bytes are kept beside the
// file (NAME.before-utf8), named by the line that counts the sequences.

inline constexpr std::string_view kSwitchSignature = "\xEF\xBB\xBF\xFF";

// Where the lines about what a switch left beside a file go: the
// program's log; may be empty. A line that names a file kept beside the
// file goes through Written: the file takes that name only once the line
// is in the log and handed to the system wherever the log goes (the log
// file, standard output), so that a kill leaves no name the log never gave.
class SwitchLog {
 public:
  using Post = std::function<void(std::wstring_view)>;
  // Logs the line and waits until it is written and flushed; false where
  // it cannot wait (a time-out, the program's end under way: the line then
  // goes as posted lines go).
  using Write = std::function<bool(std::wstring_view)>;

  SwitchLog() = default;
  // A log whose lines are written once the call returns (a list in memory,
  // a pipe written whole).
  template <class F>
    requires(std::is_invocable_v<const F&, std::wstring_view> && !std::is_same_v<std::remove_cvref_t<F>, SwitchLog>)
  SwitchLog(F post) : m_post(std::move(post)) {}
  // A log that a thread of its own writes: posted lines go later, written
  // ones are waited for.
  SwitchLog(Post post, Write write) : m_post(std::move(post)), m_write(std::move(write)) {}

  explicit operator bool() const { return static_cast<bool>(m_post); }
  void operator()(std::wstring_view line) const {
    if (m_post) m_post(line);
  }
  // Logs a line that names a file kept beside the file; true once the
  // file may take the name, false (no log, or the wait failed) where it
  // keeps its passing name for the next run to name.
  bool Written(std::wstring_view line) const {
    if (!m_post) return false;
    if (m_write) return m_write(line);
    m_post(line);
    return true;
  }

 private:
  Post m_post;
  Write m_write;
};

// Turns the whole file into UTF-8 behind a mark; its lock must be held.
// false (errno set) when the copy could not be made or the growth failed
// (the file then reads as before), or when the rewrite failed (the switch
// then stays pending, for the next writer).
bool SwitchToUtf8(CTextFile& file);

enum class EPendingSwitch { kNone, kFinished, kFailed };
// Finishes a switch that a killed program left on the file, under its
// lock; without one, or where the file is no longer the one it left,
// removes what stands beside the file. Lines go to the file's log.
EPendingSwitch FinishPendingSwitch(CTextFile& file);
// Drops what a pending switch left, for a file that is being emptied; a
// file kept as found beside it stays under its own name, which log hears.
void DropPendingSwitch(const std::string& nativePath, const SwitchLog& log = {});
// Whether anything of a switch stands beside the file at the path.
bool SwitchLeftBeside(const std::string& nativePath);

// The copy of the old content beside the file at the path.
std::string SwitchCopyPath(const std::string& nativePath);

// The whole content of the text file open for reading at fd, not yet read
// from (nativePath: its name), read under the file's read lock. A switch
// that a killed program left is finished first (or undone, as a switch
// that fails before the rewrite is); one that this program cannot finish
// (it may not write the file or its folder, the rewrite fails) gives the
// content the finished switch would give, made from the copies beside the
// file, never the half-rewritten file. What a kill left beside the file of
// a switch that never began, or had ended, or beside a file replaced
// since, goes; log hears of it in one line (also of what cannot go).
// kFailed (errno set) when the file cannot be read, kSwitchUnreadable
// (errno set) when the copies cannot be. A wait for another program's lock
// is that of WhileReadLocked. A stream is read as ReadTextStream reads it.
enum class ETextRead { kOk, kFailed, kSwitchUnreadable };
ETextRead ReadTextFileContent(int fd, const std::string& nativePath, std::string& bytes, const SwitchLog& log,
                              const std::function<void()>& onLongLockWait = {});
// The log line for kSwitchUnreadable.
std::wstring UnreadableSwitchText(std::wstring_view path, int error);
// The log line for a file that begins with kSwitchSignature but has no copy
// of a switch beside it (another program wrote those bytes over its first
// ones): there is nothing to finish it from, so it is used as it stands.
std::wstring MarkWithoutSwitchText(std::wstring_view path);

// Steps at which a test may stop or disturb a switch; no hook by default.
// kCopying comes after each block of the copy; kClearing, in an undo, each
// time the clearing of the reservation reaches the file's end. A hook that
// answers false makes the step fail as a failed write there would (the
// hook sets errno).
// Where a finish on a file another program changed, or the mend of a first
// row, moves the rows behind what it writes anew: kKept once the file as
// found is kept, kGrowing before each growth that the move makes room
// with, kMoving after each block of the move, kMoved once the rows are
// written, kCut once what they leave behind is blanked and on disk.
// kCutting comes just before the undo of a UTF-16 file appends the byte
// that makes whole the unit cut in half at the file's end by a reservation
// of an odd length, kSaved after each file beside the text file is written
// whole (the copy, the appended bytes, a kept file, the switch's text),
// kRemoved after each file beside it is removed or given its own name.
enum class ESwitchStep {
  kSizeRead,
  kCopying,
  kCopied,
  kMarked,
  kGrowing,
  kRewriting,
  kRewritten,
  kClearing,
  kKept,
  kMoving,
  kMoved,
  kCut,
  kCutting,
  kSaved,
  kRemoved
};
using SwitchStepHook = bool (*)(ESwitchStep);
void SetSwitchStepHook(SwitchStepHook hook);
// The size of the blocks a switch reads and writes (a megabyte); tests set
// a small one, so that small files take the steps of large ones. 0: the
// default again.
void SetSwitchBlockSize(size_t bytes);
