// A model check of an IP item: schedules drawn from a seed interleave a
// peer's writes (text messages with and without a header, integer messages,
// messages whose values are cut or lack their end delimiter, headers that
// are wrong or announce another length, all cut at random bytes), its
// half-close, close and reset (which may cut its last message short), with
// a macro's RECEIVE, RECEIVE /H, RECEIVE /H /A, SENDs with and without W
// and memory refused at the room of a long message or the rows of a large
// one; the macro reads RC and EMSG after every statement and frees with /C
// or /C /A as the README tells it: where RECEIVE answered 7 and EMSG names
// a refusal. A reference model of the stream, a table of the README's
// rules, says what each step gives; the peer and the macro move in
// lockstep (each step waits until the item has taken the one before), so
// that a schedule replays in the same order. Other schedules meet what real
// peers and macros do: two items at once, each with its own peer; a peer
// that stalls or reads slowly under a SEND with W cut by its time-out with
// sends queued behind it, then reads again (after a CONNECT to the same
// endpoints, or not), resets or closes, or sees the item RESET, DELETEd,
// CONNECTed elsewhere or its macro end; wrong headers and refused rows
// ahead of bursts over several blocks, drained by a macro that frees as
// the README says (or as it once said); an idle item whose events are off
// when its peer resets; a peer that sends, then closes plainly while the
// item's events are off, and the macro's CONNECT and SEND right after. Their checks: the peer gets whole messages, every
// message is received or named by a line, the counts agree. Runs over
// several connections go on past the end of each: the peer closes or
// resets at any byte of a message, or in the midst of its own talk, while
// sends wait for it; the macro RESETs or CONNECTs elsewhere, or ends, while
// the peer talks; then the macro connects again as the README tells it and
// the peer streams on. Their checks: every message RECEIVE reads is one the
// peer sent whole on one connection, one that an end cut is refused and
// /C frees just it, every byte a SEND answered 0 for reaches the peer or
// is counted, and CONNECT after RESET connects.
//
// Fixed schedules force each kind that the draws meet only now and then
// (where the peer's end cuts a message, a lost framing and RESET, a drop
// and /C early or late, a close while the peer talks, memory refusing rows
// or a join), so that every run plays each; the check prints how many
// schedules played each kind. Then seed 1's schedules run.
//
// ZEQ_IP_MODEL_SEED sets the seed (else seed 1 runs, then a seed drawn anew
// and printed, ZEQ_IP_MODEL_DRAWN schedules of it and two over several
// connections), ZEQ_IP_MODEL_SCHEDULES how many schedules of one connection
// run and ZEQ_IP_MODEL_LINKS how many over several, ZEQ_IP_MODEL_ONLY runs
// one (from 1000 a fixed one); a failing schedule prints the line that
// replays it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library/commands/ip_model_judge_test_support.h"
#include "library/interpreter/interpreter_test_support.h"
#include "platform/memory/allocation_probe.h"
#include "platform/net/loopback_listener_test_support.h"
#include "platform/net/tcp_socket.h"
#include "platform/text/utf8.h"

namespace ip_model_check_test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest an item may take for a step: its send time-out, the longest
// wait the README names for an IP item.
constexpr milliseconds kStepLimit{10000};
constexpr int kSendTimeout = 3000;
// What a step's macro may take on top, on busy cores: the driver builds the
// text of a big SEND (8 MiB) by doubling it.
constexpr milliseconds kMacroWork{20000};
// How long an item may take to read `bytes` more on busy cores under the
// sanitizers: the step's limit and a second for each MiB.
Clock::time_point ReadDeadline(size_t bytes) { return Clock::now() + kStepLimit + milliseconds(1000) * (bytes >> 20); }
// What an item holds unread before it stops reading (README: "the 64 MiB an
// item holds unread").
constexpr size_t kHeldLimit = size_t{64} << 20;
// Rows of a text body from this size take their memory where a test refuses it.
constexpr size_t kLargeBody = size_t{1} << 20;
// A message longer than an item holds unread: RECEIVE makes room for it.
constexpr size_t kHuge = 72000000;
// "one `/C` per block of up to 64 KiB"
constexpr size_t kBlockLimit = size_t{64} << 10;
// The driver's commands are shorter: memory refused at the join of a
// longer message's blocks never meets them.
constexpr size_t kControlFrames = 64;

// The item's ERROR texts at the peer's close or reset.
const std::string kClosedText = "connection closed by the peer";
const std::string kResetText = "Connection reset by peer";

// Reads commands from c, one header frame of rows at a time (the item, i
// or j, then the step and its arguments), runs them and logs what they gave
// after "@", EMSG after every statement; logs the items' messages as they
// come. j connects where #port2 is not 0. Its drain reads message by
// message until nothing is left to read, reading RC and EMSG after every
// RECEIVE, and frees as a macro would by its rule (cmd[2]): "readme" where
// RECEIVE answered 7 and EMSG names a refusal, "emsg" wherever EMSG names
// one (the advice macros were once given).
const char kDriver[] = R"([MACRO ipmodel #port #port2 #control #timeout]
NEW IP c 127.0.0.1 0 127.0.0.1 $#control 5000
NEW IP i 127.0.0.1 0 127.0.0.1 $#port $#timeout
IF $#port2 != 0 THEN
  NEW IP j 127.0.0.1 0 127.0.0.1 $#port2 $#timeout
END
NEW TABLE cmd
NEW TABLE r
#run := 1
WHILE $#run == 1
  MSG LOOP
  GOSUBX note
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'c RECEIVE' THEN
    c RECEIVE cmd * * * /H
    #op := ''
    IF $RC == 0 THEN
      #it := 'cmd[0]'
      #op := 'cmd[1]'
    END
    IF '$#op' == 'h' THEN
      x := $#it RECEIVE r * * * /H
      GOSUBX report
    END
    IF '$#op' == 'ha' THEN
      x := $#it RECEIVE r * * * /H /A
      GOSUBX report
    END
    IF '$#op' == 'r' THEN
      x := $#it RECEIVE r * * *
      GOSUBX report
    END
    IF '$#op' == 'c' THEN
      WRITELOG '@first $#it[!NBYTES] $#it[!EMSG]'
      x := $#it RECEIVE /C
      WRITELOG '@emsg $#it[!EMSG]'
      WRITELOG '@rc $x'
    END
    IF '$#op' == 'a' THEN
      x := $#it RECEIVE /C /A
      WRITELOG '@emsg $#it[!EMSG]'
      WRITELOG '@rc $x'
    END
    IF '$#op' == 's' OR '$#op' == 'w' THEN
      #s := cmd[3]
      FOR #k := 0 TO $#k < cmd[2] STEP #k := EVAL $#k + 1
        #s := '$#s$#s'
      END
      GOSUBX send
      #ready := 0
      WHILE $x != 0 AND '$#it[!EMSG]' == 'Send: Not ready to send'
        IF $#ready == 0 THEN
          NEW VALUE v on 10
          #ready := 1
        END
        MSG LOOP
        GOSUBX note
        GOSUBX send
      END
      IF $#ready == 1 THEN
        DELETE v
      END
      #s := ''
      WRITELOG '@emsg $#it[!EMSG]'
      WRITELOG '@rc $x $#it[!EMSG]'
    END
    IF '$#op' == 'drain' THEN
      GOSUBX drain
    END
    IF '$#op' == 'reset' THEN
      x := $#it RESET
      WRITELOG '@emsg $#it[!EMSG]'
      WRITELOG '@rc $x $#it[!EMSG]'
    END
    IF '$#op' == 'connect' THEN
      IF cmd[] > 2 THEN
        x := $#it CONNECT 127.0.0.1 0 127.0.0.1 cmd[2]
      ELSE
        x := $#it CONNECT
      END
      WRITELOG '@emsg $#it[!EMSG]'
      WRITELOG '@rc $x'
    END
    IF '$#op' == 'delete' THEN
      DELETE $#it
      WRITELOG '@rc $RC $EMSG'
    END
    IF '$#op' == 'ping' THEN
      WRITELOG '@rc 0'
    END
    IF '$#op' == 'connected' THEN
      NEW VALUE v on 10
      WHILE $#it[!READY] == 0
        MSG LOOP
        GOSUBX note
      END
      DELETE v
      WRITELOG '@rc 0'
    END
    IF '$#op' == 'q' THEN
      #run := 0
    END
  END
END
EXIT 0
note:
#from := '$(WORD 1 $#MSG)'
IF '$#from' == 'i' OR '$#from' == 'j' THEN
  IF '$(WORD 2 $#MSG)' == 'RECEIVE' THEN
    WRITELOG '@got $#from $(WORD 3 $#MSG)'
  END
  IF '$(WORD 2 $#MSG)' == 'ERROR' THEN
    WRITELOG '@error $#MSG'
  END
END
EXIT
send:
IF '$#op' == 's' THEN
  x := $#it SEND '$#s' * * *
ELSE
  x := $#it SEND '$#s' * * * /W
END
EXIT
drain:
#rule := 'cmd[2]'
#more := 1
#n := 0
WHILE $#more == 1
  x := $#it RECEIVE r * * * /H
  #e := '$#it[!EMSG]'
  IF $x == 0 THEN
    WRITELOG '@d 0 r[0]'
  ELSE
    WRITELOG '@d $x $#e'
  END
  #refused := 1
  IF '$#e' == '' OR '$#e' == 'Receive: no data to receive' OR '$#e' == 'Receive: incomplete message' THEN
    #refused := 0
  END
  IF $x != 0 AND $#refused == 0 THEN
    #more := 0
  END
  IF $#refused == 1 THEN
    IF $x != 0 OR '$#rule' == 'emsg' THEN
      y := $#it RECEIVE /C
      WRITELOG '@c'
    END
  END
  #n := EVAL $#n + 1
  IF $#n > 100000 THEN
    #more := 0
  END
END
WRITELOG '@rc 0'
EXIT
report:
WRITELOG '@emsg $#it[!EMSG]'
IF $x != 0 THEN
  WRITELOG '@rc $x $#it[!EMSG]'
ELSE
  IF r[] > 0 THEN
    WRITELOG '@rc 0 r[] r[0]'
  ELSE
    WRITELOG '@rc 0 0'
  END
END
EXIT
)";

// What a peer says while it talks on its own: messages "t0", "t1", ... of
// one size, each a row of its name and a row of letters.
constexpr size_t kChatterFrame = 1000;

std::string ChatterFrame(size_t k) {
  std::string body = "t" + std::to_string(k) + "\n";
  body += std::string(kChatterFrame - kHeaderSize - body.size() - 2, 'x') + "\n";
  return HeaderFrame(body + '\0');
}

// Bytes [from, from + n) of the stream of such messages.
std::string Chatter(size_t from, size_t n) {
  std::string bytes;
  for (size_t k = from / kChatterFrame; k * kChatterFrame < from + n; ++k) bytes += ChatterFrame(k);
  return bytes.substr(from % kChatterFrame, n);
}

// What the README's rules make of one step, and of the stream as the item
// takes it.
class CStreamModel {
 public:
  std::string stream;
  std::vector<SMessage> messages;
  size_t written = 0;   // bytes the peer wrote
  size_t taken = 0;     // bytes the item read from its socket, kept or dropped
  size_t consumed = 0;  // bytes read, freed or dropped by the item
  size_t kept = 0;      // bytes the item's RECEIVE messages counted
  size_t reserved = 0;  // the room made for a long message at the front
  size_t dropUntil = 0;  // a refused message's end: what comes before it is dropped as it arrives
  size_t frontKnown = 0;  // the front message's length that /C frees whole
  size_t dropping = 0;  // a message refused its room, which /C must not free more of
  bool frontNamed = false;
  bool frontWrong = false;  // the last RECEIVE found a wrong header at the front
  std::string emsg;         // the item's last error, as EMSG names it
  std::string refusal;      // the text of a refusal no RECEIVE or /C has followed
  bool deaf = false;       // a SEND with W turned the notifications off
  bool deafNamed = false;
  bool closed = false;     // the peer closed (half or whole): the item reads no more
  std::string sent;        // the bytes SENDs answered 0 for, in order
  std::vector<std::string> lines;  // the item's own log lines, in order
  // Offsets no block of the item spans: the ends of writes it had all taken
  // before the peer wrote again.
  std::set<size_t> seams{0};

  void Add(bool header, const std::string& bytes) {
    const size_t start = stream.size();
    stream += bytes;
    messages.push_back({header, start, stream.size()});
  }
  size_t Held() const { return taken - consumed; }
  std::string_view HeldBytes() const { return std::string_view(stream).substr(consumed, Held()); }
  const SMessage* At(size_t offset) const {
    for (const SMessage& m : messages)
      if (offset >= m.start && offset < m.end) return &m;
    return nullptr;
  }
  bool AtBoundary(size_t offset) const { return offset == stream.size() || At(offset)->start == offset; }
  // Whether a RECEIVE without /H would read plain text rows from the front.
  bool FrontIsText() const {
    const std::string_view held = HeldBytes();
    for (const char c : held.substr(0, held.find('\0')))
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '\n') return false;
    return true;
  }
  // "Memory that refuses ... the item stops reading at 64 MiB held; a
  // message's room raises it": the item reads all it may.
  void Take() {
    if (deaf || closed) return;
    for (;;) {
      if (taken < dropUntil) {
        const size_t to = std::min(written, dropUntil);
        if (to == taken) return;
        taken = consumed = to;
        continue;
      }
      const size_t limit = std::max(kHeldLimit, reserved);
      const size_t to = std::min(written, consumed + limit);
      if (to <= taken) return;
      kept += to - taken;
      taken = to;
      return;
    }
  }
  void Consume(size_t bytes) {
    if (bytes == 0) return;
    consumed += bytes;
    reserved = frontKnown = 0;
    frontNamed = frontWrong = false;
  }
};

