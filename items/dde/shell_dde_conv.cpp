/*
 * Runs a shell item's client conversation with a DDE server and stores what the server sends in
 * variables and tables. Pokes, requests and executes go straight to the conversation in the
 * shell's thread and need a successful Connect first. Advise data take a longer way: OnAdviseData
 * counts the update for each matching loop and posts one message per loop, and OnMessage later
 * takes it with TakeUpdate and stores it. Loops carry an identity because their positions shift
 * while updates are queued. The lock guards the entries and the queue counts, which both threads
 * use.
 */
#include "items/dde/shell_dde_conv.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "items/dde/dde_formats.h"
#include "items/dde/dde_table_conversion.h"
#include "items/table/shell_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/key_compare.h"
#include "shell/core/shell.h"
#include "shell/core/shell_messages.h"
#include "shell/items/link_item_attributes.h"

namespace {
// Indexed by CShellDDEConv::Format. These names go to the conversation and come back with advise
// data, where DdeFormatIndex turns them into the index again, so both directions must use this one
// list.
const wchar_t* const kFormatNames[] = {L"TEXT", L"XlTable", L"CSV", L"UNICODETEXT"};
const wchar_t kNoXlTable[] = L"the data are no XlTable (they do not begin with its table-size record)";
}  // namespace

const wchar_t* DdeFormatName(int32_t format) {
  return format >= 0 && format < std::ssize(kFormatNames) ? kFormatNames[format] : L"";
}

// Undoes DdeFormatName, ignoring case, so L"XLTABLE" and L"XlTable" both give 1. The -1 of an
// unknown name matches no advise entry.
int32_t DdeFormatIndex(const std::wstring& name) {
  for (int32_t i = 0; i < std::ssize(kFormatNames); ++i)
    if (EqualNoCase(name, kFormatNames[i])) return i;
  return -1;
}

CShellDDEConv::CShellDDEConv(CShell* shell) : CShellItem(shell) {}

// The conversation goes first, because it calls this object as its listener and those calls use
// the entries.
CShellDDEConv::~CShellDDEConv() {
  Disconnect();
  m_advises.clear();
}

bool CShellDDEConv::Connect(const std::wstring& service, const std::wstring& topic, std::wstring& failure) {
  failure.clear();
  // Refused without a reason: `failure` stays empty here, unlike for a server that did not answer.
  if (service.empty() || topic.empty()) return false;
  m_strService = service;
  m_strTopic = topic;
  // Kept in a local until the server has answered, so that an attempt that failed does not become
  // the item's conversation. The other methods take a non-null m_pConversation to mean connected.
  auto conversation = std::make_unique<platform::DdeClientConversation>(this);
  std::wstring status;
  if (!conversation->Connect(service, topic, status)) {
    failure = L"no conversation with " + service + L"|" + topic + L": " + conversation->GetFailure();
    return false;
  }
  m_pConversation = std::move(conversation);
  m_strFormats = L"TEXT";
  return true;
}

bool CShellDDEConv::Disconnect() {
  if (!m_pConversation) return true;
  // Dropped before the end, so the listener hears nothing of an orderly one.
  m_pConversation.reset();
  return true;
}

// Run in the shell's thread when the message of the server's end is taken. The advise entries stay
// listed, though no conversation stands behind them.
bool CShellDDEConv::ClearConversation() {
  m_pConversation.reset();
  return true;
}

bool CShellDDEConv::Poke(const std::wstring& item, int32_t format, const std::string& data) {
  if (!m_pConversation || item.empty() || data.empty()) return false;
  return m_pConversation->Poke(item, DdeFormatName(format), data);
}

bool CShellDDEConv::Execute(const std::wstring& command) {
  return m_pConversation && !command.empty() && m_pConversation->Execute(command);
}

int32_t CShellDDEConv::Request(const std::wstring& item, int32_t format, const std::wstring& target,
                               uint32_t timeout, std::wstring& failure) {
  failure.clear();
  if (!m_pConversation || item.empty() || target.empty()) {
    failure = GetFailure();
    return rc::kDdeRequestFailed;
  }
  std::string data;
  const bool ok = m_pConversation->Request(item, DdeFormatName(format), timeout, data);
  // Stored either way: a failed request writes a text target's empty text.
  const int32_t code = Store(format, item, target, data, nullptr, failure);
  // The code of Store counts when the transaction worked, and can still be an error, such as data
  // that are no XlTable. After a failed transaction, its own reason replaces whatever Store
  // reported.
  if (ok) return code;
  failure = GetFailure();
  return rc::kDdeRequestFailed;
}

