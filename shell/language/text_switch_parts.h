#pragma once

// What the sources of the switch to UTF-8 share, and nothing else includes:
// text_switch.cpp (the switch: its copy, its region, its rewrite),
// text_switch_plan.cpp (CSwitchPlan: what the finish of a pending one
// does, decided once, carried out or read), text_switch_parts.cpp (the files a switch keeps beside the text
// file, and the reading and writing of blocks), text_switch_recovery.cpp
// (what a switch left on a file that another program changed meanwhile
// needs), text_switch_move.cpp (the move of a kept file's rows into the
// file, safe against kills) and text_switch_again.cpp (a switch that cannot
// end as it began where rows by the reading rule stand behind its mark).
// What the next run does in each state is text_switch_states.h's. Each
// function's contract stands where it is defined.

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/language/text_switch.h"
#include "shell/language/text_switch_states.h"

#include "shell/language/utf8_sequence_count.h"

class CTextFile;

namespace text_switch_internal {

class CTextMeasure;

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Saves errno across clean-up calls.
struct SKeepErrno {
  int m_nErrno = errno;
  ~SKeepErrno() { errno = m_nErrno; }
};

class CDescriptor {
 public:
  explicit CDescriptor(int fd = -1) : m_nFd(fd) {}
  ~CDescriptor() { Reset(-1); }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  int Get() const { return m_nFd; }
  void Reset(int fd);

 private:
  int m_nFd;
};

// A file made whole under a passing name and renamed into place, so that
// it exists only complete and on disk.
class CDurableFile {
 public:
  CDurableFile(std::string path, mode_t mode);
  ~CDurableFile();
  CDurableFile(const CDurableFile&) = delete;
  CDurableFile& operator=(const CDurableFile&) = delete;
  int Get() const { return m_nFd; }
  bool Append(std::string_view bytes);
  bool Commit();

 private:
  std::string m_strPath, m_strPart;
  int m_nFd = -1;
  bool m_bDone = false;
};

// Reads a file backwards, a block at a time.
class CBackwardReader {
 public:
  CBackwardReader(int fd, int64_t end) : m_nFd(fd), m_nAt(end), m_nBlockAt(end) {}
  // The byte before the last one read; false at the start or on failure.
  bool Previous(char& c);
  int64_t Position() const { return m_nAt; }