// The peer: writes from a thread of its own (a write the item does not take
// waits there), reads while the schedule lets it.
class CPeer {
 public:
  explicit CPeer(int fd)
      : m_fd(fd), m_writer([this] { Write(); }), m_reader([this] { Read(); }) {}
  ~CPeer() {
    {
      std::lock_guard lock(m_mutex);
      m_bStop = true;
    }
    m_wake.notify_all();
    shutdown(m_fd, SHUT_RDWR);
    m_writer.join();
    m_reader.join();
    close(m_fd);
  }
  void Send(std::string bytes) {
    {
      std::lock_guard lock(m_mutex);
      m_pending.push_back(std::move(bytes));
    }
    m_wake.notify_all();
  }
  // Waits until all queued writes went (the item took them).
  bool Flushed(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    return m_wake.wait_until(lock, deadline, [&] { return m_pending.empty() && !m_bWriting; });
  }
  // How it reads: not at all, a few KiB at a time, or all that comes.
  enum class EPace { kStalled, kSlow, kFull };
  void SetPace(EPace pace) { m_pace = pace; }
  void SetReading(bool reading) { m_pace = reading ? EPace::kFull : EPace::kStalled; }
  // It reads all that comes once `delay` has passed, whatever holds it meanwhile.
  void ReadAfter(milliseconds delay) {
    m_readFrom = (Clock::now() + delay).time_since_epoch().count();
  }
  // It talks on its own: pieces of a stream of whole messages (Chatter's),
  // cut anywhere, until it stops, its link breaks or the item's end comes.
  // The draw of the pieces' sizes.
  void StartChatter(uint64_t seed) {
    {
      std::lock_guard lock(m_mutex);
      m_chatterSeed = seed;
      m_bChatter = true;
    }
    m_wake.notify_all();
  }
  void StopChatter() {
    std::unique_lock lock(m_mutex);
    m_bChatter = false;
    m_wake.wait(lock, [&] { return !m_bWriting; });
  }
  // What the system holds for it unread stays small, so that a SEND of a
  // few MiB to a peer that stalls outlasts the item's time-out.
  void LimitReceiveBuffer() {
    const int bytes = 128 << 10;
    setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  void HalfClose() { shutdown(m_fd, SHUT_WR); }
  void Close(bool reset) {
    if (reset) {
      const linger now{1, 0};
      setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    shutdown(m_fd, SHUT_RDWR);
  }
  // A plain close: the link's last descriptor closes, as a program's does
  // at its end. The peer's threads then meet a descriptor that is no socket.
  void CloseDescriptor() {
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(nothing, m_fd);
    close(nothing);
  }
  // A reset proper: the link's last descriptor closes without lingering.
  // The peer's threads then meet a descriptor that is no socket.
  void Reset() {
    const linger now{1, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(nothing, m_fd);
    close(nothing);
  }
  std::string Received() {
    std::lock_guard lock(m_mutex);
    return m_received;
  }
  // The item's end has come: what it sent is all here.
  bool AwaitEnd(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    return m_wake.wait_until(lock, deadline, [&] { return m_bEnded; });
  }
  // Waits until all of `expected` came, a byte differs from it, or the
  // link ended; what came.
  std::string AwaitReceived(const std::string& expected, Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    size_t checked = 0;
    m_wake.wait_until(lock, deadline, [&] {
      const size_t n = std::min(m_received.size(), expected.size());
      if (m_received.compare(checked, n - checked, expected, checked, n - checked) != 0) return true;
      checked = n;
      return m_received.size() >= expected.size() || m_bEnded;
    });
    return m_received;
  }

 private:
  void Write() {
    std::unique_lock lock(m_mutex);
    std::mt19937_64 pieces;
    size_t chattered = 0;
    for (;;) {
      m_wake.wait(lock, [&] { return m_bStop || !m_pending.empty() || (m_bChatter && !m_bEnded); });
      if (m_bStop) return;
      std::string bytes;
      if (!m_pending.empty()) {
        bytes = std::move(m_pending.front());
        m_pending.pop_front();
      } else {
        // About a MB a second, like an instrument that streams.
        if (chattered == 0) pieces.seed(m_chatterSeed);
        const size_t n = 1 + pieces() % 1500;
        bytes = Chatter(chattered, n);
        chattered += n;
        lock.unlock();
        std::this_thread::sleep_for(milliseconds(1));
        lock.lock();
        if (!m_bChatter || m_bStop) continue;
      }
      m_bWriting = true;
      lock.unlock();
      bool broken = false;
      for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) {
          broken = true;
          break;
        }
        at += static_cast<size_t>(n);
      }
      lock.lock();
      if (broken) m_bChatter = false;
      m_bWriting = false;
      m_wake.notify_all();
    }
  }
  void Read() {
    char buffer[1 << 16];
    for (;;) {
      if (m_pace == EPace::kStalled && m_readFrom != 0 && Clock::now().time_since_epoch().count() >= m_readFrom)
        m_pace = EPace::kFull;
      const EPace pace = m_pace;
      const bool reading = pace != EPace::kStalled;
      const size_t wanted = pace == EPace::kSlow ? 4096 : sizeof buffer;
      const ssize_t n = reading ? recv(m_fd, buffer, wanted, MSG_DONTWAIT) : -1;
      if (n == 0 || (n < 0 && reading && errno != EAGAIN && errno != EWOULDBLOCK)) break;
      {
        std::lock_guard lock(m_mutex);
        if (n > 0) m_received.append(buffer, static_cast<size_t>(n));
        if (m_bStop) break;
      }
      if (n > 0) m_wake.notify_all();
      if (n < 0 || pace == EPace::kSlow) std::this_thread::sleep_for(milliseconds(1));
    }
    std::lock_guard lock(m_mutex);
    m_bEnded = true;
    m_wake.notify_all();
  }

  int m_fd;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::string> m_pending;
  bool m_bWriting = false;
  bool m_bStop = false;
  bool m_bEnded = false;
  bool m_bChatter = false;
  uint64_t m_chatterSeed = 0;
  std::atomic<Clock::rep> m_readFrom{0};
  std::atomic<EPace> m_pace{EPace::kStalled};
  std::string m_received;
  std::thread m_writer;
  std::thread m_reader;
};

// What a schedule's peer and macro do: a stream of messages that the macro
// reads step by step; the same with a peer that stalls or reads slowly while
// a SEND with W is cut by its time-out and sends queue behind it; a wrong
// header, or a message whose rows memory refuses, followed by a burst of
// messages over several blocks that a macro drains, freeing as its rule
// says; an item whose events are off when its peer resets, or when its
// peer sends and then closes plainly; two items, each with a stream of its
// own, whose steps interleave.
enum class EWorld { kStream, kStall, kBurst, kDeafReset, kDeafClose, kTwoItems, kLinks };

// How a stall ends: the peer reads again, RESET, DELETE, the peer's reset
// or close, the macro's end, a CONNECT to other endpoints.
enum class EStallEnd { kRead, kReset, kDelete, kPeerReset, kPeerClose, kMacroEnd, kConnectElsewhere };
constexpr uint64_t kStallEnds = 7;

// The kinds of schedule the check draws, which fixed schedules force so that
// every run meets each: the peer's end cuts the last message inside its
// header or its body, or comes between messages; a header that agrees with
// nothing loses the framing and RESET follows; a message refused its room
// is dropped as it arrives and freed with /C at once, or once the message
// behind it has come whole; a connection closes while the peer talks;
// memory refuses the rows of a message, or the join of its blocks (or only
// a join beyond them: a RECEIVE joins the blocks of its message alone); a
// peer closes plainly while the item's events are off.
enum class EKind {
  kDrawn,
  kCutInHeader,
  kCutInBody,
  kEndBetween,
  kFramingReset,
  kDropClearEarly,
  kDropClearLate,
  kCloseWhileTalking,
  kRowsRefused,
  kJoinRefused,
  kJoinBeyond,
  kDeafClose,
  kCount
};
constexpr const char* kKindNames[] = {"drawn",
                                      "a cut inside a header",
                                      "a cut inside a body",
                                      "an end between messages",
                                      "a lost framing and RESET",
                                      "a drop and /C early",
                                      "a drop and /C late",
                                      "a close while the peer talks",
                                      "memory refusing rows",
                                      "memory refusing a join",
                                      "memory refusing a join beyond the message",
                                      "a plain close while the events are off"};
static_assert(std::size(kKindNames) == static_cast<size_t>(EKind::kCount));

// The send time-out of a schedule whose peer stalls: it cuts the SEND.
constexpr int kStallTimeout = 500;

// The busiest thread's share of a core over `window`.
double BusiestThreadShare(milliseconds window) {
  const auto ticks = [] {
    std::map<std::string, long> each;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream in(task.path() / "stat");
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const size_t close = text.rfind(')');
      if (close == std::string::npos) continue;
      // After the name: state, ppid, ... utime (12th), stime (13th).
      std::istringstream fields(text.substr(close + 1));
      std::string field;
      long used = 0;
      for (int i = 0; i < 13 && fields >> field; ++i)
        if (i >= 11) used += std::stol(field);
      each[task.path().filename().string()] = used;
    }
    return each;
  };
  const auto before = ticks();
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(window);
  const auto after = ticks();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  long busiest = 0;
  for (const auto& [task, used] : after)
    if (const auto was = before.find(task); was != before.end()) busiest = std::max(busiest, used - was->second);
  return static_cast<double>(busiest) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
}

// An item of the driver, its peer and what they did: the model of its
// stream, the lines and ERROR messages of the item, what it counted.
struct SLink {
  explicit SLink(std::string itemName) : name(std::move(itemName)) {}
  std::string name;  // in the driver
  CStreamModel model;
  CPeer* peer = nullptr;
  size_t got = 0;  // the bytes its RECEIVE messages counted
  std::vector<std::string> lines, errors;
  bool closeSeen = false;  // an ERROR said that its peer closed or reset
  std::string closeLine;
  bool peerGone = false;  // its peer closed or reset
  // Its link ended by a step (RESET, DELETE, the peer's close, the macro's
  // end, a CONNECT elsewhere): the peer writes no more.
  bool itemGone = false;
  bool stalled = false;   // its peer has stalled once
  bool stalling = false;  // it stalls now: a SEND with W does not make it read
  bool cutUnnamed = false;  // a SEND with W was cut and no line counted what went
  int sends = 0;
  size_t notSent = 0;       // the bytes RESET, DELETE or the end counted as not sent
  std::string notSentText;  // and how they said it
  std::vector<size_t> sentEnds;  // where each message of model.sent ends
  bool halfCloseAfterBigSend = false, bigSendDone = false;
  char end = 0;
  size_t writeEnd = 0;  // where the peer's writes end: its end may cut the last message
  // The ERROR lines a step's answer is to be followed by, and from which of
  // `errors` on; those the next step is to be followed by.
  std::vector<std::string> awaitedErrors, nextErrors;
  size_t awaitedFrom = 0;
  bool endQueued = false;  // the macro ends while its sends wait
  bool clearLate = false;  // the macro frees a dropped message once the one behind it came
};

// One schedule: drawn step by step from its seed and the model's state, run
// against the item in lockstep, checked at every step.
class CSchedule {
 public:
  CSchedule(uint64_t seed, bool huge, EWorld world, EStallEnd stallEnd = EStallEnd::kRead,
            EKind force = EKind::kDrawn)
      : m_random(seed),
        m_nSeed(seed),
        m_bHuge(huge),
        m_world(world),
        m_stallEnd(stallEnd),
        m_force(force),
        m_bJoinRefusals(force == EKind::kJoinRefused) {}
  // Memory refuses the join of a message's blocks in some RECEIVEs.
  void RefuseJoins() { m_bJoinRefusals = true; }

