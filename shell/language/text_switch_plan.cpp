// What finishing a switch to UTF-8 that another run left does, planned
// once, carried out by a program that may write the file and read by one
// that may not.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/files/file_calls.h"
#include "platform/text/utf8.h"
#include "shell/language/text_file.h"
#include "shell/language/text_measure.h"
#include "shell/language/text_switch_parts.h"
#include "shell/language/text_switch_states.h"
#include "shell/language/utf8_sequence_count.h"

using platform::FileCalls;

namespace text_switch_internal {
namespace {

// What finishing a switch that another run left does to the file, made
// once from the file, the saved files and a kept file, so that the
// finisher carries out what a reader who may not write the file reads.
struct SFinishPlan {
  // The state found, and what the table makes of it (kRewrite with m_bAsk:
  // the region asked first whether it is still the switch's).
  ESwitchState m_eState = ESwitchState::kEnded;
  ESwitchAction m_eAction = ESwitchAction::kTakeAsIs;
  bool m_bOwn = false;  // a switch of this run, never asked about
  SSavedText m_saved;
  std::optional<CTextMeasure> m_measure;
  CDescriptor m_appended;  // the saved appended bytes; none before the region settled
  EBeside m_eFound = EBeside::kPending;
  int64_t m_nLeastSize = 0, m_nCopyFrom = 0;
  int64_t m_nRegionEnd = -1;  // -1: not settled
  bool m_bAsk = false;
  int64_t m_nSettledFrom = 0;  // with m_bAsk: where what the rewrite has not reached begins (SettledFrom)
  std::optional<SShift> m_shift;
  SKeepPlan m_keep;