 private:
  int m_nFd;
  int64_t m_nAt, m_nBlockAt;
  std::string m_strBlock;
};

// Whose switch a finish takes on: this run's own, just begun (its copy
// made), or one another run left, of which it asks first whether the file
// is still the one it left.
enum class EWhose { kThisRun, kAnotherRun };

using BlockSink = std::function<bool(std::string_view)>;
// Hands bytes to a sink block by block; false when reading failed or the
// sink refused.
using BlockSource = std::function<bool(const BlockSink&)>;

// Defined in text_switch_parts.cpp.
std::string AppendedCopyPath(const std::string& path);
std::string KeptCopyPath(const std::string& path);
std::string UndoneCopyPath(const std::string& path);
std::string MendKeptPath(const std::string& path);
std::string KeptAgainPath(const std::string& path);
std::string CarriedPath(const std::string& keptPath);
std::string SwitchedTextPath(const std::string& path);
std::string BeforeUtf8Path(const std::string& path);
inline constexpr std::string_view kKeptSuffix = "as-found", kSwitchedSuffix = "switched-to-utf8",
                                  kBeforeSuffix = "before-utf8";
std::string FreeNameBeside(const std::string& path, std::string_view suffix, const std::vector<std::string>& taken);
std::string PlaceKeptFile(const std::string& path, const std::string& passing, const std::string& name = {});
std::string PlaceSwitchedText(const std::string& path, const std::string& name = {});
std::wstring KeptNames(const std::vector<std::string>& placed);
// A file kept beside the file under a passing name, and the name it is to
// take once a log line names it.
struct SNamedFile {
  std::string m_strPassing, m_strName;
  std::string_view m_suffix = kKeptSuffix;  // what the file is
};
std::vector<SNamedFile> FilesToName(const std::string& path);
// Adds the old bytes kept beside the file, where they stand, with the
// name they are to take.
void AddBeforeUtf8File(const std::string& path, std::vector<SNamedFile>& files);
std::wstring KeptNames(const std::vector<SNamedFile>& files);
void LogAndName(const std::string& path, const std::vector<SNamedFile>& files, const SwitchLog& log,
                std::wstring_view line);
// What a log line tells of the old bytes kept among the files; empty where
// none are.
std::wstring BeforeUtf8Text(const std::vector<SNamedFile>& files);
bool Exists(const std::string& path);
void RemoveCopiesAndTell(const std::string& path, ESwitchState state, EWhose whose, const SwitchLog& log,
                         std::wstring_view more = {});
int64_t SizeOf(int fd);
mode_t PermissionsOf(int fd);
bool IsLineEnd(char c);
inline constexpr size_t kLongestBlankLine = 65535;
std::string BlankLine(size_t n, bool bAfterLineEnd);
// The lines of blanks an undo leaves where it cannot cut the reservation.
struct SBlanksLeft {
  int64_t m_nLines = 0, m_nFirst = -1;
  // blanks: BlankLine's, each of its bytes a unit of `unit` bytes, written
  // at the offset.
  void Note(int64_t at, std::string_view blanks, bool bAfterLineEnd, size_t unit);
  // What the undo's log line says of them; empty where none are left.
  std::wstring Text() const;
};
bool ReadBlock(int fd, int64_t offset, size_t n, std::string& bytes);
bool CopyRange(int from, int64_t size, int to, int64_t start = 0);
bool ForEachBlock(int fd, int64_t offset, const BlockSink& use);
BlockSink AppendTo(std::string& text);
BlockSource BlocksOfFile(int fd);

enum class EKind { kWindows1252, kUtf8, kUtf16Le, kUtf16Be };

// The state that both files beside the text file give.
struct SSavedText {
  CDescriptor m_copy;
  int64_t m_nOldSize = -1;
  bool m_bUtf16 = false, m_bBigEndian = false;
  size_t m_nMarkSize = 0;
};

// The switch's text as its finish writes the region, which the steps of a
// finish of another run's switch all read: the saved old bytes, the saved
// appended bytes (-1: none, the region not settled), the text's kind and
// the region's end (-1: not settled).
struct SSwitchText {
  const SSavedText& m_saved;
  int m_nAppendedFd = -1;
  EKind m_eKind = EKind::kWindows1252;
  int64_t m_nRegionEnd = -1;
};

// What the conversion of a switch's text tells its log: the sequences
// that read as UTF-8 in what it converted from windows-1252, and the rows
// that others appended which it kept as written, since they read as UTF-8.
struct SConversionNotes {
  CUtf8SequenceCount m_sequences;
  int64_t m_nKeptRows = 0;
};

// How RewriteRegion ended.
enum class ERewrite { kDone, kFailed, kDiffers };

// The bytes of a file kept beside the text file (the file as another
// program left it), then what a move added behind them (in its carried
// file beside it), read as one.
class CKeptBytes {
 public:
  // bWrite: the carried file is made, with the mode, where it is missing.
  bool Open(const std::string& keptPath, bool bWrite, mode_t mode = 0600);
  int64_t Size() const { return m_nKeptSize + m_nCarriedSize; }
  // The kept file's own size, and its descriptor.
  int64_t KeptSize() const { return m_nKeptSize; }
  int Kept() const { return m_kept.Get(); }
  bool Read(int64_t offset, size_t n, std::string& bytes) const;
  bool ForEach(int64_t offset, const BlockSink& use) const;
  // Adds bytes behind them, on disk before it returns.
  bool Carry(std::string_view bytes);
  // Drops the last n carried bytes, on disk before it returns; false where
  // fewer were carried.
  bool DropCarried(int64_t n);