  // Empty when every step did what the model says; else what differed.
  std::string Run() {
    const bool two = m_world == EWorld::kTwoItems;
    if (m_world == EWorld::kStream || m_world == EWorld::kStall || two) Draw();
    if (two) {
      m_link = &m_links[1];
      Draw();
      m_link = &m_links[0];
    }
    // The second listener takes j, or the link of a CONNECT to other endpoints.
    platform::LoopbackListener data, other, control;
    m_pOther = &other;
    m_pData = &data;
    CInterpreterFixture fixture;
    if (!fixture.Load(kDriver)) return "the driver did not load";
    m_pFixture = &fixture;
    const auto port = [](const platform::LoopbackListener& listener) { return std::to_wstring(listener.Port()); };
    auto run = std::async(std::launch::async, [&] {
      return fixture.Run(L"ipmodel " + port(data) + L" " + (two ? port(other) : L"0") + L" " + port(control) + L" " +
                         std::to_wstring(m_world == EWorld::kStall ? kStallTimeout : kSendTimeout));
    });
    m_nControl = control.Accept();
    m_links[0].peer = AddPeer(data.Accept());
    if (two) m_links[1].peer = AddPeer(other.Accept());
    // The links are up, and each item knows it.
    for (size_t k = 0; k < (two ? 2 : 1); ++k) {
      m_link = &m_links[k];
      Command("connected");
    }
    m_link = &m_links[0];
    if (m_failure.empty()) {
      if (m_world == EWorld::kBurst)
        PlayBurst();
      else if (m_world == EWorld::kDeafReset)
        PlayDeafReset();
      else if (m_world == EWorld::kDeafClose)
        PlayDeafClose();
      else if (m_world == EWorld::kLinks)
        PlayLinks();
      else if (two)
        PlayTwo();
      else
        Play();
    }
    if (m_failure.empty()) Finish();
    if (!m_failure.empty()) {
      // The macro ends whatever happened; the peers' end lets a blocked item go.
      for (const auto& peer : m_peers) peer->Close(false);
      if (m_nControl >= 0) WriteControl("q");
    }
    run.wait();
    // What the end could not send, item by item.
    for (const CShellEnv::SUnwritten& unwritten : fixture.Env().End())
      for (SLink& link : m_links)
        if (unwritten.m_strWhat == L"item " + platform::FromUtf8(link.name))
          link.notSent += NotSent(platform::ToUtf8(unwritten.m_strProblem));
    for (SLink& link : m_links) {
      if (!m_failure.empty() || !link.peer) continue;
      m_link = &link;
      link.peer->SetReading(true);
      CheckSent(*link.peer);
    }
    m_peers.clear();
    if (m_nControl >= 0) close(m_nControl);
    return m_failure.empty() ? std::string() : m_failure + "\n  steps: " + m_log;
  }
  // The kinds of step it took ("W" a write, "h!room" a RECEIVE /H whose room memory refused ...).
  const std::vector<std::string>& Kinds() const { return m_kinds; }
  // The kinds of schedule it played.
  const std::set<EKind>& Played() const { return m_played; }

 private:
  // The messages and how the stream is cut into writes.
  void Draw() {
    // Memory refusing joins meets more messages.
    const int count = (m_force == EKind::kJoinRefused ? 8 : 2) + static_cast<int>(m_random() % 6);
    // A message dropped as it arrives comes first: the macro meets it.
    const int hugeAt = !m_bHuge ? -1 : Drops() ? 0 : static_cast<int>(m_random() % count);
    for (int id = 0; id < count; ++id) {
      const unsigned kind = m_random() % 100;
      if (id == hugeAt)
        m_link->model.Add(true, HeaderFrame(TextBody(id, kHuge)));
      // Memory refusing joins meets messages behind sound headers.
      else if (m_force == EKind::kJoinRefused)
        m_link->model.Add(true, HeaderFrame(TextBody(id, DrawSize())));
      else if (kind < 25)
        m_link->model.Add(false, TextBody(id, DrawSize()));
      else if (kind < 55)
        m_link->model.Add(true, HeaderFrame(TextBody(id, DrawSize())));
      else if (kind < 75)
        m_link->model.Add(true, ValueFrame());
      else
        m_link->model.Add(true, BadFrame(TextBody(id, DrawSize())));
    }
    // A message comes behind the long one, which a macro that frees late
    // must not lose.
    if (hugeAt == count - 1) m_link->model.Add(true, HeaderFrame(TextBody(count, 40)));
    // A big SEND the peer does not read, then its half-close: it goes on
    // reading.
    m_link->halfCloseAfterBigSend = !m_bHuge && m_random() % 3 == 0;
    m_link->end = m_link->halfCloseAfterBigSend ? 'H' : !m_bHuge && m_random() % 4 == 0 ? "HXR"[m_random() % 3] : 0;
    // The peer's end may cut its last message short.
    m_link->writeEnd = m_link->model.stream.size();
    const SMessage& last = m_link->model.messages.back();
    if (m_link->end && last.end - last.start > 1 && m_random() % 2 == 0)
      m_link->writeEnd = last.start + 1 + m_random() % (last.end - last.start - 1);
  }

  size_t DrawSize() {
    const unsigned kind = m_random() % 20;
    if (kind < 8) return 1 + m_random() % 60;
    if (kind < 17) return 1 + m_random() % 4096;
    return (size_t{64} << 10) + m_random() % (size_t{5} << 19);
  }

  static std::string TextBody(int id, size_t size) {
    std::string body = "m" + std::to_string(id) + "\n";
    while (body.size() + 1 < size) body += std::string(std::min<size_t>(999, size - body.size() - 1), 'x') + "\n";
    return body + '\0';
  }

  // An integer message behind its header: whole values of its width, or
  // values cut short, or no end delimiter.
  std::string ValueFrame() {
    const unsigned kind = m_random() % 10;
    const uint32_t width = kind < 6 ? std::array{1u, 2u, 4u}[m_random() % 3] : std::array{2u, 4u}[m_random() % 2];
    size_t bytes = width * (m_random() % 8 == 0 ? m_random() % 40000 : m_random() % 200);
    if (kind >= 6 && kind < 9) bytes += 1 + m_random() % (width - 1);
    std::string body;
    for (size_t i = 0; i < bytes; ++i) body += static_cast<char>(m_random() & 0xFF);
    body += kind == 9 ? '*' : '\0';
    return Header(13, static_cast<uint32_t>(13 + body.size()), width, kValueCounts) + body;
  }

  // A text message behind a header that is wrong, or that announces a
  // length other than its message's.
  std::string BadFrame(const std::string& body) {
    const uint32_t length = static_cast<uint32_t>(kHeaderSize + body.size());
    std::string counts = kTextCounts;
    uint32_t headerLength = kHeaderSize, announced = length, width = 0;
    switch (m_random() % 12) {
      case 0:
      case 1:
        width = std::array{3u, 5u, 8u, 0x7878u, 0xFFFFu}[m_random() % 5];
        break;
      case 2:
      case 3:
        headerLength = std::array{0u, 13u, 14u, 16u, 0xFFFFFFFFu}[m_random() % 5];
        break;
      case 4:
      case 5:
        announced = std::array{0u, 1u, 14u}[m_random() % 3];
        break;
      case 6:
      case 7:
        counts[0] = static_cast<char>(1 + m_random() % 255);
        break;
      case 8:
      case 9:
        announced = length + 1 + static_cast<uint32_t>(m_random() % 5000);
        break;
      case 10:
        announced = static_cast<uint32_t>(kHeldLimit + 1 + m_random() % (size_t{8} << 20));
        break;
      default:
        announced = static_cast<uint32_t>(kHeaderSize + m_random() % body.size());
        break;
    }
    return Header(headerLength, announced, width, counts) + body;
  }

  void Play() {
    while (m_failure.empty() && Writing(*m_link)) PlayRound();
    PlayRest();
  }

  // Two items at once, each with its own peer and stream: their writes and
  // steps interleave, a SEND with W turning one item's events off while the
  // other's stay on; each is checked against its own model.
  void PlayTwo() {
    for (;;) {
      std::vector<size_t> writing;
      for (size_t k = 0; k < m_links.size(); ++k)
        if (Writing(m_links[k])) writing.push_back(k);
      if (writing.empty() || !m_failure.empty()) break;
      Use(writing[m_random() % writing.size()]);
      PlayRound();
    }
    for (size_t k = 0; k < m_links.size() && m_failure.empty(); ++k) {
      Use(k);
      PlayRest();
    }
  }

  // Whether the peer has more to write, to an item that is still there.
  static bool Writing(const SLink& link) { return !link.itemGone && link.model.written < link.writeEnd; }

  // A write of the next bytes, cut at a random byte, and the macro's steps.
  void PlayRound() {
    const size_t left = m_link->writeEnd - m_link->model.written;
    size_t n = 1 + m_random() % std::min<size_t>(left, m_random() % 4 == 0 ? 16 : 6000);
    if (left > (size_t{1} << 20) && m_random() % 2 == 0)
      n = std::min(left, (size_t{1} << 20) + m_random() % (left / 2));
    PeerWrite(n);
    for (int ops = static_cast<int>(m_random() % 3); ops > 0 && m_failure.empty(); --ops) MacroStep();
    if (m_world == EWorld::kStall && !m_link->stalled && !m_link->model.closed && m_failure.empty()) {
      m_link->stalled = true;
      Stall();
    }
    if (m_link->halfCloseAfterBigSend && !m_link->bigSendDone && m_random() % 4 == 0 && !m_link->model.closed) {
      m_link->bigSendDone = true;
      Send(false, 23);
    }
  }

  // Read what is left, as a macro would, with a few more steps; after the
  // peer's end too.
  void PlayRest() {
    // The peer writes no more to an item that went.
    if (m_link->itemGone) return;
    CStreamModel& m = m_link->model;
    for (int ops = 0; ops < 24 && m_failure.empty() && (m.Held() > 0 || m.dropping); ++ops) MacroStep();
    if (m_failure.empty() && m_link->end) PeerEnd(m_link->end);
    for (int ops = 0; ops < 8 && m_failure.empty() && m.Held() > 0; ++ops) MacroStep();
  }

  // The macro's next step, drawn among those a macro that knows the
  // protocol would take here. It frees as the README tells it: with /C (or
  // /C /A) right after a RECEIVE that answered 7 where EMSG names a
  // refusal, never after "no data" or "incomplete", never on EMSG alone.
  void MacroStep() {
    CStreamModel& m = m_link->model;
    if (m_link->clearLate) {
      // "a SEND without W turns them on": what came behind is read.
      if (m.deaf) return Send(false, 3);
      const SMessage* behind = m.At(m.dropUntil);
      if (behind && m.taken < behind->end && Writing(*m_link)) return;
      m_link->clearLate = false;
      m_played.insert(EKind::kDropClearLate);
      return Clear();
    }
    const unsigned pick = m_random() % 100;
    // Asking while nothing is held is worth a few steps, not most.
    if (m.Held() == 0 && !m.dropping && !m.deaf && pick >= 30) return;
    if (pick < 8 && !m.closed) return Send(false, std::array{3, 10, 16}[m_random() % 3]);
    if (pick < 12 && !m.closed) return Send(true, std::array{3, 10}[m_random() % 2]);
    const SMessage* front = m.At(m.consumed);
    const bool atHeader = front && front->start == m.consumed && front->header;
    if (!atHeader && m.FrontIsText()) return Receive(false, false);
    // Memory refusing joins meets RECEIVEs of one message.
    Receive(true, m_random() % 3 == 0 && m_force != EKind::kJoinRefused);
  }

  // Model steps.

  void PeerWrite(size_t n) {
    const size_t from = m_link->model.written;
    m_link->model.written += n;
    Note("W" + std::to_string(n));
    m_link->peer->Send(m_link->model.stream.substr(from, n));
    m_link->model.Take();
    AwaitKept();
    // Bytes dropped as they arrive tell nothing: the peer's writes have gone
    // at least, so that the item's socket holds no more than its buffers.
    if (m_failure.empty() && m_link->model.taken == m_link->model.written) {
      if (!m_link->peer->Flushed(Clock::now() + kStepLimit))
        Fail("the item did not take the peer's writes within the time-out");
      m_link->model.seams.insert(m_link->model.written);
    }
  }

