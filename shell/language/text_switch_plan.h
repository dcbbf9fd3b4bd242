#pragma once

// The one place where the finish of a switch to UTF-8 is decided: what
// stands beside the file and in it is read once, one state of
// docs/text_switch_states.md is named, and ActionFor gives what is done.
// A program that may write the file carries the plan out; one that may not
// reads what carrying it out would give.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "shell/language/text_measure.h"
#include "shell/language/text_switch_parts.h"
#include "shell/language/text_switch_states.h"

class CTextFile;

namespace text_switch_internal {

class CSwitchPlan {
 public:
  // The switch beside the file at the path: this run's own, its copy just
  // made, or one another run left, where a mend of its first row that a
  // kill cut short is looked for once (the file it kept beside the file).
  CSwitchPlan(std::string path, EWhose whose);
  bool HasMendKept() const { return m_bMendKept; }

  // Reads the switch: this run's own is copied. Of another run's, before a
  // byte of the file at fd is written, whether it is still the one the
  // switch left, and where not, whether it still holds the switch's state,
  // wherever another program's change of its first rows moved it. false
  // (errno set) when the files cannot be read.
  bool Read(int fd);

  ESwitchState State() const { return m_eState; }
  ESwitchAction Action() const { return m_eAction; }

  // Carries the plan out on the file, under its lock; false (errno set)
  // where the file is left pending or as it was.
  bool CarryOut(CTextFile& file);
  // What carrying the plan out gives the file at fd; nothing is written. A
  // file that is no longer the switch's is read as it is, and what stands
  // beside it goes where it can; other copies stay for a writer.
  bool ReadCarriedOut(int fd, std::string& bytes, const SwitchLog& log);

 private:
  // The saved text and its measure; the file at fd compared with the copy
  // where another run left the switch.
  bool Open(int fd);
  void Decide(ESwitchState state, bool bRowByTheRule = false);
  // The region's end once the measure knows the whole text.
  int64_t MeasuredEnd() const { return std::max(m_saved.m_nOldSize, m_measure->Needed()); }
  EKind Kind() const { return m_measure->Kind(); }
  // What every step of the finish reads of the switch's text.
  SSwitchText Text() const { return {m_saved, m_appended.Get(), Kind(), m_nRegionEnd}; }
  // A finish that keeps the file at fd as found first.
  void PlanKeep(int fd);
  // Asks the settled region of a marked file whether it is still the
  // switch's own.
  bool PlanByRegion(int fd);
  // The growth found no room (errno its failure): stays pending where the
  // mark stands and a row by the reading rule behind the old content, else
  // undone. false, errno the growth's.
  bool NoRoom(CTextFile& file);
  bool ReadUndone(int fd, std::string& bytes) const;

  std::string m_strPath;
  EWhose m_eWhose;
  bool m_bMendKept;
  ESwitchState m_eState = ESwitchState::kEnded;
  ESwitchAction m_eAction = ESwitchAction::kTakeAsIs;
  // The switch's text (Text()): the saved old bytes, their measure (the
  // text's kind), the saved appended bytes (none before the region
  // settled) and the region's end (-1: not settled).
  SSavedText m_saved;
  std::optional<CTextMeasure> m_measure;
  CDescriptor m_appended;
  int64_t m_nRegionEnd = -1;
  // What the read found: the file's least length as the switch left it;
  // where it holds the copy's bytes from on; whether its start and length
  // are as the switch left it.
  int64_t m_nLeastSize = 0, m_nCopyFrom = 0;
  bool m_bAsLeft = true;
  // With m_bAsk the region is asked, before it is rewritten, whether it is
  // still the switch's; m_nSettledFrom: where what the rewrite has not
  // reached begins (SettledFrom).
  bool m_bAsk = false;
  int64_t m_nSettledFrom = 0;
  std::optional<SShift> m_shift;
  SKeepPlan m_keep;
};

}  // namespace text_switch_internal
