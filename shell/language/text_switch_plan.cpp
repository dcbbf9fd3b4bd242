// The plan of a switch's finish (text_switch_plan.h), and the three ways in:
// a finish of this run's switch or of one another run left, the read of
// what that finish would give, and the tell of the state alone.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/files/error_text.h"
#include "platform/files/file_calls.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/language/text_file.h"
#include "shell/language/text_measure.h"
#include "shell/language/text_switch_plan.h"
#include "shell/language/utf8_sequence_count.h"

using platform::FileCalls;

namespace text_switch_internal {

void CSwitchPlan::Decide(ESwitchState state, bool bRowByTheRule) {
  m_eState = state;
  m_eAction = ActionFor(state, bRowByTheRule);
}

CSwitchPlan::CSwitchPlan(std::string path, EWhose whose)
    : m_strPath(std::move(path)),
      m_eWhose(whose),
      m_bMendKept(whose == EWhose::kAnotherRun && Exists(MendKeptPath(m_strPath))) {}

bool CSwitchPlan::Open(int fd) {
  if (!OpenSavedText(m_strPath, m_saved)) return false;
  m_measure.emplace(m_saved.m_bUtf16, m_saved.m_bBigEndian);
  m_nLeastSize = MeasureSaved(m_strPath, m_saved, *m_measure, m_appended, fd, m_eWhose, m_nCopyFrom);
  return m_nLeastSize >= 0;
}

void CSwitchPlan::PlanKeep(int fd) {
  Decide(ESwitchState::kChangedBegun);
  m_keep = {false, RowsBehindFrom(fd, Text()), {}};
}

bool CSwitchPlan::PlanByRegion(int fd) {
  const std::optional<ESwitchState> state = RegionState(fd, Text(), m_nCopyFrom, m_bAsLeft);
  if (!state) return false;
  m_bAsk = false;
  if (*state == ESwitchState::kChangedBegun) {
    PlanKeep(fd);
    return true;
  }
  if (*state == ESwitchState::kChangedUnbegun && !m_shift) {
    bool bFailed = false;
    m_shift = StateOfChangedFile(fd, Text(), bFailed);
    if (bFailed || !m_shift) return false;
  }
  Decide(*state);
  return true;
}

bool CSwitchPlan::Read(int fd) {
  if (!Open(fd)) return false;
  if (m_eWhose == EWhose::kThisRun) {
    Decide(ESwitchState::kCopied);
    return true;
  }
  const bool bSettled = m_appended.Get() >= 0;
  const bool bMarkable = m_saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size());
  // A settled region's end: the measure knows the whole text.
  if (bSettled) m_nRegionEnd = MeasuredEnd();
  // A file whose first row a mend gave back (one that a kill cut short
  // ended first) is undone: the mend is the undo's first step.
  if (m_bMendKept) {
    bool bFailed = false;
    m_shift = StateOfChangedFile(fd, Text(), bFailed);
    if (bFailed) return false;
    if (!m_shift) m_shift = SShift{};
    Decide(ESwitchState::kMended);
    return true;
  }
  // A finish on a changed file that a kill cut short goes on from the file
  // it kept, and from the rows appended to the file since.
  if (bSettled && bMarkable && Exists(KeptCopyPath(m_strPath))) {
    CKeptBytes kept;
    if (!kept.Open(KeptCopyPath(m_strPath), false)) return false;
    Decide(ESwitchState::kKeptKilled);
    m_keep.m_bKeptBefore = true;
    m_keep.m_behindFrom = RowsBehindFrom(kept.Kept(), Text());
    const bool bRowsFollow = m_keep.m_behindFrom.has_value();
    m_keep.m_appendedFrom =
        AppendedSince(fd, kept, FinishMove(m_keep.m_behindFrom.value_or(kept.KeptSize()), Text(), bRowsFollow),
                      GrownForRegion(fd, Text(), bRowsFollow));
    return true;
  }
  const std::optional<ESwitchState> found =
      StateByStartAndLength(fd, m_saved, m_appended, m_nLeastSize, m_nCopyFrom);
  if (!found) return false;
  m_bAsLeft = *found == ESwitchState::kCopied || *found == ESwitchState::kSettled;
  if (!m_bAsLeft) {
    bool bFailed = false;
    m_shift = StateOfChangedFile(fd, Text(), bFailed);
    if (bFailed) return false;
  }
  if (!m_shift && (*found == ESwitchState::kEnded || *found == ESwitchState::kReplaced)) {
    // Another program made the file what it is: its owner wanted it so.
    Decide(*found);
    return true;
  }
  if (!bSettled) {
    std::string start;
    if (!m_shift && !ReadBlock(fd, 0, kSwitchSignature.size(), start)) return false;
    Decide(m_shift                            ? ESwitchState::kChangedUnbegun
           : start != kSwitchSignature         ? ESwitchState::kCopied
           : SizeOf(fd) > m_saved.m_nOldSize ? ESwitchState::kReserving
                                               : ESwitchState::kMarked);
    return true;
  }
  if (m_shift && m_shift->m_nMarkAt != 0) {
    // The first rows changed: the mark moved or went.
    const int begun = BegunBeforeShift(fd, Text(), m_shift->m_nDelta);
    if (begun < 0) return false;
    if (begun == 1)
      PlanKeep(fd);
    else
      Decide(ESwitchState::kChangedUnbegun);
    return true;
  }
  if (!m_bAsLeft) return PlanByRegion(fd);
  m_bAsk = bMarkable;
  m_nSettledFrom = m_bAsk ? SettledFrom(fd, Text(), m_nCopyFrom) : 0;
  if (m_nSettledFrom < 0) return false;
  // Up to there the region holds the new content.
  Decide(m_nSettledFrom > static_cast<int64_t>(kSwitchSignature.size()) ? ESwitchState::kRewriting
                                                                          : ESwitchState::kSettled);
  return true;
}