  void Receive(bool header, bool all) {
    CStreamModel& m = m_link->model;
    // Memory refused at the rows of a large body, or the room of a long message.
    enum { kNone, kRows, kRoom, kJoin } refusal = kNone;
    size_t joinOver = SIZE_MAX;
    std::string expected;
    m.dropping = 0;
    m.frontWrong = false;
    m.refusal.clear();
    // "the first RECEIVE that finds nothing while the notifications are off
    // logs one line"
    if (m.deaf && m.Held() == 0 && !m.deafNamed && !m.closed) {
      m.deafNamed = true;
      m.lines.push_back(
          Ip() + " RECEIVE: nothing received since a SEND with W turned the socket's notifications off; what arrives "
          "waits in the socket until a SEND without W turns them on");
    }
    if (m.Held() == 0) {
      // "no data to receive"
      expected = "@rc 7 Receive: no data to receive";
    } else if (header) {
      // "With A, while received data remain, read the next message ...
      // into the same table (rows are appended after those of the previous
      // messages)"
      size_t rows = 0;
      std::string first;
      bool largeMet = false;
      for (;;) {
        const std::string_view held = m.HeldBytes();
        const SJudged judged = Judge(held);
        const size_t length = judged.length;
        if (judged.kind == SJudged::kShort) {
          // "A message whose header has not all arrived is an incomplete message"
          expected = "@rc 7 Receive: incomplete message";
          if (m.closed) RefuseCut(0, expected);
          break;
        }
        if (judged.kind == SJudged::kWrong) {
          // "a failure ends the command with "Receive: invalid header" after
          // the header's own message"; "After a refusal (any of these, or a
          // wrong header) the item's EMSG ... names it"
          expected = "@rc 7 Receive: invalid header";
          m.frontWrong = true;
          Refuse(expected);
          m_link->nextErrors = {"@error " + Ip() + " ERROR " + judged.wrong,
                                "@error " + Ip() + " ERROR Receive: invalid header"};
          break;
        }
        if (length > held.size() && m.closed) {
          RefuseCut(length, expected);
          break;
        }
        if (length > held.size()) {
          if (length > kHeldLimit && !m.reserved && (Drops() || m_random() % 3 != 0)) {
            // "A message longer than 64 MiB whose room memory refuses (7,
            // "Could not allocate enough memory"; the log says that it is
            // dropped as it arrives)"
            refusal = kRoom;
            expected = "@rc 7 Could not allocate enough memory";
            Refuse(expected);
            m.lines.push_back(Ip() + " RECEIVE: no memory for a message of " + std::to_string(length) +
                              " bytes; it is dropped as it arrives");
            m.dropUntil = m.consumed + length;
            m.dropping = length;
            m.consumed = m.taken;
            m.reserved = m.frontKnown = 0;
            m.frontNamed = false;
          } else {
            // "a message still arriving whose header an earlier RECEIVE /H
            // has read (one longer than the 64 MiB an item holds unread has
            // its room made then)"
            expected = "@rc 7 Receive: incomplete message";
            if (length > kHeldLimit) m.reserved = length;
            m.frontKnown = length;
          }
          break;
        }
        if (!all && m_bJoinRefusals && length > kControlFrames && length <= kHeldLimit) {
          // Blocks are no longer than 64 KiB, and none spans a seam: the
          // message is then joined.
          const auto seam = m.seams.upper_bound(m.consumed);
          const bool joined = length > kBlockLimit || (seam != m.seams.end() && *seam < m.consumed + length);
          // A schedule forced to meet them meets each kind where it first can.
          const bool forced = m_force == EKind::kJoinRefused;
          const unsigned draw = static_cast<unsigned>(m_random() % 3);
          if (joined && (forced ? !m_played.count(EKind::kJoinRefused) : draw == 0)) {
            // "so does one whose rows, or the join of the blocks it
            // arrived in, memory refuses (7, "Could not allocate enough
            // memory")"
            refusal = kJoin;
            joinOver = length - 1;
            expected = "@rc 7 Could not allocate enough memory";
            NameFront(length,
                      "no memory to join the blocks of a message of " + std::to_string(length) +
                          " bytes; it stays received",
                      expected);
            break;
          }
          // "A RECEIVE joins only the blocks of the message it reads":
          // memory that refuses more does not meet it, where more is held in
          // several blocks.
          const bool blocksBeyond = m.Held() > length && seam != m.seams.end() && *seam < m.taken;
          if (blocksBeyond && (forced ? !m_played.count(EKind::kJoinBeyond) : draw == 1)) {
            joinOver = length;
            m_played.insert(EKind::kJoinBeyond);
          }
        }
        const std::string_view message = held.substr(judged.headerLength, length - judged.headerLength);
        std::vector<std::string> read;
        if (judged.width == 0) {
          const std::string_view body = BodyOf(message, judged.end);
          if (body.size() >= kLargeBody && !largeMet) {
            largeMet = true;
            if (RowsRefused(length, expected)) {
              refusal = kRows;
              break;
            }
          }
          read = Rows(body, judged.separator);
        } else if (!ReadValues(message, judged, length, read, expected)) {
          break;
        }
        if (rows == 0 && !read.empty()) first = read[0];
        rows += read.size();
        m.Consume(length);
        if (!all || m.Held() == 0) {
          expected = rows == 0 ? "@rc 0 0" : "@rc 0 " + std::to_string(rows) + " " + first;
          break;
        }
      }
    } else {
      // "without /H it takes a text message up to its end delimiter or its
      // terminating zero, and everything that has arrived when neither has"
      const std::string_view held = m.HeldBytes();
      const size_t zero = held.find('\0');
      const size_t length = zero == std::string_view::npos ? held.size() : zero + 1;
      const std::string_view body = held.substr(0, zero == std::string_view::npos ? held.size() : zero);
      if (body.size() >= kLargeBody && RowsRefused(length, expected)) {
        refusal = kRows;
      } else {
        const auto rows = Rows(body);
        expected = rows.empty() ? "@rc 0 0" : "@rc 0 " + std::to_string(rows.size()) + " " + rows[0];
        m.Consume(length);
      }
    }
    if (refusal == kRows) platform::RefuseAllocations(platform::EAllocationSite::kIpRows, 1);
    if (refusal == kRoom) platform::RefuseAllocations(platform::EAllocationSite::kIpMessageRoom, 1);
    if (refusal == kJoin) m_played.insert(EKind::kJoinRefused);
    platform::RefuseAllocationsOver(platform::EAllocationSite::kIpJoin, joinOver);
    Step(std::string(header ? "h" : "r") + (header && all ? "a" : ""), expected,
         refusal == kRows ? "!rows" : refusal == kRoom ? "!room" : refusal == kJoin ? "!join" : "");
    // What the macro read: RC 7, and EMSG naming a refusal.
    const bool refused = m_rc.rfind("@rc 7 ", 0) == 0 && m_emsg != "Receive: no data to receive" &&
                         m_emsg != "Receive: incomplete message";
    platform::RefuseAllocations(platform::EAllocationSite::kIpRows, 0);
    platform::RefuseAllocations(platform::EAllocationSite::kIpMessageRoom, 0);
    platform::RefuseAllocationsOver(platform::EAllocationSite::kIpJoin, SIZE_MAX);
    m.Take();
    AwaitKept();
    if (!refused || !m_failure.empty()) return;
    // A message refused its room is dropped as it arrives: the macro may
    // free it only once the message behind it has come whole ("so the
    // message behind it is read whenever it came").
    if (refusal == kRoom &&
        (m_force == EKind::kDropClearLate || (m_force != EKind::kDropClearEarly && m_random() % 3 != 0))) {
      m_link->clearLate = true;
      return;
    }
    if (refusal == kRoom) m_played.insert(EKind::kDropClearEarly);
    // It frees there and then, one message or all.
    if (m_force != EKind::kDropClearEarly && m_random() % 100 < 15 &&
        ((m.AtBoundary(m.taken) && m.AtBoundary(m.consumed)) || m.frontKnown))
      ClearAll();
    else
      Clear();
  }

  // "Integer message: the end delimiter must be the last L3 bytes of the
  // message ... The values fill the bytes between the delimiters"; false
  // with the refusal where the message is refused.
  bool ReadValues(std::string_view message, const SJudged& judged, size_t length, std::vector<std::string>& rows,
                  std::string& expected) {
    const std::string end = judged.end.empty() ? std::string(1, '\0') : judged.end;
    if (message.size() < end.size() || message.substr(message.size() - end.size()) != end) {
      // "as does one with a header that has all arrived but lacks its start
      // or end delimiter"
      expected = "@rc 7 Receive: data invalid - end delimiter missing";
      NameFront(length,
                "the end delimiter of a message of " + std::to_string(length) + " bytes is missing; it stays received",
                expected);
      return false;
    }
    const size_t bytes = message.size() - end.size();
    if (bytes % judged.width != 0) {
      // "A message that has all arrived but whose value bytes are not whole
      // values of its width is refused ... and stays"
      expected = "@rc 7 Receive: data invalid - value bytes not whole values of the width";
      NameFront(length, "the values of a message of " + std::to_string(length) +
                            " bytes are not whole values of its width; it stays received", expected);
      return false;
    }
    // "1 and 2 bytes as signed numbers ...; 4 bytes as a signed 32-bit number"
    for (size_t at = 0; at < bytes; at += judged.width) {
      const uint32_t raw = GetLE(message, at, static_cast<int>(judged.width));
      const int64_t value = judged.width == 1   ? int64_t{static_cast<int8_t>(raw)}
                            : judged.width == 2 ? int64_t{static_cast<int16_t>(raw)}
                                                : int64_t{static_cast<int32_t>(raw)};
      rows.push_back(std::to_string(value));
    }
    return true;
  }

  // The message at the front, or its header, was cut by the end of the
  // connection: refused, and /C frees what came of it.
  void RefuseCut(size_t announced, std::string& expected) {
    const size_t came = m_link->model.Held();
    expected = "@rc 7 " + kCutText;
    NameFront(came, "the end of its connection cut a message" +
                        (announced != 0 ? " of " + std::to_string(announced) + " bytes" : std::string()) + " after " +
                        std::to_string(came) + " bytes; they stay received",
              expected);
  }

  // Whether the schedule draws memory that refuses the rows of a whole
  // message (its answer then).
  bool RowsRefused(size_t length, std::string& expected) {
    if (m_force != EKind::kRowsRefused && m_random() % 3 != 0) return false;
    m_played.insert(EKind::kRowsRefused);
    // "so does one whose rows ... memory refuses (7, "Could not allocate
    // enough memory"); each logs one line the first time"
    expected = "@rc 7 Could not allocate enough memory";
    NameFront(length, "no memory for the rows of a message of " + std::to_string(length) + " bytes; it stays received",
              expected);
    return true;
  }

  // "After a refusal (any of these, or a wrong header) the item's EMSG ...
  // names it until the next RECEIVE"
  void Refuse(const std::string& expected) { m_link->model.refusal = expected.substr(6); }

  // The refused message at the front: /C frees it whole; the log names it once.
  void NameFront(size_t length, const std::string& line, const std::string& expected) {
    m_link->model.frontKnown = length;
    Refuse(expected);
    if (!m_link->model.frontNamed) m_link->model.lines.push_back(Ip() + " RECEIVE: " + line);
    m_link->model.frontNamed = true;
  }

  void Clear() {
    CStreamModel& m = m_link->model;
    // The block /C frees where no length is known is the item's first, as
    // its NBYTES named it before.
    const auto model = [&] {
      // "so a macro that tests EMSG knows to free the message" (a count of
      // bytes not sent is the item's error of its own)
      if (!m.refusal.empty() && m_frontError != m.refusal && !NotSentNamed())
        Fail("EMSG before /C was \"" + m_frontError + "\", the refusal \"" + m.refusal + "\"");
      m.refusal.clear();
      if (m.dropping) {
        // "A message longer than 64 MiB whose room memory refuses ... is
        // being dropped already: the /C that follows answers 0, frees
        // nothing more and logs that the message is being dropped"
        m.lines.push_back(Ip() + " RECEIVE /C: the message of " + std::to_string(m.dropping) +
                          " bytes at the front is being dropped as it arrives; nothing more is freed");
        m.dropping = 0;
        return;
      }
      if (m.frontKnown) {
        // "RECEIVE /C frees a message refused ... whole, in however many
        // blocks it came (what is still to come of it is dropped as it arrives)"
        const size_t length = m.frontKnown;
        if (m.Held() < length) m.dropUntil = m.consumed + length;
        m.Consume(std::min(length, m.Held()));
      } else if (m.Held() > 0) {
        // "anything else (a message without header, or whose header is
        // wrong) it frees one block as it arrived": "one /C per block of up
        // to 64 KiB"
        const size_t block = std::strtoull(m_first.c_str(), nullptr, 10);
        const auto seam = m.seams.upper_bound(m.consumed);
        const size_t arrival = seam == m.seams.end() ? m.Held() : std::min(m.Held(), *seam - m.consumed);
        if (block == 0 || block > arrival || block > kBlockLimit)
          Fail("the first block held " + m_first + " bytes of the " + std::to_string(arrival) +
               " that came in one arrival, blocks up to " + std::to_string(kBlockLimit));
        if (m.frontWrong)
          // "the log names the bytes freed, counts the whole messages with a
          // header the item accepts that went with them and says that the
          // framing of every later message is lost until RESET"
          m.lines.push_back(Ip() + " RECEIVE /C: freed " + std::to_string(block) +
                            " bytes, the block that a wrong header begins, which tells no length to trust; whole "
                            "messages with a header the item accepts among them: " +
                            std::to_string(AcceptedMessages(m.HeldBytes().substr(0, block))) +
                            ", and the framing of every later message is lost until RESET");
        m.Consume(std::min(block, m.Held()));
      }
      m.reserved = m.frontKnown = 0;
      m.frontNamed = m.frontWrong = false;
    };
    Step("c", "@rc 0", "", model);
    m.Take();
    AwaitKept();
  }

  // The whole messages a RECEIVE /H would read in what a /C frees behind a
  // wrong header at its front, wherever they begin.
  static size_t AcceptedMessages(std::string_view freed) {
    size_t count = 0;
    for (size_t at = 1; at + 4 <= freed.size();) {
      const uint32_t field = GetLE(freed, at, 4);
      const SJudged judged = field == 15 || field == 13 ? Judge(freed.substr(at)) : SJudged{SJudged::kWrong};
      if (judged.kind == SJudged::kSound && judged.length <= freed.size() - at) {
        ++count;
        at += judged.length;
      } else {
        ++at;
      }
    }
    return count;
  }

  void ClearAll() {
    CStreamModel& m = m_link->model;
    // "RECEIVE /C /A frees all, and drops what is still to come of a
    // message refused for memory or still arriving (as for /C) as it arrives"
    if (m.frontKnown > m.Held()) m.dropUntil = m.consumed + m.frontKnown;
    m.Consume(m.Held());
    m.dropping = m.reserved = m.frontKnown = 0;
    m.frontNamed = m.frontWrong = false;
    m.refusal.clear();
    Step("a", "@rc 0");
    m.Take();
    AwaitKept();
  }