  EKind Kind() const { return m_measure->Kind(); }
  // The region's end once the measure knows the whole text.
  int64_t MeasuredEnd() const { return std::max(m_saved.m_nOldSize, m_measure->Needed()); }
  void Decide(ESwitchState state) {
    m_eState = state;
    m_eAction = ActionFor(state);
  }
};

// The saved text and its measure (with ECheck::kFileAsLeft, compared with
// the file at fd); false (errno set) when they cannot be read.
bool OpenPlan(int fd, const std::string& path, ECheck check, SFinishPlan& plan) {
  if (!OpenSavedText(path, plan.m_saved)) return false;
  plan.m_measure.emplace(plan.m_saved.m_bUtf16, plan.m_saved.m_bBigEndian);
  plan.m_nLeastSize = MeasureSaved(path, plan.m_saved, *plan.m_measure, plan.m_appended, fd, check, plan.m_nCopyFrom);
  return plan.m_nLeastSize >= 0;
}

// A finish that keeps the file at fd as found first.
void PlanKeep(int fd, SFinishPlan& plan) {
  plan.Decide(ESwitchState::kChangedBegun);
  plan.m_keep = {false, RowsBehindFrom(fd, plan.m_saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd), {}};
}

// Asks the settled region of a marked file whether it is still the
// switch's own: rewritten where it is, else undone or finished with the
// file as found kept. false (errno set) when the files cannot be read.
bool PlanByRegion(int fd, SFinishPlan& plan) {
  bool bFailed = false;
  const std::optional<EChanged> changed = ChangedRegion(fd, plan.m_saved, plan.m_appended.Get(), plan.Kind(),
                                                        plan.m_nRegionEnd, plan.m_nCopyFrom, plan.m_eFound, bFailed);
  if (bFailed) return false;
  plan.m_bAsk = false;
  if (!changed) {
    // Its blocks reached the disk out of order.
    plan.Decide(ESwitchState::kRewriting);
  } else if (*changed == EChanged::kKeep) {
    PlanKeep(fd, plan);
  } else {
    if (!plan.m_shift)
      plan.m_shift =
          StateOfChangedFile(fd, plan.m_saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd, bFailed);
    if (bFailed || !plan.m_shift) return false;
    plan.Decide(ESwitchState::kChangedUnbegun);
  }
  return true;
}

// The plan for a switch that another run left beside the file at fd:
// where the file is no longer the one the switch left, the switch is
// dropped, or undone or finished where the file still holds its state,
// wherever another program's change of its first rows moved it. false
// (errno set) when the files cannot be read.
bool MakePlan(int fd, const std::string& path, SFinishPlan& plan) {
  if (!OpenPlan(fd, path, ECheck::kFileAsLeft, plan)) return false;
  const SSavedText& saved = plan.m_saved;
  const bool bSettled = plan.m_appended.Get() >= 0;
  const bool bMarkable = saved.m_nOldSize >= static_cast<int64_t>(kSwitchSignature.size());
  if (bSettled) plan.m_nRegionEnd = plan.m_nLeastSize;
  // A file whose first row a mend gave back (one that a kill cut short
  // ended first) is undone: the mend is the undo's first step.
  if (Exists(MendKeptPath(path))) {
    bool bFailed = false;
    plan.m_shift = StateOfChangedFile(fd, saved, plan.m_appended.Get(), plan.Kind(), plan.m_nLeastSize, bFailed);
    if (bFailed) return false;
    if (!plan.m_shift) plan.m_shift = SShift{};
    plan.Decide(ESwitchState::kMended);
    return true;
  }
  // A finish on a changed file that a kill cut short goes on from the file
  // it kept, and from the rows appended to the file since.
  if (bSettled && bMarkable && Exists(KeptCopyPath(path))) {
    CKeptBytes kept;
    if (!kept.Open(KeptCopyPath(path), false)) return false;
    plan.Decide(ESwitchState::kKeptKilled);
    plan.m_keep.m_bKeptBefore = true;
    plan.m_keep.m_behindFrom =
        RowsBehindFrom(kept.Kept(), saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd);
    plan.m_keep.m_appendedFrom =
        AppendedSince(fd, kept,
                      FinishMove(plan.m_keep.m_behindFrom.value_or(kept.KeptSize()), saved, plan.m_appended.Get(),
                                 plan.Kind(), plan.m_nRegionEnd, plan.m_keep.m_behindFrom.has_value()),
                      GrownForRegion(fd, saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd,
                                     plan.m_keep.m_behindFrom.has_value()));
    return true;
  }
  const std::optional<EBeside> found = FoundBeside(fd, saved, plan.m_appended, plan.m_nLeastSize, plan.m_nCopyFrom);
  if (!found) return false;
  plan.m_eFound = *found;
  if (*found != EBeside::kPending) {
    bool bFailed = false;
    plan.m_shift = StateOfChangedFile(fd, saved, plan.m_appended.Get(), plan.Kind(), plan.m_nLeastSize, bFailed);
    if (bFailed) return false;
  }
  if (!plan.m_shift && (*found == EBeside::kEnded || *found == EBeside::kStale)) {
    // Another program made the file what it is: its owner wanted it so.
    plan.Decide(*found == EBeside::kEnded ? ESwitchState::kEnded : ESwitchState::kReplaced);
    return true;
  }
  if (!bSettled) {
    std::string start;
    if (!plan.m_shift && !ReadBlock(fd, 0, kSwitchSignature.size(), start)) return false;
    plan.Decide(plan.m_shift                   ? ESwitchState::kChangedUnbegun
                : start != kSwitchSignature    ? ESwitchState::kCopied
                : SizeOf(fd) > saved.m_nOldSize ? ESwitchState::kReserving
                                                : ESwitchState::kMarked);
    return true;
  }
  // The measure knows the whole text, and so its encoding.
  plan.m_nRegionEnd = plan.MeasuredEnd();
  if (plan.m_shift && plan.m_shift->m_nMarkAt != 0) {
    // The first rows changed: the mark moved or went.
    const int begun =
        BegunBeforeShift(fd, saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd, plan.m_shift->m_nDelta);
    if (begun < 0) return false;
    if (begun == 1)
      PlanKeep(fd, plan);
    else
      plan.Decide(ESwitchState::kChangedUnbegun);
    return true;
  }
  if (*found != EBeside::kPending) return PlanByRegion(fd, plan);
  plan.m_bAsk = bMarkable;
  plan.m_nSettledFrom =
      plan.m_bAsk ? SettledFrom(fd, saved, plan.m_appended.Get(), plan.m_nCopyFrom, plan.m_nRegionEnd) : 0;
  if (plan.m_nSettledFrom < 0) return false;
  // Up to there the region holds the new content.
  plan.Decide(plan.m_nSettledFrom > static_cast<int64_t>(kSwitchSignature.size()) ? ESwitchState::kRewriting
                                                                                   : ESwitchState::kSettled);
  return true;
}

// What a switch left beside a file that holds none of its state goes.
void DropLeftoversOf(int fd, const std::string& path, const SFinishPlan& plan, const SwitchLog& log) {
  DropLeftoversOfAnotherFile(fd, path, plan.m_saved, plan.m_appended.Get(), plan.Kind(),
                             std::max<int64_t>(0, plan.m_nRegionEnd), plan.m_eFound, log);
}

// Carries the plan out on the file, under its lock.
bool CarryOut(CTextFile& file, SFinishPlan& plan) {
  using EAction = ESwitchAction;
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  const SSavedText& saved = plan.m_saved;
  switch (plan.m_eAction) {
    case EAction::kTakeAsIs:
      DropLeftoversOf(fd, path, plan, file.GetSwitchLog());
      return true;
    // Decide never asks for rows by the rule, so the plan holds neither
    // the switch again nor the stay pending: the undo asks for them itself,
    // and the growth's failure (NoRoomForGrowth).
    case EAction::kUndo:
    case EAction::kUndoAndSwitchAgain:
    case EAction::kStayPending:
      return UndoChangedFile(file, saved, *plan.m_shift, plan.m_nRegionEnd);
    case EAction::kKeep:
      return KeepAndFinish(file, saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd, plan.m_keep);
    case EAction::kSettle:
      if (!SettleHere(file, saved, *plan.m_measure)) return NoRoomForGrowth(file, saved);
      plan.m_appended.Reset(FileCalls().Open(AppendedCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
      if (plan.m_appended.Get() < 0) return false;
      plan.m_nRegionEnd = plan.MeasuredEnd();
      plan.Decide(ESwitchState::kSettled);
      return CarryOut(file, plan);
    case EAction::kRewrite:
      break;
  }
  SConversionNotes notes;
  switch (RewriteRegion(file, saved, BlocksOfFile(plan.m_appended.Get()), plan.Kind(), plan.m_nRegionEnd, notes,
                        plan.m_bAsk ? plan.m_nSettledFrom : 0)) {
    case ERewrite::kFailed:
      return false;
    case ERewrite::kDiffers:
      return PlanByRegion(fd, plan) && CarryOut(file, plan);
    case ERewrite::kDone:
      break;
  }
  LogRewrittenSequences(path, notes, file.GetSwitchLog());
  DropLeftovers(path, plan.m_bOwn ? EBeside::kJustFinished : EBeside::kPending, file.GetSwitchLog());
  return true;
}

// What undoing the switch gives the file at fd another program changed,
// as UndoChangedFile leaves it.
bool ReadUndone(int fd, const SFinishPlan& plan, std::string& bytes) {
  const SSavedText& saved = plan.m_saved;
  SShift moved = *plan.m_shift;
  const int64_t rowEnd = moved.m_nMarkAt < 0 ? RowWithRemnantEnd(fd, saved).value_or(-1) : -1;
  std::string row;
  if (!ForEachBlock(fd, 0, AppendTo(bytes)) ||
      (rowEnd >= 0 && !ReadBlock(saved.m_copy.Get(), 0, static_cast<size_t>(FirstRowEnd(saved)), row)))
    return false;
  if (rowEnd >= 0) {
    // As the undo gives the first row back (MendFirstRow).
    bytes.replace(0, static_cast<size_t>(rowEnd), row);
    moved.m_nDelta += static_cast<int64_t>(row.size()) - rowEnd;
  }
  const std::optional<SReservation> reservation = ReservationOf(fd, saved, moved, plan.m_nRegionEnd);
  return reservation && UndoneText(saved, moved.m_nMarkAt, *reservation, bytes) &&
         (saved.m_bUtf16 || SwitchedAgainText(bytes, OthersFrom(fd, saved, moved, *reservation)));
}

// What carrying the plan out gives the file at fd; nothing is written. A
// file that is no longer the switch's is read as it is, and what stands
// beside it goes where it can; other copies stay for a writer.
bool ReadPlanned(int fd, const std::string& path, SFinishPlan& plan, std::string& bytes, const SwitchLog& log) {
  using EAction = ESwitchAction;
  const SSavedText& saved = plan.m_saved;
  bytes.clear();
  std::string scanned;  // what others appended to a region not yet settled
  BlockSource appended = [&scanned](const BlockSink& use) { return use(scanned); };
  if (plan.m_appended.Get() >= 0) appended = BlocksOfFile(plan.m_appended.Get());
  const auto region = [&] {
    return ProduceRegion(saved, appended, plan.Kind(), plan.m_nRegionEnd, AppendTo(bytes), nullptr,
                         plan.m_eAction != EAction::kKeep || plan.m_keep.m_behindFrom);
  };
  switch (plan.m_eAction) {
    case EAction::kTakeAsIs:
      DropLeftoversOf(fd, path, plan, log);
      return ForEachBlock(fd, 0, AppendTo(bytes));
    case EAction::kUndo:  // as in CarryOut
    case EAction::kUndoAndSwitchAgain:
    case EAction::kStayPending:
      return ReadUndone(fd, plan, bytes);
    case EAction::kKeep: {
      const SKeptMove move = FinishMove(0, saved, plan.m_appended.Get(), plan.Kind(), plan.m_nRegionEnd,
                                        plan.m_keep.m_behindFrom.has_value());
      if (!plan.m_keep.m_bKeptBefore) {
        const BlockSource rest = [&](const BlockSink& use) {
          return !plan.m_keep.m_behindFrom || ForEachBlock(fd, *plan.m_keep.m_behindFrom, use);
        };
        return region() && ReadMovedRest(fd, rest, move, std::nullopt, AppendTo(bytes));
      }
      CKeptBytes kept;
      if (!kept.Open(KeptCopyPath(path), false)) return false;
      const SKeptMove keptMove =
          FinishMove(plan.m_keep.m_behindFrom.value_or(kept.KeptSize()), saved, plan.m_appended.Get(), plan.Kind(),
                     plan.m_nRegionEnd, plan.m_keep.m_behindFrom.has_value());
      // Where the file would be kept again, the move leaves a carried row
      // not ended out, or ends it, as MoveKeptRest does.
      const std::optional<SCarriedRow> carried =
          plan.m_keep.m_appendedFrom ? SCarriedRow{} : CarriedRowLeftBehind(fd, kept, keptMove, SizeOf(fd));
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
      return region() && ReadMovedRest(fd, rest, move, plan.m_keep.m_appendedFrom, AppendTo(bytes));
    }
    case EAction::kSettle:
      if (SettleRegion(fd, saved.m_nOldSize, *plan.m_measure, AppendTo(scanned), false) < 0) return false;
      plan.m_nRegionEnd = plan.MeasuredEnd();
      break;
    case EAction::kRewrite:
      if (plan.m_bAsk) return PlanByRegion(fd, plan) && ReadPlanned(fd, path, plan, bytes, log);
      break;
  }
  return region() && ForEachBlock(fd, plan.m_nRegionEnd, AppendTo(bytes));
}

}  // namespace

// Takes a switch on from wherever it stands, its copy made (check:
// whether another run left it).
bool FinishSwitch(CTextFile& file, ECheck check) {
  const std::string& path = file.GetNativePath();
  SFinishPlan plan;
  if (check == ECheck::kNone) {
    if (!OpenPlan(file.GetDescriptor(), path, check, plan)) return false;
    plan.m_bOwn = true;
    plan.Decide(ESwitchState::kCopied);
    return CarryOut(file, plan);
  }
  // An undo and switch again that a kill cut short goes on first: the mend
  // that went before it had ended.
  if (const std::optional<bool> done = GoOnFromUndoneCopy(file)) {
    if (*done) file.NoteFinishedSwitch();
    return *done;
  }
  // The mend of a first row that a kill cut short goes on first.
  if (Exists(MendKeptPath(path))) {
    SSavedText saved;
    if (!OpenSavedText(path, saved) || !MendFirstRow(file, saved)) return false;
  }
  if (!MakePlan(file.GetDescriptor(), path, plan) || !CarryOut(file, plan)) return false;
  if (plan.m_eAction != ESwitchAction::kTakeAsIs) file.NoteFinishedSwitch();
  return true;
}

std::optional<ESwitchState> TellSwitchState(int fd, const std::string& nativePath) {
  // An undo and switch again cut short is told as the change it undoes.
  if (Exists(UndoneCopyPath(nativePath)) && Exists(SwitchCopyPath(nativePath))) return ESwitchState::kChangedUnbegun;
  if (!Exists(SwitchCopyPath(nativePath))) return StateWithoutCopy(nativePath);
  SFinishPlan plan;
  if (!MakePlan(fd, nativePath, plan)) return std::nullopt;
  return plan.m_eState;
}

// The content that finishing the switch would give the file at fd, or
// that undoing it would give a file another program changed before the
// rewrite began; nothing is written, and a line tells that the copies
// stay for a writer.
bool ReadPendingText(int fd, const std::string& path, std::string& bytes, const SwitchLog& log) {
  // Read as an undo and switch again that a kill cut short goes on.
  if (const std::optional<bool> read = ReadFromUndoneCopy(fd, path, bytes)) return *read;
  // Read as the mend of a first row that a kill cut short leaves the file.
  CDescriptor mended;
  if (Exists(MendKeptPath(path))) {
    SSavedText saved;
    if (!OpenSavedText(path, saved) || !MendedInMemory(fd, path, saved, mended)) return false;
    fd = mended.Get();
  }
  SFinishPlan plan;
  if (!MakePlan(fd, path, plan) || !ReadPlanned(fd, path, plan, bytes, log)) return false;
  if (plan.m_eAction != ESwitchAction::kTakeAsIs && log)
    log(L"'" + platform::FromUtf8(path) +
        L"': a switch to UTF-8 that another run left pending is read from its copies, which stay for a program that "
        L"may write the file");
  return true;
}

}  // namespace text_switch_internal