bool CSwitchPlan::NoRoom(CTextFile& file) {
  const int error = errno;
  const int fd = file.GetDescriptor();
  std::string start;
  const bool bMarked = ReadBlock(fd, 0, kSwitchSignature.size(), start) && start == kSwitchSignature;
  Decide(ESwitchState::kNoRoom,
         bMarked && !m_saved.m_bUtf16 && RowByTheRuleFrom(fd, m_saved.m_nOldSize).value_or(true));
  errno = error;
  return CarryOut(file);
}

bool CSwitchPlan::CarryOut(CTextFile& file) {
  using EAction = ESwitchAction;
  const int fd = file.GetDescriptor();
  const SwitchLog& log = file.GetSwitchLog();
  switch (m_eAction) {
    case EAction::kTakeAsIs:
      RemoveCopiesWhereTheSwitchIsGone(fd, m_strPath, Text(), m_eState, log);
      return true;
    case EAction::kStayPending: {
      const int error = errno;
      log(L"'" + platform::PathFromSystem(m_strPath) + L"': the switch to UTF-8 found no room for its growth (" +
          platform::ErrorText(error) +
          L") and stays pending, as rows that other programs appended behind its mark read as UTF-8 only in the "
          L"switched file; the next run with room finishes it");
      errno = error;
      return false;
    }
    case EAction::kUndo: {
      if (m_eState != ESwitchState::kNoRoom) return UndoChangedFile(file, Text(), *m_shift);
      // The reservation from the old length on, where the growth put it.
      const int error = errno;
      SBlanksLeft blanksLeft;
      const SReservation reservation{m_saved.m_nOldSize, -1, 0, m_saved.m_bUtf16, m_saved.m_bBigEndian};
      if (UndoSwitch(file, m_saved, 0, reservation, blanksLeft)) {
        errno = error;
        RemoveCopiesAndTell(m_strPath, ESwitchState::kNoRoom, m_eWhose, log, blanksLeft.Text());
      }
      errno = error;
      return false;
    }
    case EAction::kKeep:
      return KeepAndFinish(file, Text(), m_keep);
    case EAction::kSettle:
      if (!SettleHere(file, m_saved, *m_measure)) return NoRoom(file);
      m_appended.Reset(
          FileCalls().Open(AppendedCopyPath(m_strPath).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
      if (m_appended.Get() < 0) return false;
      m_nRegionEnd = MeasuredEnd();
      Decide(ESwitchState::kSettled);
      return CarryOut(file);
    case EAction::kRewrite:
      break;
  }
  SConversionNotes notes;
  switch (RewriteRegion(file, Text(), notes, m_bAsk ? m_nSettledFrom : 0)) {
    case ERewrite::kFailed:
      return false;
    case ERewrite::kDiffers:
      return PlanByRegion(fd) && CarryOut(file);
    case ERewrite::kDone:
      break;
  }
  LogRewrittenSequences(m_strPath, notes, log);
  RemoveCopiesAndTell(m_strPath, m_eState, m_eWhose, log);
  return true;
}

bool CSwitchPlan::ReadUndone(int fd, std::string& bytes) const {
  SShift moved = *m_shift;
  const int64_t rowEnd = moved.m_nMarkAt < 0 ? RowWithRemnantEnd(fd, m_saved).value_or(-1) : -1;
  std::string row;
  if (!ForEachBlock(fd, 0, AppendTo(bytes)) ||
      (rowEnd >= 0 && !ReadBlock(m_saved.m_copy.Get(), 0, static_cast<size_t>(FirstRowEnd(m_saved)), row)))
    return false;
  if (rowEnd >= 0) {
    // As the undo gives the first row back (MendFirstRow).
    bytes.replace(0, static_cast<size_t>(rowEnd), row);
    moved.m_nDelta += static_cast<int64_t>(row.size()) - rowEnd;
  }
  const std::optional<SReservation> reservation = ReservationOf(fd, Text(), moved);
  return reservation && UndoneText(m_saved, moved.m_nMarkAt, *reservation, bytes) &&
         (m_saved.m_bUtf16 || SwitchedAgainText(bytes, OthersFrom(fd, m_saved, moved, *reservation)));
}

bool CSwitchPlan::ReadCarriedOut(int fd, std::string& bytes, const SwitchLog& log) {
  using EAction = ESwitchAction;
  bytes.clear();
  std::string scanned;  // what others appended to a region not yet settled
  BlockSource appended = [&scanned](const BlockSink& use) { return use(scanned); };
  if (m_appended.Get() >= 0) appended = BlocksOfFile(m_appended.Get());
  const auto region = [&] {
    return ProduceRegion(m_saved, appended, Kind(), m_nRegionEnd, AppendTo(bytes), nullptr,
                         m_eAction != EAction::kKeep || m_keep.m_behindFrom);
  };
  // A reader never grows the file, so it never finds no room for it.
  if (m_eAction == EAction::kTakeAsIs) {
    RemoveCopiesWhereTheSwitchIsGone(fd, m_strPath, Text(), m_eState, log);
    return ForEachBlock(fd, 0, AppendTo(bytes));
  }
  if (m_eAction == EAction::kUndo) return ReadUndone(fd, bytes);
  if (m_eAction == EAction::kKeep) {
    const SKeptMove move = FinishMove(0, Text(), m_keep.m_behindFrom.has_value());
    if (!m_keep.m_bKeptBefore) {
      const BlockSource rest = [&](const BlockSink& use) {
        return !m_keep.m_behindFrom || ForEachBlock(fd, *m_keep.m_behindFrom, use);
      };
      return region() && ReadMovedRest(fd, rest, move, std::nullopt, AppendTo(bytes));
    }
    CKeptBytes kept;
    if (!kept.Open(KeptCopyPath(m_strPath), false)) return false;
    const SKeptMove keptMove =
        FinishMove(m_keep.m_behindFrom.value_or(kept.KeptSize()), Text(), m_keep.m_behindFrom.has_value());
    // Where the file would be kept again, the move leaves a carried row
    // not ended out, or ends it, as MoveKeptRest does.
    const std::optional<SCarriedRow> carried =
        m_keep.m_appendedFrom ? SCarriedRow{} : CarriedRowLeftBehind(fd, kept, keptMove, SizeOf(fd));
    if (!carried) return false;
    const BlockSource rest = [&](const BlockSink& use) {
      int64_t left = kept.Size() - keptMove.m_nFrom - carried->m_nLeftOut;
      return kept.ForEach(keptMove.m_nFrom,
                          [&](std::string_view block) {
                            block = block.substr(0, static_cast<size_t>(std::clamp<int64_t>(
                                                        left, 0, static_cast<int64_t>(block.size()))));
                            left -= static_cast<int64_t>(block.size());
                            return block.empty() || use(block);
                          }) &&
             (!carried->m_bEnded || use("\n"));
    };
    return region() && ReadMovedRest(fd, rest, move, m_keep.m_appendedFrom, AppendTo(bytes));
  }
  if (m_eAction == EAction::kSettle) {
    if (SettleRegion(fd, m_saved.m_nOldSize, *m_measure, AppendTo(scanned), false) < 0) return false;
    m_nRegionEnd = MeasuredEnd();
  } else if (m_bAsk) {
    return PlanByRegion(fd) && ReadCarriedOut(fd, bytes, log);
  }
  return region() && ForEachBlock(fd, m_nRegionEnd, AppendTo(bytes));
}

// Takes a switch on from wherever it stands, its copy made.
bool FinishSwitch(CTextFile& file, EWhose whose) {
  if (whose == EWhose::kThisRun) {
    CSwitchPlan own(file.GetNativePath(), whose);
    return own.Read(file.GetDescriptor()) && own.CarryOut(file);
  }
  // An undo and switch again that a kill cut short goes on first: the mend
  // that went before it had ended.
  if (const std::optional<bool> done = GoOnFromUndoneCopy(file)) {
    if (*done) file.NoteFinishedSwitch();
    return *done;
  }
  CSwitchPlan plan(file.GetNativePath(), whose);
  // The mend of a first row that a kill cut short goes on first.
  if (plan.HasMendKept()) {
    SSavedText saved;
    if (!OpenSavedText(file.GetNativePath(), saved) || !MendFirstRow(file, saved)) return false;
  }
  if (!plan.Read(file.GetDescriptor()) || !plan.CarryOut(file)) return false;
  if (plan.Action() != ESwitchAction::kTakeAsIs) file.NoteFinishedSwitch();
  return true;
}

std::optional<ESwitchState> TellSwitchState(int fd, const std::string& nativePath) {
  // An undo and switch again cut short is told as the change it undoes.
  if (Exists(UndoneCopyPath(nativePath)) && Exists(SwitchCopyPath(nativePath))) return ESwitchState::kChangedUnbegun;
  if (!Exists(SwitchCopyPath(nativePath))) return StateWithoutCopy(nativePath);
  CSwitchPlan plan(nativePath, EWhose::kAnotherRun);
  if (!plan.Read(fd)) return std::nullopt;
  return plan.State();
}

// The content that finishing the switch would give the file at fd, or
// that undoing it would give a file another program changed before the
// rewrite began; nothing is written, and a line tells that the copies
// stay for a writer.
bool ReadPendingText(int fd, const std::string& path, std::string& bytes, const SwitchLog& log) {
  // Read as an undo and switch again that a kill cut short goes on.
  if (const std::optional<bool> read = ReadFromUndoneCopy(fd, path, bytes)) return *read;
  // Read as the mend of a first row that a kill cut short leaves the file.
  CSwitchPlan plan(path, EWhose::kAnotherRun);
  CDescriptor mended;
  if (plan.HasMendKept()) {
    SSavedText saved;
    if (!OpenSavedText(path, saved) || !MendedInMemory(fd, path, saved, mended)) return false;
    fd = mended.Get();
  }
  if (!plan.Read(fd) || !plan.ReadCarriedOut(fd, bytes, log)) return false;
  if (plan.Action() != ESwitchAction::kTakeAsIs && log)
    log(L"'" + platform::PathFromSystem(path) +
        L"': a switch to UTF-8 that another run left pending is read from its copies, which stay for a program that "
        L"may write the file");
  return true;
}

}  // namespace text_switch_internal