  // A SEND of 2^doublings bytes of one letter (each SEND its own); with W
  // the peer reads meanwhile unless it stalls.
  void Send(bool wait, int doublings) {
    CStreamModel& m = m_link->model;
    const char letter = static_cast<char>('a' + m_link->sends++ % 26);
    const std::string message = std::string(size_t{1} << doublings, letter) + std::string("\n\0", 2);
    const bool closed = m.closed;
    if (closed) m.refusal.clear();
    if (wait && !m_link->stalling) m_link->peer->SetReading(true);
    const auto model = [&] {
      if (closed) {
        if (m_rc != "@rc 7 Send: Not connected") Fail("a SEND after the end gave \"" + m_rc + "\"");
        return;
      }
      // "with W the notifications go off, without W on again"
      m.deaf = wait;
      if (!wait) m.deafNamed = false;
      if (m_rc.rfind("@rc 0 ", 0) == 0) return Sent(message);
      // A SEND with W of which nothing went within the time-out is dropped,
      // so that a macro that sends again does not send it twice.
      if (wait && m_rc == "@rc 7 " + platform::ToUtf8(platform::SocketErrorText(EWOULDBLOCK))) return;
      if (!wait || m_rc != "@rc 7 Send: not all bytes were sent")
        return Fail("\"" + std::string(wait ? "w " : "s ") + std::to_string(doublings) + "\" gave \"" + m_rc + "\"");
      // Cut by its time-out: "one log line gives the count" and the rest
      // goes before the next message.
      Sent(message);
      const std::string tail = " of " + std::to_string(message.size()) +
                               " bytes went; the rest goes before the next message";
      for (size_t at = m.lines.size(); at < m_link->lines.size(); ++at) {
        const std::string& line = m_link->lines[at];
        if (line.rfind("i: ", 0) == 0 && line.size() > tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
          const size_t went = std::strtoull(line.c_str() + 3, nullptr, 10);
          if (went == 0 || went >= message.size()) Fail("a cut SEND logged \"" + line + "\"");
          m.lines.push_back(line);
          return;
        }
      }
      m_link->cutUnnamed = true;
    };
    Step(std::string(wait ? "w\n" : "s\n") + std::to_string(doublings) + "\n" + letter, "@rc ", "", model, true);
    m.Take();
    AwaitKept();
  }

  void Sent(const std::string& message) {
    m_link->model.sent += message;
    m_link->sentEnds.push_back(m_link->model.sent.size());
  }

  // Where what the peer got leaves what the SENDs sent, in their messages;
  // empty where it is a start of it.
  std::string Divergence(const std::string& received) const {
    return DivergenceOf(m_link->model.sent, m_link->sentEnds, received);
  }

  // The peer reads again: what the SENDs sent comes whole, in order.
  void AwaitPeer() {
    const std::string received = m_link->peer->AwaitReceived(m_link->model.sent, Clock::now() + kStepLimit);
    const std::string wrong = Divergence(received);
    if (!wrong.empty())
      Fail(wrong);
    else if (received.size() < m_link->model.sent.size())
      Fail("the peer got " + std::to_string(received.size()) + " of the " + std::to_string(m_link->model.sent.size()) +
           " bytes sent within the time-out");
    else if (m_link->cutUnnamed)
      Fail("a SEND with W cut by its time-out logged no count of what went");
  }

  // The peer stops reading, or reads a few KiB at a time: a SEND with W of
  // 8 MiB is cut by the time-out, sends queue behind it (a SEND with W among
  // them), and the link ends as the schedule says.
  void Stall() {
    m_link->stalling = true;
    const bool slow = m_random() % 2 == 0;
    Note(slow ? "slow" : "stall");
    m_link->peer->LimitReceiveBuffer();
    m_link->peer->SetPace(slow ? CPeer::EPace::kSlow : CPeer::EPace::kStalled);
    Send(true, 23);
    for (int n = 1 + static_cast<int>(m_random() % 3); n > 0 && m_failure.empty(); --n)
      Send(false, std::array{3, 10, 20}[m_random() % 3]);
    if (m_failure.empty() && m_random() % 2 == 0) {
      Send(true, 10);
      if (m_failure.empty()) Send(false, 3);
    }
    m_link->stalling = false;
    if (!m_failure.empty()) return;
    // The peer reads again (after a CONNECT to the same endpoints, which
    // keeps the link and its queue), or the link ends while sends wait:
    // what did not go is counted.
    switch (m_stallEnd) {
      case EStallEnd::kRead:
        if (m_random() % 2 == 0) Step("connect", "@rc 0");
        Note("read");
        m_link->peer->SetPace(CPeer::EPace::kFull);
        return AwaitPeer();
      case EStallEnd::kReset:
        return EndWhileStalled("reset");
      case EStallEnd::kDelete:
        return EndWhileStalled("delete");
      case EStallEnd::kPeerReset:
        return PeerResetWhileStalled();
      case EStallEnd::kPeerClose:
        return PeerCloseWhileStalled();
      case EStallEnd::kMacroEnd:
        // The end sends on within the time-out and names what did not go.
        Note("end");
        m_link->endQueued = m_link->itemGone = m_link->model.closed = true;
        return;
      case EStallEnd::kConnectElsewhere:
        return ConnectElsewhere();
    }
  }

  // The peer closes (a FIN, not a reset) while sends wait and it reads
  // nothing: the item's ERROR says so, it sends on within its time-out, and
  // an ERROR counts what could not go; the peer reads what went at the end.
  void PeerCloseWhileStalled() {
    Note("F");
    m_link->peer->SetPace(CPeer::EPace::kStalled);
    m_link->peer->HalfClose();
    m_link->model.closed = m_link->itemGone = true;
    const Clock::time_point deadline = Clock::now() + kStepLimit;
    while (m_failure.empty() && !m_link->closeSeen)
      if (!Collect(deadline)) return Fail("no ERROR followed the peer's close within the time-out");
    if (m_link->closeLine != kClosedText) return Fail("the peer's close came as \"" + m_link->closeLine + "\"");
    // The count, where some did not go, came before the answer.
    Command("ping");
  }

  // CONNECT to other endpoints while sends wait: within the time-out what
  // they left goes to the old peer, an ERROR counts what did not, and that
  // peer, reading again, gets the rest of what went; the new peer gets only
  // what is sent to it.
  void ConnectElsewhere() {
    Note("connect-other");
    const std::string rc = Command("connect\n" + std::to_string(m_pOther->Port()));
    if (!m_failure.empty()) return;
    if (rc != "@rc 0") return Fail("CONNECT to other endpoints with sends queued gave \"" + rc + "\"");
    CPeer* old = m_link->peer;
    m_link->peer = AddPeer(m_pOther->Accept());
    // It may send once it knows it is connected and its socket says so:
    // the driver waits for the one and asks again until the other. By the
    // SEND's answer the ERROR of the old link's count has come too.
    Command("connected");
    Note("s 3 z");
    const std::string sent = Command("s\n3\nz");
    if (sent.rfind("@rc 0 ", 0) != 0) return Fail("a SEND to the new peer gave \"" + sent + "\"");
    old->SetPace(CPeer::EPace::kFull);
    CheckSent(*old);
    // What the new link is to carry.
    m_link->model.sent.clear();
    m_link->sentEnds.clear();
    m_link->errors.clear();
    m_link->model.closed = false;
    m_link->itemGone = true;
    Sent(std::string(8, 'z') + std::string("\n\0", 2));
  }

  // RESET or DELETE while the peer stalls: within the send time-out what
  // sends left goes, the answer counts what did not, and the peer, reading
  // again, gets the rest of what went.
  void EndWhileStalled(const std::string& op) {
    Note(op);
    const std::string rc = Command(op);
    m_log += "(" + rc + ") ";
    if (!m_failure.empty()) return;
    const bool counted = rc.find(" bytes not sent to 127.0.0.1 port ") != std::string::npos;
    if (rc.rfind("@rc 0", 0) != 0 && (rc.rfind("@rc 7 ", 0) != 0 || !counted))
      return Fail("\"" + op + "\" with sends queued gave \"" + rc + "\"");
    // RESET's count may come as the item's ERROR too: CheckSent reads it once.
    m_link->notSent = NotSent(rc);
    if (m_link->notSent != 0)
      m_link->notSentText = rc.substr(rc.find(std::to_string(m_link->notSent) + " bytes not sent"));
    m_link->model.closed = m_link->itemGone = true;
    m_link->peer->SetPace(CPeer::EPace::kFull);
  }

  // The peer resets while sends wait: the item's ERROR says so, what the
  // peer got is a start of what was sent, and no more than what the item
  // counts as not sent is missing.
  void PeerResetWhileStalled() {
    Note("R");
    const std::string received = m_link->peer->Received();
    m_link->peer->Reset();
    m_link->model.closed = m_link->itemGone = m_link->peerGone = true;
    const Clock::time_point deadline = Clock::now() + kStepLimit;
    while (m_failure.empty() && !m_link->closeSeen)
      if (!Collect(deadline)) return Fail("no ERROR followed the peer's reset within the time-out");
    size_t counted = 0;
    for (const std::string& line : m_link->errors)
      if (m_link->notSentText.empty() || !line.ends_with(m_link->notSentText)) counted += NotSent(line);
    if (const std::string wrong = Divergence(received); !wrong.empty()) return Fail(wrong);
    if (received.size() + counted > m_link->model.sent.size())
      Fail("the peer got " + std::to_string(received.size()) + " bytes and " + std::to_string(counted) +
           " were counted as not sent, of " + std::to_string(m_link->model.sent.size()));
  }

  // A SEND with W turns the events off, the peer resets: the item idles
  // until a SEND without W turns them on, which meets the reset.
  void PlayDeafReset() {
    Send(true, 3);
    if (!m_failure.empty()) return;
    Note("R");
    m_link->peer->Reset();
    m_link->peerGone = true;
    const double share = BusiestThreadShare(milliseconds(2000));
    if (share >= 0.10)
      return Fail("with its events off, after its peer's reset, an idle item's thread used " +
                  std::to_string(static_cast<int>(share * 100)) + " % of a core over 2 s");
    const size_t errors = m_link->errors.size();
    Step("s\n3\nz", "@rc ", "", {}, true);
    const Clock::time_point deadline = Clock::now() + kStepLimit;
    while (m_failure.empty() && m_link->errors.size() == errors)
      if (!Collect(deadline)) Fail("the SEND after the reset brought no ERROR within the time-out");
    m_link->model.closed = true;
  }

  // A SEND with W turns the events off; the peer reads it, sends whole
  // messages, which wait in the item's socket, and closes plainly. The
  // macro's CONNECT or SEND right after takes the end as the item's events
  // would: what the peer sent comes first, then the close's ERROR, and
  // the statement answers 7 ("connection closed by the peer"), not 0 on a
  // dead link. The macro then connects again as the README tells it (a
  // SEND after the CONNECT's 7 is not connected, RESET then CONNECT
  // connects), reads the messages the old link brought and sends to the
  // new peer, which gets it.
  void PlayDeafClose() {
    m_played.insert(EKind::kDeafClose);
    CStreamModel& m = m_link->model;
    m_link->peer->SetReading(true);
    Send(true, 3);
    if (!m_failure.empty()) return;
    AwaitPeer();
    for (int id = 0, count = 1 + static_cast<int>(m_random() % 3); id < count; ++id)
      m.Add(true, HeaderFrame(TextBody(id, 8 + m_random() % 2000)));
    PeerWrite(m.stream.size());
    if (m_failure.empty() && !m_link->peer->Flushed(Clock::now() + kStepLimit))
      Fail("the peer's messages did not go within the time-out");
    if (!m_failure.empty()) return;
    Note("F");
    m_link->peer->CloseDescriptor();
    m_link->peerGone = true;
    // The close reaches the item's socket at once on the loopback; a
    // little more for busy cores.
    std::this_thread::sleep_for(milliseconds(100));
    // The item takes what waited, and the end after it.
    const auto takeEnd = [&] {
      m.deaf = false;
      m.closed = true;
      m.kept += m.written - m.taken;
      m.taken = m.written;
      m.emsg = kClosedText;
    };
    const bool connectFirst = m_nSeed % 2 == 0;
    const bool wait = m_random() % 2 == 0;
    if (connectFirst) {
      Step("connect", "@rc 7", "", takeEnd);
      if (m_failure.empty() && m_emsg != kClosedText)
        Fail("CONNECT after the peer's close left EMSG \"" + m_emsg + "\"");
      if (m_failure.empty()) Send(wait, 3);
      if (m_failure.empty()) Step("reset", "@rc 0", "", {}, true);
    } else {
      Step(std::string(wait ? "w" : "s") + "\n3\nz", "@rc 7 " + kClosedText, "", takeEnd);
    }
    if (!m_failure.empty()) return;
    AwaitKept();
    const Clock::time_point deadline = Clock::now() + kStepLimit;
    while (m_failure.empty() && !m_link->closeSeen)
      if (!Collect(deadline)) Fail("no ERROR followed the end the statement took");
    if (m_failure.empty() && m_link->closeLine != kClosedText)
      Fail("the peer's close came as \"" + m_link->closeLine + "\"");
    Step("connect", "@rc 0");
    if (!m_failure.empty()) return;
    SLink& link = *m_link;
    link.peer = AddPeer(m_pData->Accept());
    link.peer->SetReading(true);
    Command("connected");
    link.model.sent.clear();
    link.sentEnds.clear();
    link.errors.clear();
    link.peerGone = link.closeSeen = false;
    link.closeLine.clear();
    m.closed = false;
    // "Whole messages that came before a close stay readable."
    for (int ops = 0; ops < 8 && m_failure.empty() && m.Held() > 0; ++ops) Receive(true, false);
    if (m_failure.empty() && m.Held() > 0) Fail("the messages the old link brought were not all read");
    if (m_failure.empty()) Send(false, 3);
  }