// The target belongs to hot loops: mode 1 needs one, and mode 0 drops it. An empty target is what
// marks an entry as warm for the rest of the class.
bool CShellDDEConv::Advise(const std::wstring& item, int32_t format, const std::wstring& target, int mode) {
  if (!m_pConversation || item.empty() || (mode == 1 && target.empty())) return false;
  // The loop is counted before the partner is asked: the first update of a
  // hot loop may come before its answer.
  uint64_t loop = 0;
  {
    std::lock_guard lock(m_advisesLock);
    // Counted up before use, so the first loop gets 1 and 0 stays free to mean no loop, as in
    // OnAdviseData and in the default of `kept`.
    loop = ++m_nLastLoop;
    m_advises.push_back({item, format, mode == 1 ? target : std::wstring(), false, loop});
  }
  const bool ok = m_pConversation->Advise(item, DdeFormatName(format), mode == 1);
  if (!ok) {
    std::lock_guard lock(m_advisesLock);
    // Erased by identity, since another entry may have the same item and format. An update already
    // queued for this loop then finds neither an entry nor a stopped record, and TakeUpdate drops
    // it.
    std::erase_if(m_advises, [loop](const SAdvise& a) { return a.m_nId == loop; });
  }
  const auto& change = m_pConversation->GetLoopChange();
  // A hot loop the partner refused fails alone: its code says why.
  if (ok || change.ended) OnLoopChange(item, format, change, loop);
  return ok;
}

// Must be called without m_advisesLock held, as it takes the lock itself. `change.kept` is the
// explanation for the log in both cases, whether the partner's loop stays hot or has ended.
void CShellDDEConv::OnLoopChange(const std::wstring& item, int32_t format,
                                 const platform::DdeClientConversation::LoopChange& change, uint64_t kept) {
  CShell* shell = Owner();
  const std::wstring in = std::wstring(L" in ") + DdeFormatName(format);
  if (!change.ended) {
    if (shell && !change.kept.empty())
      shell->LogLine(L"DDE advise loop of the partner on " + item + in + L" stays hot: " + change.kept);
    return;
  }
  // No loop is counted without a loop of the partner behind it.
  std::wstring names;
  int32_t ended = 0;
  {
    std::lock_guard lock(m_advisesLock);
    std::erase_if(m_advises, [&](const SAdvise& a) {
      // Names are compared without regard to case because such loops share one loop of the
      // partner: when it ends, entries on "Cell" and "CELL" in that format go together, and those
      // in another format stay.
      if (a.m_nId == kept || a.m_nFormat != format || !EqualNoCase(a.m_strItem, item)) return false;
      names += (ended++ == 0 ? L"" : L", ") + a.m_strItem;
      return true;
    });
  }
  // The texts were gathered under the lock, and the log is written after its release.
  if (shell && ended > 0)
    shell->LogLine((ended == 1 ? L"DDE advise loop on " : L"DDE advise loops on ") + names + in + L" ended: " +
                   change.kept);
}

// Each loop stopped by this call points to one shared SStopped, so the log gets a single line for
// the whole statement. If two loops had 2 and 1 updates queued, the total is 3 and the line comes
// when the third is taken.
bool CShellDDEConv::StopAdvise(const std::wstring& item) {
  auto stopped = std::make_shared<SStopped>();
  stopped->m_bAll = item.empty();
  if (SItemNode* node = Owner() ? Owner()->FindItemByValue(this) : nullptr)
    stopped->m_strCommand =
        L"DDECONV " + std::wstring(node->GetKey()) + L" STOPADVISE" + (item.empty() ? L"" : L" " + item);
  auto stop = [&](size_t i) {
    // Copied because the entry is erased before OnLoopChange needs its name and format.
    const std::wstring name = m_advises[i].m_strItem;
    const int32_t format = m_advises[i].m_nFormat;
    // The partner is asked first. If it refuses, or there is no conversation, the entry stays and
    // the statement fails.
    if (!m_pConversation || !m_pConversation->Unadvise(name, DdeFormatName(format), !m_advises[i].m_strTarget.empty()))
      return false;
    {
      // Its updates still queued are counted, to be dropped as they come.
      std::lock_guard lock(m_advisesLock);
      // Moving the count and erasing the entry happen under one lock, so QueueUpdate in the other
      // thread either counts its update before the move or no longer finds the loop. With nothing
      // queued no record is made, as nothing would come to remove it.
      if (const SAdvise& loop = m_advises[i]; loop.m_nQueued > 0) {
        stopped->m_nQueued += loop.m_nQueued;
        m_stopped[loop.m_nId] = {loop.m_nQueued, stopped};
      }
      m_advises.erase(m_advises.begin() + static_cast<ptrdiff_t>(i));
    }
    // Has to follow the release of the lock above: OnLoopChange locks the same mutex, which is not
    // recursive.
    OnLoopChange(name, format, m_pConversation->GetLoopChange());
    return true;
  };
  if (item.empty()) {
    // Takes entry 0 again each time instead of stepping an index, because OnLoopChange may remove
    // further entries during a stop.
    while (!m_advises.empty())
      if (!stop(0)) return false;
    return true;
  }
  const int32_t n = FindAdvise(item);
  // A name that no loop has counts as success, with nothing stopped.
  return n < 0 || stop(static_cast<size_t>(n));
}

