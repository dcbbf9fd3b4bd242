// What a switch to UTF-8 that cannot end as it began does where other
// programs appended rows by the reading rule behind its mark: they wrote
// UTF-8, which reads as written only in a switched file, so the switch
// stays pending where the disk has no room, and a file an undo gives back
// is switched again.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/files/error_text.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/files/system_path.h"
#include "platform/text/utf8.h"
#include "shell/language/text_file.h"
#include "shell/language/text_measure.h"
#include "shell/language/text_switch_parts.h"
#include "shell/language/text_switch_states.h"

using platform::FileCalls;

namespace text_switch_internal {

// Switches the file an undo gave back again, where a row by the reading
// rule stands behind `from`, where the old content, as the other program's
// change left it, ends. The file up to there becomes the new switch's copy
// (its first bytes the old copy's where the mark still stands: bMarked),
// the rows behind are read by the rule as a finish reads them; the copy
// tells where they begin should a kill cut the new switch short, and the
// undone copy (UndoAndSwitchAgain) goes once it does. What the undo kept
// beside the file is named first, in the undo's line (blanks: how it goes
// on); where it keeps its passing name, the file stays undone. Where the
// copy cannot be made, the old copies stay, and the next run undoes and
// switches again. false (errno set) on failure.
bool SwitchUndoneFile(CTextFile& file, const SSavedText& saved, int64_t from, bool bMarked,
                      std::wstring_view blanks) {
  const std::string& path = file.GetNativePath();
  const int fd = file.GetDescriptor();
  const SwitchLog& log = file.GetSwitchLog();
  const std::wstring name = L"'" + platform::PathFromSystem(path) + L"': ";
  const std::wstring undone =
      name + L"a switch to UTF-8 left on a file another program changed since is undone, so that the change stays";
  const std::wstring again =
      L"is switched again, as rows that other programs appended behind its mark read as UTF-8 only in a switched file";
  const std::vector<SNamedFile> toName = FilesToName(path);
  if (toName.empty()) {
    log(undone + L", and the file " + again + std::wstring(blanks));
  } else {
    // A file left under its passing name would be taken for what another
    // switch kept: the file is switched again only once the line that
    // names it is written, so the line of the undo cannot say it is.
    LogAndName(path, toName, log,
               undone + L"; the file as another program left it is kept as " + KeptNames(toName) +
                   std::wstring(blanks));
    if (std::ranges::any_of(toName, [](const SNamedFile& kept) { return Exists(kept.m_strPassing); })) {
      // The undo then ends as one that does not switch again: the mark
      // that stayed for the new switch gives way to the copy's first bytes.
      std::string head;
      if (bMarked && (!ReadBlock(saved.m_copy.Get(), 0, kSwitchSignature.size(), head) || !file.WriteAt(0, head) ||
                      FileCalls().Sync(fd, true) != 0))
        return false;
      RemoveCopiesAndTell(path, ESwitchState::kChangedUnbegun, EWhose::kAnotherRun, log,
                    L"; the file is not switched again, as the file kept beside it has no name of its own yet");
      return true;
    }
    log(name + L"the undone file " + again);
  }
  const size_t headSize = bMarked ? kSwitchSignature.size() : 0;
  std::string head;
  {
    CDurableFile copy(SwitchCopyPath(path), PermissionsOf(fd));
    if (copy.Get() < 0 || !ReadBlock(saved.m_copy.Get(), 0, headSize, head) || !copy.Append(head) ||
        !CopyRange(fd, from, copy.Get(), static_cast<int64_t>(headSize)) ||
        (FileCalls().Unlink(AppendedCopyPath(path).c_str()) != 0 && errno != ENOENT) || !copy.Commit() ||
        (FileCalls().Unlink(UndoneCopyPath(path).c_str()) != 0 && errno != ENOENT)) {
      SKeepErrno keep;
      log(name + L"the undone file cannot be switched again (" + platform::ErrorText(errno) +
          L"); the copies stay, and the next run that may write the file switches it");
      return false;
    }
  }
  return FinishSwitch(file, EWhose::kThisRun);
}

// Undoes the switch on a file another program changed, whose mark moved
// or went, and switches the undone file again (`from`: as for
// SwitchUndoneFile). Once the undo has taken the mark and the zeros away,
// nothing in the file tells where others' rows begin; so what the undo
// gives the file is made whole beside it first (UndoneCopyPath: a line
// with `from`, then the undone bytes), until the new switch's copy is.
// A kill at any point leaves the old copies, or the undone copy, to tell
// the next run. false (errno set) on failure.
bool UndoAndSwitchAgain(CTextFile& file, const SSavedText& saved, int64_t markAt, const SReservation& reservation,
                        int64_t from) {
  const int fd = file.GetDescriptor();
  std::string bytes;
  if (!ForEachBlock(fd, 0, AppendTo(bytes)) || !UndoneText(saved, markAt, reservation, bytes)) return false;
  {
    CDurableFile undone(UndoneCopyPath(file.GetNativePath()), PermissionsOf(fd));
    if (undone.Get() < 0 || !undone.Append(std::to_string(from) + "\n") || !undone.Append(bytes) ||
        !undone.Commit())
      return false;
  }
  SBlanksLeft blanksLeft;
  return UndoSwitch(file, saved, markAt, reservation, blanksLeft) &&
         SwitchUndoneFile(file, saved, from, false, blanksLeft.Text());
}

namespace {

// The undone copy beside a file: where others' rows begin, and what the
// undo gives the file's first bytes.
struct SUndoneCopy {
  int64_t m_nFrom = 0;
  std::string m_bytes;
};

// The undone copy beside the file at fd, where the file still holds it but
// where the undo had yet to write (the reservation's zeros, the mark's
// bytes); nullopt where none stands, or another program changed the file
// since (the old copies then tell). A writer (bWriter) removes what tells
// nothing. false (errno set) on failure.
std::optional<bool> ReadUndoneCopy(int fd, const std::string& path, bool bWriter, SUndoneCopy& undone) {
  // A copy a kill cut short tells nothing: the old copies still stand.
  if (bWriter && FileCalls().Unlink((UndoneCopyPath(path) + ".part").c_str()) != 0 && errno != ENOENT) return false;
  CDescriptor copy(FileCalls().Open(UndoneCopyPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  if (copy.Get() < 0) return errno == ENOENT ? std::nullopt : std::optional<bool>(false);
  std::string bytes, inFile;
  if (!ForEachBlock(copy.Get(), 0, AppendTo(bytes))) return false;
  const size_t lineEnd = bytes.find('\n');
  if (lineEnd != std::string::npos) {
    undone.m_nFrom = std::strtoll(bytes.c_str(), nullptr, 10);
    undone.m_bytes = std::move(bytes.erase(0, lineEnd + 1));
  }
  if (!ReadBlock(fd, 0, undone.m_bytes.size(), inFile)) return false;
  const auto undoneOrLeft = [](char found, char wanted) {
    return found == wanted || found == '\0' || kSwitchSignature.find(found) != std::string_view::npos;
  };
  if (lineEnd != std::string::npos && inFile.size() == undone.m_bytes.size() &&
      std::ranges::equal(inFile, undone.m_bytes, undoneOrLeft))
    return true;
  if (bWriter && FileCalls().Unlink(UndoneCopyPath(path).c_str()) != 0) return false;
  return std::nullopt;
}

}  // namespace

// Goes on with an undo and switch again that a kill cut short, where the
// undone copy stands: the undo is written again from it, and the file is
// switched. nullopt where no undone copy stands. false (errno set) on
// failure.
std::optional<bool> GoOnFromUndoneCopy(CTextFile& file) {
  SUndoneCopy undone;
  const std::optional<bool> found = ReadUndoneCopy(file.GetDescriptor(), file.GetNativePath(), true, undone);
  if (!found || !*found) return found;
  const SSavedText unread;  // only a marked file's switch reads the old copy
  return file.WriteAt(0, undone.m_bytes) && FileCalls().Sync(file.GetDescriptor(), true) == 0 &&
         SwitchUndoneFile(file, unread, undone.m_nFrom, false, {});
}

// What GoOnFromUndoneCopy gives the file at fd, in bytes, nothing
// written; nullopt where it would not go on. false (errno set) on failure.
std::optional<bool> ReadFromUndoneCopy(int fd, const std::string& path, std::string& bytes) {
  SUndoneCopy undone;
  const std::optional<bool> found = ReadUndoneCopy(fd, path, false, undone);
  if (!found || !*found) return found;
  bytes = std::move(undone.m_bytes);
  return ForEachBlock(fd, static_cast<int64_t>(bytes.size()), AppendTo(bytes)) &&
         SwitchedAgainText(bytes, undone.m_nFrom);
}

// What switching an undone file again gives (bytes: the undone file,
// `from` as for SwitchUndoneFile), where a row by the reading rule stands
// behind `from`; else bytes stay. false (errno set) on failure.
bool SwitchedAgainText(std::string& bytes, int64_t from) {
  if (from >= static_cast<int64_t>(bytes.size())) return true;
  const std::string_view text = bytes, others = text.substr(static_cast<size_t>(from));
  CRowByTheRule rows;
  rows.Feed(others);
  if (!rows.Found()) return true;
  SSavedText copy;
  copy.m_copy.Reset(::memfd_create("switched-again", MFD_CLOEXEC));
  copy.m_nOldSize = from;
  if (copy.m_copy.Get() < 0 || !platform::WriteAll(copy.m_copy.Get(), text.substr(0, static_cast<size_t>(from))))
    return false;
  // The region that the switch reserves, its padding included.
  CTextMeasure measure(false, false);
  measure.Feed(text);
  std::string switched;
  if (!ProduceRegion(copy, [others](const BlockSink& put) { return put(others); }, measure.Kind(),
                     std::max(from, measure.Needed()), AppendTo(switched)))
    return false;
  bytes = std::move(switched);
  return true;
}

}  // namespace text_switch_internal