  // A run over several connections: the peer streams messages, cut into
  // writes anywhere, while the macro reads and sends; each connection ends
  // by the peer's close, half-close or reset at any byte of a message
  // (inside a header, inside a body, between messages, in the midst of its
  // own talk), by the macro's RESET or a CONNECT to other endpoints while
  // the peer talks, by the framing loss that a header which does not agree
  // with itself brings, or by the macro's end while the peer talks; some
  // end while sends wait for a peer that reads nothing. The macro then
  // connects again as the README tells it and the peer accepts and streams
  // on. A message cut by an end is refused; the macro frees it with /C at
  // once or only once the next connection's first message has come whole.
  void PlayLinks() {
    const int connections = 2 + static_cast<int>(m_random() % 3);
    m_link->peer->SetReading(true);
    for (int c = 0; c < connections && m_failure.empty(); ++c) PlayConnection(c + 1 == connections);
    if (m_failure.empty() && !m_deferred.empty()) Fail(m_deferred);
  }

  // One connection's stream and how it ends ("F" the peer's close, "H" its
  // half-close, "R" its reset, "r" RESET, "e" a CONNECT to other endpoints,
  // "q" the macro's end).
  void PlayConnection(bool last) {
    SSegment& seg = m_segments.emplace_back();
    const int count = 1 + static_cast<int>(m_random() % 5);
    int wrongAt = m_random() % 5 == 0 ? static_cast<int>(m_random() % count) : -1;
    // A schedule that is to meet another kind keeps its framing.
    if (m_force == EKind::kFramingReset)
      wrongAt = static_cast<int>(m_random() % count);
    else if (m_force != EKind::kDrawn)
      wrongAt = -1;
    for (int id = 0; id < count; ++id) {
      const std::string body = TextBody(m_nNextId++, DrawSize());
      const size_t start = seg.stream.size();
      seg.stream += id == wrongAt ? SelfContradictingFrame(body) : HeaderFrame(body);
      seg.messages.push_back({true, start, seg.stream.size()});
    }
    char end = last ? "FHRrq"[m_random() % 5] : "FHRre"[m_random() % 5];
    const bool peerEndForced =
        m_force == EKind::kCutInHeader || m_force == EKind::kCutInBody || m_force == EKind::kEndBetween;
    if (peerEndForced) end = "FHR"[m_random() % 3];
    const bool peerEnds = end == 'F' || end == 'H' || end == 'R';
    // The peer's end cuts its last message anywhere, or comes between
    // messages, or in the midst of its own talk.
    bool talks = peerEnds ? m_random() % 3 == 0 : m_random() % 3 != 0;
    if (m_force == EKind::kCloseWhileTalking)
      talks = true;
    else if (peerEndForced)
      talks = false;
    seg.writeEnd = seg.stream.size();
    const SMessage& lastMessage = seg.messages.back();
    const bool cutForced = m_force == EKind::kCutInHeader || m_force == EKind::kCutInBody;
    if (peerEnds && !talks && m_force != EKind::kEndBetween && (cutForced || m_random() % 3 != 0)) {
      const size_t length = lastMessage.end - lastMessage.start;
      const bool inHeader =
          m_force == EKind::kCutInHeader || (m_force != EKind::kCutInBody && m_random() % 2 == 0);
      const size_t offset = inHeader                         ? 1 + m_random() % (kHeaderSize - 1)
                            : m_force == EKind::kCutInBody ? kHeaderSize + 1 + m_random() % (length - kHeaderSize - 1)
                                                           : 1 + m_random() % (length - 1);
      seg.writeEnd = lastMessage.start + offset;
    }
    Note("<" + std::string(1, end) + (talks ? "+talk" : "") + ">");
    while (m_failure.empty() && seg.written < seg.writeEnd && !m_bFramingLost) {
      const size_t left = seg.writeEnd - seg.written;
      PeerWriteLinks(1 + m_random() % std::min<size_t>(left, m_random() % 4 == 0 ? 16 : 70000));
      for (int ops = static_cast<int>(m_random() % 3); ops > 0 && m_failure.empty() && !m_bFramingLost; --ops)
        MacroStepLinks();
    }
    if (m_failure.empty() && !m_bFramingLost && m_random() % 2 == 0)
      for (int ops = 0; ops < 12 && m_failure.empty() && !m_bFramingLost && FrontHeld() > 0; ++ops) MacroStepLinks();
    if (!m_failure.empty()) return;
    if (m_bFramingLost) return ResetAfterFramingLoss();
    if (peerEnds && seg.writeEnd < seg.stream.size())
      m_played.insert(seg.writeEnd - lastMessage.start < kHeaderSize ? EKind::kCutInHeader : EKind::kCutInBody);
    else if (peerEnds && !talks)
      m_played.insert(EKind::kEndBetween);
    if (talks) m_played.insert(EKind::kCloseWhileTalking);
    // Sends wait for a peer that reads nothing, for the end to meet.
    if (m_random() % 2 == 0) QueueSends();
    if (!m_failure.empty()) return;
    if (talks) m_link->peer->StartChatter(m_random());
    if (peerEnds) return PeerEndsLink(end, talks, last);
    // The peer reads again while the item closes, well within its time-out.
    m_link->peer->ReadAfter(milliseconds(100 + m_random() % 900));
    if (end == 'q') {
      Note("end");
      m_link->endQueued = true;
      return;
    }
    ItemEndsLink(end, last);
  }

  // A header that does not agree with itself: it tells no length to trust.
  std::string SelfContradictingFrame(const std::string& body) {
    const uint32_t length = static_cast<uint32_t>(kHeaderSize + body.size());
    if (m_random() % 2 == 0) return Header(kHeaderSize, length, std::array{3u, 5u, 8u}[m_random() % 3], kTextCounts) + body;
    return Header(std::array{14u, 16u}[m_random() % 2], length, 0, kTextCounts) + body;
  }

  // The segment a RECEIVE reads: the oldest with bytes held, or the one of
  // the connection now; those read up to an end the item knows are gone.
  SSegment* FrontSegment() {
    while (m_segments.size() > 1 && m_segments.front().ended && m_segments.front().Held() == 0)
      m_segments.pop_front();
    return m_segments.empty() ? nullptr : &m_segments.front();
  }
  size_t FrontHeld() {
    const SSegment* seg = FrontSegment();
    return seg ? seg->Held() : 0;
  }

  void PeerWriteLinks(size_t n) {
    SSegment& seg = m_segments.back();
    Note("W" + std::to_string(n));
    m_link->peer->Send(seg.stream.substr(seg.written, n));
    seg.written += n;
    m_nTakenTotal += n;
    AwaitTaken();
    if (m_failure.empty() && !m_link->peer->Flushed(Clock::now() + kStepLimit))
      Fail("the item did not take the peer's writes within the time-out");
    ClearLateIfDue();
  }

  // Waits until the item's RECEIVE messages counted all it was written.
  void AwaitTaken() {
    const Clock::time_point deadline = ReadDeadline(m_nTakenTotal - std::min(m_link->got, m_nTakenTotal));
    while (m_failure.empty() && m_link->got < m_nTakenTotal)
      if (!Collect(deadline)) Fail("the item took " + std::to_string(m_link->got) + " bytes of " +
                                   std::to_string(m_nTakenTotal) + " within the time-out");
    if (m_link->got > m_nTakenTotal)
      Fail("the item took " + std::to_string(m_link->got) + " bytes, the peer wrote " + std::to_string(m_nTakenTotal));
  }

  // The bytes the item took of its peer's talk, once the connection ended:
  // they stand in the segment behind the messages.
  void TakeChatter(SSegment& seg) {
    Command("ping");
    if (!m_failure.empty() || m_link->got <= m_nTakenTotal) return;
    const size_t talk = m_link->got - m_nTakenTotal;
    seg.stream = seg.stream.substr(0, seg.written) + Chatter(0, talk);
    seg.written = seg.writeEnd = seg.stream.size();
    m_nTakenTotal += talk;
    Note("talk" + std::to_string(talk));
  }

  void MacroStepLinks() {
    if (m_bLateClear) return;
    const unsigned pick = m_random() % 100;
    if (pick < 10 && !m_segments.back().ended) return SendLinks(std::array{3, 10, 16}[m_random() % 3]);
    if (FrontHeld() == 0 && pick >= 30) return;
    ReceiveLinks();
  }

  // RECEIVE /H at the front, as the README's rules and the ends of the
  // connections say; a refusal is freed with /C at once or late.
  void ReceiveLinks() {
    SSegment* seg = FrontSegment();
    const SLinksReceive model = ModelLinksReceive(seg);
    const std::string& expected = model.expected;
    LinksStep("h", expected, model.lines);
    if (!m_failure.empty()) return;
    if (!m_deferred.empty()) return Fail(m_deferred);
    if (expected.rfind("@rc 7 ", 0) == 0 && m_emsg != expected.substr(6))
      return Fail("EMSG after \"h\" was \"" + m_emsg + "\", the answer \"" + expected.substr(6) + "\"");
    if (model.whole) seg->consumed += model.length;
    if (model.wrong) return ClearWrongHeader();
    if (model.cut) {
      m_nCutBytes = seg->Held();
      m_bLateClear = true;
      if (m_random() % 2 == 0) ClearLinks();
    }
  }

  // "and `/C` frees exactly those"
  void ClearLinks() {
    m_bLateClear = false;
    LinksStep("c", "@rc 0", {});
    if (!m_failure.empty()) return;
    // EMSG "names it until the item's next error": the count of what the
    // link's end left unsent ("N bytes not sent to ...") may come meanwhile.
    if (m_frontError != kCutText && NotSent(m_frontError) == 0)
      return Fail("EMSG before /C was \"" + m_frontError + "\", the refusal \"" + kCutText + "\"");
    SSegment* seg = FrontSegment();
    if (seg) seg->consumed += m_nCutBytes;
  }

  // A late /C comes once the message behind the cut one has come whole,
  // or all that its connection brings.
  void ClearLateIfDue() {
    if (!m_bLateClear || !m_failure.empty() || m_segments.size() < 2) return;
    const SSegment& next = m_segments[1];
    if (next.written >= std::min(next.messages.front().end, next.writeEnd)) ClearLinks();
  }

  // /C of a header that does not agree with itself: the log says that the
  // framing is lost until RESET.
  void ClearWrongHeader() {
    SSegment& seg = *FrontSegment();
    LinksStep("c", "@rc 0", {"the framing of every later message is lost until RESET"});
    if (!m_failure.empty()) return;
    const size_t block = std::strtoull(m_first.c_str(), nullptr, 10);
    if (block == 0 || block > seg.Held() || block > kBlockLimit)
      return Fail("/C of a wrong header freed a first block of " + m_first + " of the " + std::to_string(seg.Held()) +
                  " bytes held");
    const std::string expected = "IP i RECEIVE /C: freed " + std::to_string(block) +
                                 " bytes, the block that a wrong header begins, which tells no length to trust; "
                                 "whole messages with a header the item accepts among them: " +
                                 std::to_string(AcceptedMessages(seg.HeldBytes().substr(0, block))) +
                                 ", and the framing of every later message is lost until RESET";
    if (m_link->lines.back() != expected) return Fail("/C logged \"" + m_link->lines.back() + "\", the model \"" + expected + "\"");
    seg.consumed += block;
    m_bFramingLost = true;
  }

  // "RESET then frees all that connection left (one line in the log
  // counts the bytes); what later connections brought stays", and CONNECT
  // connects: the next RECEIVE reads the next connection's messages. The
  // line is checked after that RECEIVE, which shows what RESET left.
  void ResetAfterFramingLoss() {
    m_bFramingLost = false;
    m_played.insert(EKind::kFramingReset);
    SSegment& lost = *FrontSegment();
    const size_t left = lost.Held();
    LinksStep("reset", "@rc 0", {std::to_string(left)}, true, true);
    if (!m_failure.empty()) return;
    lost.consumed = lost.written;
    m_segments.back().ended = true;
    Reconnect(m_random() % 2 == 0);
  }

  // Sends without W of a few MiB that a peer that reads nothing leaves queued.
  void QueueSends() {
    Note("stall");
    m_link->peer->LimitReceiveBuffer();
    m_link->peer->SetReading(false);
    for (int n = 1 + static_cast<int>(m_random() % 3); n > 0 && m_failure.empty(); --n)
      SendLinks(18 + static_cast<int>(m_random() % 3));
  }

  void SendLinks(int doublings) {
    const char letter = static_cast<char>('a' + m_link->sends++ % 26);
    const std::string message = std::string(size_t{1} << doublings, letter) + std::string("\n\0", 2);
    LinksStep("s\n" + std::to_string(doublings) + "\n" + letter, "@rc 0 ", {}, true);
    if (m_failure.empty()) Sent(message);
  }