 private:
  CDescriptor m_kept, m_carried;
  int64_t m_nKeptSize = 0, m_nCarriedSize = 0;
};

// A move of the kept bytes from m_nFrom on to m_nTo in the file (of a
// UTF-16 text with m_bUtf16, whose rows hold zero bytes). With m_bByRule
// (behind a text switched from windows-1252) each whole row moves as the
// reading rule takes it on its own: as written where it reads as UTF-8,
// else converted from windows-1252, since others write by the mark they
// see, which a change may have taken away. A first row that begins before
// m_nTo (m_strRowBefore, as the file holds it there) is taken whole.
struct SKeptMove {
  int64_t m_nFrom = 0, m_nTo = 0;
  bool m_bUtf16 = false, m_bByRule = false;
  std::string m_strRowBefore;
};

// Whether a file holds what is asked for from one offset to another.
using RangeTest = std::function<bool(int64_t from, int64_t to)>;

// Defined in text_switch_move.cpp.
std::optional<int64_t> AppendedSince(int fd, const CKeptBytes& kept, const SKeptMove& move,
                                     const RangeTest& grown = {});
bool MoveKeptRest(CTextFile& file, CKeptBytes& kept, const SKeptMove& move, std::optional<int64_t> appendedFrom);
bool ReadMovedRest(int fd, const BlockSource& rest, const SKeptMove& move, std::optional<int64_t> appendedFrom,
                   const BlockSink& put);
// Where the file is kept again (its size then `size`), what becomes of the
// unended row that the carried bytes end with, where its writer has gone
// on behind it in the file: moved, it would be ended by the next row
// appended instead. Where it stands with its rest in the file kept again,
// the move leaves its bytes out (m_nLeftOut); where a move that a kill cut
// short wrote over it there, it moves ended by a line end (m_bEnded), its
// rest in the file kept again. nullopt (errno set) when the files cannot
// be read.
struct SCarriedRow {
  int64_t m_nLeftOut = 0;
  bool m_bEnded = false;
};
std::optional<SCarriedRow> CarriedRowLeftBehind(int fd, const CKeptBytes& kept, const SKeptMove& move, int64_t size);
std::optional<int64_t> KeepFileAgain(int fd, const std::string& path, const SwitchLog& log);

// Defined in text_switch.cpp.
extern size_t g_nBlockSize;
ESwitchState StateWithoutCopy(const std::string& path);
bool GoOnAtStep(ESwitchStep step);
bool AppendZeros(int fd, int64_t count);
bool OpenSavedText(const std::string& path, SSavedText& saved);
int64_t MeasureSaved(const std::string& path, const SSavedText& saved, CTextMeasure& measure, CDescriptor& appended,
                     int fd, EWhose whose, int64_t& copyFrom);
std::optional<ESwitchState> StateByStartAndLength(int fd, const SSavedText& saved, const CDescriptor& appended,
                                                  int64_t leastSize, int64_t copyFrom);
int64_t SettleRegion(int fd, int64_t oldSize, CTextMeasure& measure, const BlockSink& appended, bool bGrow);
bool SettleHere(CTextFile& file, const SSavedText& saved, CTextMeasure& measure);
bool RowReadsAsUtf8(std::string_view row);
// Finds, in bytes fed block by block, a row that reads as UTF-8 on its own
// by the reading rule: whole, or last and not ended, reading so up to a
// character its end cuts short. A reservation's zeros divide rows as line
// ends do.
class CRowByTheRule {
 public:
  void Feed(std::string_view bytes);
  bool Found() const;

