#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class CTextFile;

// The switch of a text file to UTF-8, made in place so that every writer
// that holds the file open keeps appending to the same file. What it
// promises:
//  - nothing is lost, whatever kills it: the old content is copied beside
//    the file before a byte of the file is written, and the next run that
//    may write the file finishes or undoes the switch from what stands
//    beside it (a run that may not reads what that would give);
//  - the file is never cut, since programs that take no lock may append at
//    any moment: rows they append meanwhile stay in it, each read on its
//    own by the reading rule;
//  - the switch of another run is taken on only while the file is still
//    the one it left; a file another program changed since keeps that
//    change (undone before the rewrite began, finished after it with the
//    file as found kept beside it), and copies beside a file that holds
//    none of the switch go only where every row they hold is in the file;
//  - every switch another run left is told in one log line, and a file kept
//    beside the file takes its name only once the line naming it is
//    written (SwitchLog::Written).
// Its steps: the copy (`.NAME.utf8-old`); the file's first four bytes
// become kSwitchSignature; the growth is reserved with zeros, what others
// appended before them saved in `.NAME.utf8-appended` (the region then
// settled); the region is rewritten, its first bytes last; the copies go.
// A failure before the rewrite undoes it, one during it leaves it pending.
// The states a run can find a switch in, and what it does with each, are
// docs/text_switch_states.md, made as code in text_switch_states.h and
// decided in one place (CSwitchPlan, text_switch_plan.h); the README tells
// the same to the file's users.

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