  // The peer closes, half-closes or resets; the item's ERROR says so and it
  // sends on what waits (a half-closed peer reads it). The macro reads what
  // is left, or not yet, and connects again.
  void PeerEndsLink(char how, bool talked, bool last) {
    SSegment& seg = m_segments.back();
    if (talked) std::this_thread::sleep_for(milliseconds(m_random() % 40));
    Note(std::string(1, how));
    if (how == 'H') {
      m_link->peer->HalfClose();
      m_link->peer->SetReading(true);
    } else if (how == 'R') {
      m_link->peer->Reset();
    } else {
      m_link->peer->Close(false);
    }
    m_link->peerGone = how != 'H';
    const Clock::time_point deadline = Clock::now() + kStepLimit + milliseconds(kSendTimeout);
    while (m_failure.empty() && !m_link->closeSeen)
      if (!Collect(deadline)) Fail("no close error within the time-out");
    if (!m_failure.empty()) return;
    seg.ended = true;
    seg.writeEnd = seg.written;
    // What the last connection carried is checked at the end.
    if (last) return;
    if (talked) TakeChatter(seg);
    else AwaitTaken();
    // "CONNECT after the peer's close or reset", before the macro reads
    // what is left, or after.
    if (m_random() % 2 == 0)
      for (int ops = 0; ops < 12 && m_failure.empty() && FrontHeld() > 0 && !m_bLateClear && !m_bFramingLost; ++ops)
        ReceiveLinks();
    if (!m_failure.empty()) return;
    if (m_bFramingLost) return ResetAfterFramingLoss();
    Reconnect(m_random() % 2 == 0);
  }

  // RESET, or a CONNECT to other endpoints, while the peer talks (and sends
  // may wait): what waits goes first, within the time-out, or the answer or
  // an ERROR counts it; RESET's CONNECT connects.
  void ItemEndsLink(char how, bool last) {
    SSegment& seg = m_segments.back();
    Note(how == 'r' ? "reset" : "connect-other");
    const std::string rc = how == 'r' ? LinksStep("reset", "", {}) : std::string();
    if (!m_failure.empty()) return;
    if (how == 'r') {
      if (rc.rfind("@rc 0", 0) != 0 && (rc.rfind("@rc 7 ", 0) != 0 || NotSent(rc) == 0))
        return Fail("RESET while the peer talks gave \"" + rc + "\"");
      m_link->notSent = NotSent(rc);
      if (m_link->notSent != 0) m_link->notSentText = rc.substr(rc.find(std::to_string(m_link->notSent) + " bytes not sent"));
    }
    seg.ended = true;
    if (!last) Reconnect(how == 'e' || m_random() % 2 == 0);
  }

  // CONNECT (without words: the endpoints the item holds, "so RESET then
  // CONNECT connects again"; with words: local port 0), then the peer
  // accepts the new connection, and what the old one carried is checked.
  void Reconnect(bool words) {
    LinksStep(words ? "connect\n" + std::to_string(m_pData->Port()) : "connect", "@rc 0", {});
    if (!m_failure.empty()) return;
    CPeer* peer = AddPeer(m_pData->Accept());
    peer->SetReading(true);
    Command("connected");
    if (!m_failure.empty()) return;
    SSegment& old = m_segments.back();
    old.ended = true;
    old.writeEnd = old.written;
    // Its talk, by now all counted.
    if (m_link->got > m_nTakenTotal) TakeChatter(old);
    CheckSent(*m_link->peer);
    m_link->peer->StopChatter();
    SLink& link = *m_link;
    link.peer = peer;
    link.model.sent.clear();
    link.sentEnds.clear();
    link.errors.clear();
    link.notSent = 0;
    link.notSentText.clear();
    link.peerGone = link.closeSeen = false;
    link.closeLine.clear();
  }

  // A step of the links' macro: its answer is `expected` (or begins with it
  // where `prefix`; any where empty), and the item's new lines are those
  // named, each holding its text; a wrong line fails after the next
  // RECEIVE where `defer`. Its answer.
  std::string LinksStep(const std::string& rows, const std::string& expected, const std::vector<std::string>& lines,
                        bool prefix = false, bool defer = false) {
    std::string shown = rows;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    Note(shown);
    const size_t before = m_link->lines.size();
    const std::string rc = Command(rows);
    m_log += "(" + rc.substr(std::min<size_t>(4, rc.size()), 40) + ") ";
    if (!m_failure.empty()) return rc;
    if (const std::string wrong = AnswerDiffers(shown, rc, m_emsg, expected, prefix); !wrong.empty()) Fail(wrong);
    const std::vector<std::string> got(m_link->lines.begin() + static_cast<std::ptrdiff_t>(before), m_link->lines.end());
    if (const std::string text = LinesDiffer(shown, rc, got, lines); !text.empty()) {
      if (defer) m_deferred = text;
      else Fail(text);
    }
    return rc;
  }

  // Messages that a drain reads one by one: a wrong header (one that agrees
  // with itself, or not) among them with a burst behind it over several
  // blocks, or first a message whose rows memory refuses with small ones
  // behind it, each in a block of its own.
  void PlayBurst() {
    CStreamModel& m = m_link->model;
    const bool refusedRows = m_force == EKind::kRowsRefused || m_random() % 3 == 0;
    if (refusedRows) m_played.insert(EKind::kRowsRefused);
    std::string rule = "readme";
    if (refusedRows) {
      // "the README's advice to free on EMSG loses the next message": a
      // macro that follows it too.
      if (m_random() % 2 == 0) rule = "emsg";
      m.Add(true, HeaderFrame(TextBody(0, kLargeBody + 1 + m_random() % kLargeBody)));
      PeerWrite(m.stream.size());
      for (int id = 1, count = 3 + static_cast<int>(m_random() % 4); id <= count && m_failure.empty(); ++id) {
        m.Add(true, HeaderFrame(TextBody(id, 8 + m_random() % 400)));
        PeerWrite(m.stream.size() - m.written);
      }
    } else {
      const int good = static_cast<int>(m_random() % 3);
      for (int id = 0; id < good; ++id) m.Add(true, HeaderFrame(TextBody(id, 8 + m_random() % 400)));
      m_nWrongId = good;
      m.Add(true, ForeignFrame(TextBody(good, 8 + m_random() % 4000)));
      for (int id = good + 1; m.stream.size() < 3 * kBlockLimit + 1000; ++id)
        m.Add(true, HeaderFrame(TextBody(id, 8 + m_random() % 400)));
      // In up to three writes, cut anywhere.
      for (int writes = 1 + static_cast<int>(m_random() % 3); writes > 0 && m_failure.empty(); --writes) {
        const size_t left = m.stream.size() - m.written;
        PeerWrite(writes == 1 ? left : 1 + m_random() % left);
      }
    }
    if (!m_failure.empty()) return;
    m_drain.clear();
    m_bDraining = true;
    if (refusedRows) platform::RefuseAllocations(platform::EAllocationSite::kIpRows, 1);
    Note("drain-" + rule);
    Command("drain\n" + rule);
    platform::RefuseAllocations(platform::EAllocationSite::kIpRows, 0);
    m_bDraining = false;
    if (m_failure.empty()) CheckDrain();
    m.lines = m_link->lines;
  }

  // A text message framed with start "<" and end ">", whose header is two
  // bytes longer than the item's delimiters give: one that agrees with itself,
  // or one whose width, length or message length does not.
  std::string ForeignFrame(const std::string& rows) {
    const std::string message = "<" + rows.substr(0, rows.size() - 1) + ">" + std::string(1, '\0');
    uint32_t headerLength = 16, width = 0, length = static_cast<uint32_t>(16 + message.size());
    m_nWrongKind = static_cast<int>(m_random() % 4);
    if (m_nWrongKind == 1) width = 3;
    if (m_nWrongKind == 2) headerLength = 17;
    if (m_nWrongKind == 3) length = 15;
    return Header(headerLength, length, width, std::string("\1<\1\n\1>", 6)) + message;
  }

  // "every message is received or named by a line, counts agree": the
  // drain read the messages in order, and the item's lines name the rest:
  // a refusal names the message at the front, a /C line the bytes it freed
  // from there (and every message that began in them), and its count of
  // the whole messages among them is theirs.
  void CheckDrain() {
    if (const std::string wrong = DrainDiffers(m_link->model.messages, m_drain, m_nWrongId, m_nWrongKind); !wrong.empty())
      Fail(wrong);
  }

  // The peer's end: a half-close after which it goes on reading, a close, a reset.
  void PeerEnd(char how) {
    // A deaf item would not hear the end: a macro turns its notifications on.
    if (m_link->model.deaf) Send(false, 3);
    if (!m_failure.empty()) return;
    Note(std::string(1, how));
    m_link->model.Take();
    if (how == 'H') {
      m_link->peer->HalfClose();
      m_link->peer->SetReading(true);
    } else {
      m_link->peer->Close(how == 'R');
    }
    m_link->peerGone = how != 'H';
    // "the peer's close ... (that has its own ERROR message)"
    const std::string close = how == 'R' ? kResetText : kClosedText;
    const Clock::time_point deadline = Clock::now() + kStepLimit + milliseconds(kSendTimeout);
    while (m_failure.empty() && !m_link->closeSeen) {
      if (!Collect(deadline)) Fail("no close error within the time-out");
    }
    m_link->model.closed = true;
    // A close with unread bytes resets the link: either text may come then.
    const bool either = how != 'H' && (m_link->closeLine == kResetText || m_link->closeLine == kClosedText);
    if (m_failure.empty() && m_link->closeLine != close && !either)
      Fail("the close came as \"" + m_link->closeLine + "\"");
    // The item holds what it took: it waits for the macro, not the peer.
    Command("ping");
  }

  void Finish() {
    // A deaf item leaves what the peer writes meanwhile in the socket, where
    // it may still be on its way when the item closes: the system resets the
    // link then and throws away what the peer had not yet read of the
    // item's sends. A macro turns the notifications on first.
    for (SLink& link : m_links) {
      if (!link.peer || !m_failure.empty()) continue;
      m_link = &link;
      if (link.model.deaf && !link.model.closed) Send(false, 3);
      // Where the macro ends with sends queued, its peer reads only once
      // the end has counted what could not go.
      if (!link.endQueued) link.peer->SetReading(true);
    }
    if (m_failure.empty()) WriteControl("q");
  }

  // What every SEND that answered 0 sent came to the peer, or a line
  // counted what did not.
  void CheckSent(CPeer& peer) {
    // "a peer that ends its sending may still read: the item sends on
    // before it closes": one that closed or reset reads nothing, and its
    // system throws away what it held unread.
    if (m_link->peerGone) return;
    peer.AwaitEnd(Clock::now() + kStepLimit);
    const std::string received = peer.Received();
    const SLink& link = *m_link;
    if (const std::string wrong =
            SentDiffers(link.model.sent, link.sentEnds, received, link.notSent, link.notSentText, link.errors);
        !wrong.empty())
      Fail(wrong);
    if (m_link->cutUnnamed) Fail("a SEND with W cut by its time-out logged no count of what went");
  }

  // Lockstep.

  void Note(const std::string& step) {
    m_log += step + " ";
    m_kinds.push_back(step[0] == 'W' ? "W" : step.substr(0, step.find(' ')));
  }

  void Fail(const std::string& why) {
    if (m_failure.empty()) m_failure = why;
  }