 private:
  std::string m_strRow;
  bool m_bFound = false;
};
// Whether the file holds such a row from the offset on; nullopt (errno
// set) when it cannot be read.
std::optional<bool> RowByTheRuleFrom(int fd, int64_t from);
bool ProduceRegion(const SSavedText& saved, const BlockSource& appended, EKind kind, int64_t regionEnd,
                   const BlockSink& put, SConversionNotes* pNotes = nullptr, bool bRowsFollow = true);
// The same, the appended bytes read from their saved copy.
bool ProduceRegion(const SSwitchText& text, const BlockSink& put, SConversionNotes* pNotes = nullptr,
                   bool bRowsFollow = true);
ERewrite RewriteRegion(CTextFile& file, const SSwitchText& text, SConversionNotes& notes, int64_t checkUntil = 0,
                       bool bRowsFollow = true);
int64_t SettledFrom(int fd, const SSwitchText& text, int64_t copyFrom);
bool KeepOldBytes(const std::string& path, const SSavedText& saved, const CUtf8SequenceCount& sequences);
void LogRewrittenSequences(const std::string& path, const SConversionNotes& notes, const SwitchLog& log);

// Where the switch's state stands in a file another program changed: the
// pending mark's place (-1: none within the reach) and the shift, how far
// the change moved the end of the region (before the region settled, of
// the old content); bKnown where something the switch left ends there.
struct SShift {
  int64_t m_nMarkAt = -1;
  int64_t m_nDelta = 0;
  bool m_bKnown = false;
};

// The zero bytes an undo clears: those from m_nFrom to m_nTo (-1: the
// file's end), which is where the reservation stands, moved by another
// program's change; a file's own zero bytes elsewhere stay. In a UTF-16
// file, where blanks of one byte would garble the text, units are cleared
// whole (they begin at offsets of m_nUnitParity's parity), each unit that
// the reservation's bytes touch: a unit of two zero bytes becomes a blank
// of two bytes in the file's byte order, and a zero byte of a unit that
// holds another byte stays.
struct SReservation {
  int64_t m_nFrom = 0, m_nTo = -1, m_nUnitParity = 0;
  bool m_bUtf16 = false, m_bBigEndian = false;
  // The bytes of a unit: 2 in a UTF-16 file, else 1.
  size_t Unit() const { return m_bUtf16 ? 2 : 1; }
  // Where the unit that holds the byte at the offset begins; where the
  // unit that holds the byte before it ends.
  int64_t UnitStart(int64_t offset) const { return m_bUtf16 ? offset - ((offset - m_nUnitParity) & 1) : offset; }
  int64_t UnitEnd(int64_t offset) const { return m_bUtf16 ? offset + ((offset - m_nUnitParity) & 1) : offset; }
  bool EndsLine(std::string_view unit) const;
  // The lines of blanks (BlankLine's) that a run of zero units of n bytes
  // becomes, each blank and line end a unit.
  std::string Blanks(int64_t n, bool bAfterLineEnd) const;
};

// What a finish that keeps the file as found moves behind the region:
// m_bKeptBefore where a finish that a kill cut short kept it already;
// where in it the rows behind the region begin (nullopt: none are known
// to follow); and, where it was kept before, where in the file the rows
// appended since begin (nullopt: that cannot be told, and the file as it
// stands is kept again).
struct SKeepPlan {
  bool m_bKeptBefore = false;
  std::optional<int64_t> m_behindFrom, m_appendedFrom;
};

// Defined in text_switch_plan.cpp.
bool FinishSwitch(CTextFile& file, EWhose whose);
bool ReadPendingText(int fd, const std::string& path, std::string& bytes, const SwitchLog& log);

// Defined in text_switch_again.cpp.
bool SwitchUndoneFile(CTextFile& file, const SSavedText& saved, int64_t from, bool bMarked, std::wstring_view blanks);
bool UndoAndSwitchAgain(CTextFile& file, const SSavedText& saved, int64_t markAt, const SReservation& reservation,
                        int64_t from);
std::optional<bool> GoOnFromUndoneCopy(CTextFile& file);
std::optional<bool> ReadFromUndoneCopy(int fd, const std::string& path, std::string& bytes);
bool SwitchedAgainText(std::string& bytes, int64_t from);

// Defined in text_switch_recovery.cpp.
int64_t FirstRowEnd(const SSavedText& saved);
std::optional<SShift> StateOfChangedFile(int fd, const SSwitchText& text, bool& bFailed);
int BegunBeforeShift(int fd, const SSwitchText& text, int64_t delta);
std::optional<ESwitchState> RegionState(int fd, const SSwitchText& text, int64_t copyFrom, bool bAsLeft);
std::optional<SReservation> ReservationOf(int fd, const SSwitchText& text, const SShift& shift);
int64_t OthersFrom(int fd, const SSavedText& saved, const SShift& shift, const SReservation& reservation);
bool UndoneText(const SSavedText& saved, int64_t markAt, const SReservation& reservation, std::string& bytes);
bool UndoSwitch(CTextFile& file, const SSavedText& saved, int64_t markAt, const SReservation& reservation,
                SBlanksLeft& blanksLeft);
std::optional<int64_t> RowWithRemnantEnd(int fd, const SSavedText& saved);
std::optional<int64_t> MendFirstRow(CTextFile& file, const SSavedText& saved);
bool MendedInMemory(int fd, const std::string& path, const SSavedText& saved, CDescriptor& mended);
bool UndoChangedFile(CTextFile& file, const SSwitchText& text, SShift shift);
std::optional<int64_t> RowsBehindFrom(int fd, const SSwitchText& text);
RangeTest GrownForRegion(int fd, const SSwitchText& text, bool bRowsFollow);
SKeptMove FinishMove(int64_t from, const SSwitchText& text, bool bRowsFollow);
bool KeepAndFinish(CTextFile& file, const SSwitchText& text, const SKeepPlan& keep);
void RemoveCopiesWhereTheSwitchIsGone(int fd, const std::string& path, const SSwitchText& text, ESwitchState state,
                                      const SwitchLog& log);

}  // namespace text_switch_internal