// Case matters here, unlike in QueueUpdate: STOPADVISE picks one loop by its own spelling, while
// an update feeds all the loops that share the item.
int32_t CShellDDEConv::FindAdvise(const std::wstring& item) const {
  for (size_t i = 0; i < m_advises.size(); ++i)
    if (m_advises[i].m_strItem == item) return static_cast<int32_t>(i);
  return -1;
}

std::vector<uint64_t> CShellDDEConv::QueueUpdate(const std::wstring& item, int32_t format) {
  std::vector<uint64_t> loops;
  std::lock_guard lock(m_advisesLock);
  // Two passes put the loops spelled like the update first. For an update of "CELL" with loop 1 on
  // "cell" and loop 2 on "CELL", the result is 2, 1. The second pass leaves out exact matches, so
  // no loop is counted twice.
  for (const bool exact : {true, false})
    for (SAdvise& a : m_advises) {
      const bool named = exact ? a.m_strItem == item : a.m_strItem != item && EqualNoCase(a.m_strItem, item);
      if (a.m_nFormat != format || !named) continue;
      ++a.m_nQueued;
      loops.push_back(a.m_nId);
    }
  return loops;
}

// The position holds until the entries next change, so look it up again by identity after any
// start or stop of a loop.
int32_t CShellDDEConv::FindLoop(uint64_t loop) const {
  for (size_t i = 0; i < m_advises.size(); ++i)
    if (m_advises[i].m_nId == loop) return static_cast<int32_t>(i);
  return -1;
}

// Call it once for each posted message, or the counts no longer match the queue. The update
// belongs to a live loop, to one a STOPADVISE stopped, or to neither, and the last is dropped
// without a log line.
int32_t CShellDDEConv::TakeUpdate(uint64_t loop) {
  std::wstring line;
  {
    std::lock_guard lock(m_advisesLock);
    if (const int32_t n = FindLoop(loop); n >= 0) {
      --m_advises[static_cast<size_t>(n)].m_nQueued;
      return n;
    }
    auto it = m_stopped.find(loop);
    if (it == m_stopped.end()) return -1;
    // A copy of the pointer, because erasing the record on the next line may release the last
    // other reference to the shared counts.
    const std::shared_ptr<SStopped> stopped = it->second.m_pStop;
    if (--it->second.m_nQueued == 0) m_stopped.erase(it);
    ++stopped->m_nDropped;
    // Of 3 queued updates the first two return here with 2 and 1 left; the third brings the count
    // to 0 and goes on to build the line with the total of 3.
    if (--stopped->m_nQueued > 0) return -1;
    line = stopped->m_strCommand + L": " + std::to_wstring(stopped->m_nDropped) +
           (stopped->m_nDropped == 1 ? L" update" : L" updates") + L" queued for the stopped loop" +
           (stopped->m_bAll ? L"s" : L"") + L" dropped";
  }
  if (CShell* shell = Owner()) shell->LogLine(line);
  return -1;
}

std::wstring CShellDDEConv::GetFailure() const {
  return m_pConversation ? m_pConversation->GetFailure() : L"not connected";
}

void CShellDDEConv::StoreAdviseData(int32_t n, bool hasData, const std::string& data) {
  if (!hasData || n < 0) return;
  SAdvise& advise = m_advises[static_cast<size_t>(n)];
  // What the data lost is in the log: no statement waits for a code.
  std::wstring failure;
  // A warm loop has no target, so its data are not stored here; the message still goes on to the
  // macro.
  if (!advise.m_strTarget.empty())
    (void)Store(advise.m_nFormat, advise.m_strItem, advise.m_strTarget, data, &advise, failure);
}