  // A command for the item the steps act on.
  void WriteControl(const std::string& rows) {
    const std::string frame = HeaderFrame(m_link->name + "\n" + rows + std::string(1, '\0'));
    if (send(m_nControl, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
      Fail("the driver's link broke");
  }

  // Runs a driver command and waits for its "@rc" line.
  std::string Command(const std::string& rows) {
    m_rc.clear();
    m_bEmsgRead = false;
    WriteControl(rows);
    const Clock::time_point deadline = Clock::now() + kStepLimit + milliseconds(kSendTimeout) + kMacroWork;
    while (m_failure.empty() && m_rc.empty())
      if (!Collect(deadline)) Fail("no answer to \"" + rows + "\" within the time-out");
    return m_rc;
  }

  // A macro step: its answer and the item's lines so far are the model's;
  // `model` brings the model up to date where it needs what the driver
  // logged before the answer.
  void Step(const std::string& rows, const std::string& expected, const std::string& refusal = "",
            const std::function<void()>& model = {}, bool prefix = false) {
    std::string shown = rows;
    for (char& c : shown)
      if (c == '\n') c = ' ';
    Note(shown + refusal);
    const size_t errorsBefore = m_link->errors.size();
    const std::string rc = Command(rows);
    if (!m_failure.empty()) return;
    // The step before has posted all its ERROR messages by now.
    CheckErrors();
    m_link->awaitedErrors = std::move(m_link->nextErrors);
    m_link->nextErrors.clear();
    m_link->awaitedFrom = errorsBefore;
    m_log += "(" + rc.substr(4, 40) + ") ";
    // A refusal is met as its kind: "h:header" a RECEIVE /H that found a wrong header.
    if (rc.rfind("@rc 7 ", 0) == 0) m_kinds.back() += ":" + rc.substr(rc.rfind(' ') + 1);
    if (model) model();
    if (prefix ? rc.compare(0, expected.size(), expected) != 0 : rc != expected)
      Fail("\"" + shown + "\" gave \"" + rc + "\", the model \"" + expected + "\"" +
           (rows == "c" ? " (its first block held " + m_first + " bytes)" : ""));
    CheckEmsg(shown);
    CheckLines();
  }

  // EMSG after a step: the text of a failure the answer gave (the model
  // checked it), else the item's last error, which a success leaves.
  void CheckEmsg(const std::string& step) {
    CStreamModel& m = m_link->model;
    if (m_rc.rfind("@rc 7 ", 0) == 0) m.emsg = m_rc.substr(6);
    // The count of bytes a closed link left unsent is the item's error too,
    // and may come between a step's answer and the read of EMSG.
    if (m_bEmsgRead && m.emsg == kClosedText && m_emsg.find(" bytes not sent to ") != std::string::npos)
      m.emsg = m_emsg;
    if (m_bEmsgRead && m_emsg != m.emsg)
      Fail("EMSG after \"" + step + "\" was \"" + m_emsg + "\", the model \"" + m.emsg + "\"");
  }

  // The ERROR lines the step before was to be followed by came, in order.
  void CheckErrors() {
    if (m_link->awaitedErrors.empty()) return;
    auto at = m_link->errors.begin() + static_cast<std::ptrdiff_t>(m_link->awaitedFrom);
    for (const std::string& line : m_link->awaitedErrors) {
      at = std::find(at, m_link->errors.end(), line);
      if (at == m_link->errors.end()) return Fail("no \"" + line + "\" followed the step before");
    }
  }

  bool NotSentNamed() const {
    return std::any_of(m_link->errors.begin(), m_link->errors.end(),
                       [](const std::string& line) { return line.find(" bytes not sent") != std::string::npos; });
  }

  void CheckLines() {
    if (m_link->lines != m_link->model.lines) {
      std::string text = "the item's lines differ from the model's:";
      for (const auto& line : m_link->lines) text += "\n    got:   " + line;
      for (const auto& line : m_link->model.lines) text += "\n    model: " + line;
      Fail(text);
    }
  }

  // Waits until the RECEIVE messages counted what the model says the item
  // keeps of what it took.
  void AwaitKept() {
    const auto differ = [&] {
      Fail("the item took " + std::to_string(m_link->got) + " bytes, the model " + std::to_string(m_link->model.kept));
    };
    const Clock::time_point deadline = ReadDeadline(m_link->model.kept - std::min(m_link->got, m_link->model.kept));
    while (m_failure.empty() && m_link->got < m_link->model.kept)
      if (!Collect(deadline)) differ();
    if (m_link->got > m_link->model.kept) differ();
    CheckLines();
  }

  // Reads the driver's new lines; false when none came before the deadline.
  bool Collect(Clock::time_point deadline) {
    for (;;) {
      const std::vector<std::wstring> lines = m_pFixture->Lines();
      if (lines.size() > m_nSeen) {
        for (; m_nSeen < lines.size(); ++m_nSeen) Take(platform::ToUtf8(lines[m_nSeen]));
        return true;
      }
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(milliseconds(1));
    }
  }

  SLink& LinkNamed(std::string_view name) { return m_links[name == m_links[1].name ? 1 : 0]; }

  // The steps act on link k from here on.
  void Use(size_t k) {
    if (m_link != &m_links[k]) m_log += "[" + m_links[k].name + "] ";
    m_link = &m_links[k];
  }

  CPeer* AddPeer(int fd) {
    m_peers.push_back(std::make_unique<CPeer>(fd));
    return m_peers.back().get();
  }

  // "IP i", as the item's lines begin.
  std::string Ip() const { return "IP " + m_link->name; }

  // Whether an ERROR text is the link's (the peer's close or reset, a fault
  // of the socket): it leaves a refusal that stands as EMSG.
  static bool IsLinkError(const std::string& text) {
    for (const char* own : {"Send:", "Receive:", "ReadHeader:", "Connect:", "Could not"})
      if (text.starts_with(own)) return false;
    return text.find(" bytes not sent") == std::string::npos;
  }

  void Take(const std::string& line) {
    const auto word = [&](size_t k) {
      std::istringstream words(line);
      std::string w;
      for (size_t i = 0; i <= k; ++i) words >> w;
      return w;
    };
    if (line.rfind("@d ", 0) == 0 || line == "@c") {
      m_drain.push_back(line);
    } else if (line.rfind("@got ", 0) == 0) {
      LinkNamed(word(1)).got += std::stoull(word(2));
    } else if (line.rfind("@rc", 0) == 0) {
      m_rc = line;
    } else if (line.rfind("@emsg", 0) == 0) {
      m_emsg = line.size() > 6 ? line.substr(6) : std::string();
      m_bEmsgRead = true;
    } else if (line.rfind("@first ", 0) == 0) {
      const size_t space = line.find(' ', 7);
      m_first = line.substr(7, space - 7);
      m_frontError = space == std::string::npos ? std::string() : line.substr(space + 1);
    } else if (line.rfind("@error ", 0) == 0) {
      // "@error IP i ERROR text"
      SLink& link = LinkNamed(word(2));
      link.errors.push_back(line);
      const size_t at = line.find(" ERROR ");
      const std::string text = at == std::string::npos ? std::string() : line.substr(at + 7);
      if (text == kClosedText || text == kResetText) {
        link.closeSeen = true;
        link.closeLine = text;
      }
      // "After a refusal ... the item's EMSG names it until the item's next
      // error ..., also where the peer's close or a fault of the link came
      // before the next RECEIVE"
      if (link.model.refusal.empty() || !IsLinkError(text)) link.model.emsg = text;
    } else {
      // "IP i ...", or "i: ..."
      const std::string name = line.rfind("IP ", 0) == 0 ? word(1) : line.substr(0, line.find(':'));
      LinkNamed(name).lines.push_back(line);
      if (m_bDraining) m_drain.push_back(line);
    }
  }

  // Whether a message dropped as it arrives is to come first.
  bool Drops() const { return m_force == EKind::kDropClearEarly || m_force == EKind::kDropClearLate; }

  std::mt19937_64 m_random;
  uint64_t m_nSeed;
  bool m_bHuge;
  EWorld m_world;
  EStallEnd m_stallEnd;
  EKind m_force;
  bool m_bJoinRefusals;
  std::set<EKind> m_played;
  // The items, and the one the schedule's steps act on.
  std::array<SLink, 2> m_links{SLink{"i"}, SLink{"j"}};
  SLink* m_link = &m_links[0];
  int m_nWrongId = -1, m_nWrongKind = 0;  // the burst's message with the foreign header
  // The drain's "@d" and "@c" lines, and the item's lines in their midst.
  std::vector<std::string> m_drain;
  bool m_bDraining = false;
  CInterpreterFixture* m_pFixture = nullptr;
  int m_nControl = -1;
  size_t m_nSeen = 0;
  std::vector<std::unique_ptr<CPeer>> m_peers;
  platform::LoopbackListener* m_pOther = nullptr;
  platform::LoopbackListener* m_pData = nullptr;
  // The links' run: the item's segments, oldest first; the bytes it took
  // of all; the ids of its messages; a cut message's refusal that the macro
  // frees late, and its bytes; a framing loss RESET is to follow; a line
  // RESET was to log, checked after the next RECEIVE.
  std::deque<SSegment> m_segments;
  size_t m_nTakenTotal = 0;
  int m_nNextId = 0;
  bool m_bLateClear = false, m_bFramingLost = false;
  size_t m_nCutBytes = 0;
  std::string m_deferred;
  // What the last step answered: its "@rc" line, the first block and EMSG
  // before a /C, EMSG after it.
  std::string m_rc, m_first, m_frontError, m_emsg;
  bool m_bEmsgRead = false;
  std::string m_failure, m_log;
  std::vector<std::string> m_kinds;
};

uint64_t Setting(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

// Schedule k's world: most read a stream; the first and every fourth from
// the second have a peer that stalls, every fourth from the fourth a burst,
// every eighth from the seventh two items; the eighth an item whose events
// are off when its peer resets, the sixteenth one whose peer closes plainly
// meanwhile. A 72 MB message comes in every eighth from
// the eleventh (stream schedules), in either order with the others. From
// the twenty-fifth on each runs over several connections.
constexpr uint64_t kFirstLinks = 24;

EWorld WorldOf(uint64_t k) {
  if (k >= kFirstLinks) return EWorld::kLinks;
  if (k == 7) return EWorld::kDeafReset;
  if (k == 15) return EWorld::kDeafClose;
  if (k == 0 || k % 4 == 1) return EWorld::kStall;
  if (k % 4 == 3) return EWorld::kBurst;
  return k % 8 == 6 ? EWorld::kTwoItems : EWorld::kStream;
}

// The stall schedules of a seed end each way in turn.
EStallEnd StallEndOf(uint64_t seed, uint64_t k) {
  return static_cast<EStallEnd>(((k + 3) / 4 + seed) % kStallEnds);
}

// How often a run met each kind of step, and played each kind of schedule.
struct SMet {
  std::map<std::string, int> steps;
  std::map<EKind, int> schedules;
  void Add(const CSchedule& schedule) {
    for (const std::string& kind : schedule.Kinds()) ++steps[kind];
    for (const EKind kind : schedule.Played()) ++schedules[kind];
  }
};

// Runs schedules k of one seed; a failing one prints the line that replays
// it. Every eighth stream schedule from the fifth has memory refuse joins.
void RunSeed(uint64_t seed, const std::vector<uint64_t>& schedules, uint64_t only, SMet& met) {
  for (const uint64_t k : schedules) {
    if (only != UINT64_MAX && k != only) continue;
    const EWorld world = WorldOf(k);
    CSchedule schedule(seed * 1000003 + k, world == EWorld::kStream && k % 8 == 2 && k > 2, world,
                       StallEndOf(seed, k));
    if (world == EWorld::kStream && k % 8 == 4) schedule.RefuseJoins();
    const std::string failure = schedule.Run();
    EXPECT_EQ(failure, "") << "replay: ZEQ_IP_MODEL_SEED=" << seed << " ZEQ_IP_MODEL_ONLY=" << k
                           << " zeq_ip_model_check";
    met.Add(schedule);
  }
}

// The schedules that force each kind, two of each, which every run plays
// whatever the seeds draw: each must play its kind.
constexpr uint64_t kForcedEach = 2;
constexpr uint64_t kForcedFrom = 1000;

void RunForced(uint64_t only, SMet& met) {
  for (int k = 1; k < static_cast<int>(EKind::kCount); ++k) {
    const auto kind = static_cast<EKind>(k);
    // A join beyond the message is met beside refused ones.
    if (kind == EKind::kJoinBeyond) continue;
    const bool drop = kind == EKind::kDropClearEarly || kind == EKind::kDropClearLate;
    const EWorld world = drop || kind == EKind::kJoinRefused ? EWorld::kStream
                         : kind == EKind::kRowsRefused       ? EWorld::kBurst
                         : kind == EKind::kDeafClose         ? EWorld::kDeafClose
                                                             : EWorld::kLinks;
    for (uint64_t n = 0; n < kForcedEach; ++n) {
      const uint64_t id = kForcedFrom + static_cast<uint64_t>(k) * 10 + n;
      if (only != UINT64_MAX && id != only) continue;
      CSchedule schedule(id, drop, world, EStallEnd::kRead, kind);
      const std::string failure = schedule.Run();
      EXPECT_EQ(failure, "") << "forced: " << kKindNames[k] << "; replay: ZEQ_IP_MODEL_ONLY=" << id
                             << " zeq_ip_model_check";
      EXPECT_TRUE(schedule.Played().count(kind)) << "schedule " << id << " did not play " << kKindNames[k];
      if (kind == EKind::kJoinRefused) {
        EXPECT_TRUE(schedule.Played().count(EKind::kJoinBeyond))
            << "schedule " << id << " did not play " << kKindNames[static_cast<int>(EKind::kJoinBeyond)];
      }
      met.Add(schedule);
    }
  }
}

// The fixed seed's schedules find each fault the model knows of; a seed
// drawn anew each run (printed) tries other orders.
TEST(IpModelCheck, EverySchedulesStepIsTheModels) {
  const bool seedGiven = std::getenv("ZEQ_IP_MODEL_SEED") != nullptr;
  const uint64_t only = Setting("ZEQ_IP_MODEL_ONLY", UINT64_MAX);
  // How often the run met each kind of step and schedule, for the record.
  SMet met;
  // The first schedules, and as many over several connections.
  const auto first = [](uint64_t count, uint64_t links) {
    std::vector<uint64_t> schedules;
    for (uint64_t k = 0; k < std::min(count, kFirstLinks); ++k) schedules.push_back(k);
    for (uint64_t k = kFirstLinks; k < kFirstLinks + links; ++k) schedules.push_back(k);
    return schedules;
  };
  RunForced(only, met);
  if (only == UINT64_MAX || only < kForcedFrom)
    RunSeed(Setting("ZEQ_IP_MODEL_SEED", 1),
            only != UINT64_MAX ? std::vector<uint64_t>{only}
                               : first(Setting("ZEQ_IP_MODEL_SCHEDULES", 24), Setting("ZEQ_IP_MODEL_LINKS", 8)),
            only, met);
  if (!seedGiven) {
    const uint64_t drawn = std::random_device{}();
    std::printf("drawn seed: %llu\n", static_cast<unsigned long long>(drawn));
    RunSeed(drawn, first(Setting("ZEQ_IP_MODEL_DRAWN", 4), 2), UINT64_MAX, met);
  }
  std::string record;
  for (const auto& [step, times] : met.steps) record += step + "=" + std::to_string(times) + " ";
  std::printf("steps met: %s\n", record.c_str());
  for (int k = 1; k < static_cast<int>(EKind::kCount); ++k)
    std::printf("schedules with %s: %d\n", kKindNames[k], met.schedules[static_cast<EKind>(k)]);
}

}  // namespace ip_model_check_test