int32_t CShellDDEConv::Store(int32_t format, const std::wstring& item, const std::wstring& target,
                             const std::string& data, SAdvise* loop, std::wstring& failure) {
  const bool request = !loop;
  CShell* shell = Owner();
  if (!shell) return 0;
  switch (format) {
    case kText:
      shell->SetVariable(target, dde_format::DecodeText(data));
      return 0;
    case kUnicodeText:
      shell->SetVariable(target, dde_format::DecodeUnicodeText(data));
      return 0;
    case kXlTable:
    case kCsv: {
      // A failed request leaves the table alone.
      auto* table = shell->FindItemOf<CShellTable>(target);
      // The test for empty data applies to requests alone: empty advise data go on to the
      // conversion.
      if (!table || (request && data.empty())) return 0;
      const std::wstring exchange = (request ? L"DDE REQUEST of " : L"DDE advise data of ") + item;
      // Tested before the conversion touches the table, so wrong data cannot leave it half
      // overwritten.
      if (format == kXlTable && !data.empty() && !IsXlTable(data)) {
        shell->LogLine(exchange + L" from " + m_strService + L"|" + m_strTopic + L" in XlTable: " + kNoXlTable +
                       L"; table " + target + L" kept as it was");
        failure = kNoXlTable;
        return rc::kDdeRequestFailed;
      }
      SDdeReadLoss loss;
      if (format == kXlTable)
        XlTableToTable(*table, shell, data, loss);
      else
        CsvToTable(*table, shell, data, loss);
      // The exchange returns the old flag and sets it. The first update of another width finds
      // false and keeps its column count for the log; later ones find true and get -1, which
      // silences them. The flag is not set while the widths agree, as the test before it fails
      // first.
      if (loop && loss.m_nDataColumns >= 0 && std::exchange(loop->m_bWidthNamed, true)) loss.m_nDataColumns = -1;
      LogDdeReadLoss(*shell, exchange + L" into table " + target, *table, loss);
      if (loss.m_nRefusedRow < 0) return 0;
      failure = exchange + L" into table " + target + L": " + DdeRefusedRowNote(loss);
      return rc::kOutOfMemory;
    }
    default:
      return 0;
  }
}

bool CShellDDEConv::GetAdvise(int32_t n, CDdeConvView::SAdvise& advise) const {
  if (n < 0 || n >= GetAdviseCount()) return false;
  const SAdvise& a = m_advises[static_cast<size_t>(n)];
  advise.m_strItem = a.m_strItem;
  advise.m_nFormat = a.m_nFormat;
  // For an advise loop these two fields carry whether it is hot and the name of its target, not
  // received data.
  advise.m_bHasData = !a.m_strTarget.empty();
  advise.m_strData = a.m_strTarget;
  return true;
}

void CShellDDEConv::OnAdviseData(const std::wstring& item, const std::wstring& format, bool hasData,
                                 const std::string& data) {
  CShell* shell = Owner();
  if (!shell) return;
  // One update for all the loops on the item and format: each gets a
  // message of its own, which names the loop (one for none when there is
  // none, which the macro sees too).
  std::vector<uint64_t> loops = QueueUpdate(item, DdeFormatIndex(format));
  // Identity 0 belongs to no loop, so TakeUpdate gives -1 for it and nothing is stored, but the
  // message still reaches the macro.
  if (loops.empty()) loops.push_back(0);
  for (const uint64_t loop : loops)
    if (!shell->PostMessage(this, shell_msg::kDdeAdviseData,
                            shell_msg::SAdviseData{item, format, hasData, data, -1, loop}))
      TakeUpdate(loop);
}

void CShellDDEConv::OnDisconnected() {
  // Just a message, because this runs in the GUI thread while the shell's thread may be using the
  // conversation; OnMessage drops it there.
  if (CShell* shell = Owner()) shell->PostMessage(this, shell_msg::kDdeDisconnected, 0);
}

bool CShellDDEConv::OnMessage(CShell&, const platform::ThreadMessage& msg) {
  if (msg.message == shell_msg::kDdeDisconnected) return ClearConversation();
  auto* record = shell_msg::PayloadOf<shell_msg::SAdviseData>(msg);
  if (msg.message != shell_msg::kDdeAdviseData || !record) return false;
  // An update for a loop that has ended is dropped, never stored in another.
  record->m_nAdvise = TakeUpdate(record->m_nLoop);
  StoreAdviseData(record->m_nAdvise, record->m_bHasData, record->m_data);
  // The macro sees the loop's entry under the name it was started with.
  if (record->m_nAdvise >= 0) record->m_strItem = m_advises[static_cast<size_t>(record->m_nAdvise)].m_strItem;
  return true;
}

void CShellDDEConv::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  ReadDdeConvAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), *this);
  text += attribute;
}

void CShellDDEConv::Describe(std::wstring& text) {
  // Long enough for a 64-bit pointer in hexadecimal, which takes 16 digits and a prefix.
  wchar_t address[32];
  std::swprintf(address, 32, L"%p", static_cast<void*>(this));
  text = L"CShellDDEConv " + std::wstring(address) + L", service=\"" + m_strService + L"\", topic=\"" + m_strTopic +
         L"\", formats=\"" + m_strFormats + L"\", usage count " + std::to_wstring(GetShareCount());
}
