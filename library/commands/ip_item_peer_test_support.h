// Peers for tests of IP items driven by macros: a thread that serves one
// client, reads and writes that ignore SIGPIPE, and the macro lines that
// connect an item once its socket may send.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "library/interpreter/interpreter_test_support.h"
#include "platform/memory/allocation_count.h"
#include "platform/net/loopback_listener_test_support.h"

namespace ip_item_peers {

// Writes until all is sent or the link breaks (no SIGPIPE when it does).
inline void WriteAll(int fd, std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

// A text message with a header for the default delimiters ("*") or the
// start delimiter given: LF after each value, no end (one zero byte in the
// header).
inline std::string TextMessage(const std::string& body, const std::string& start = "") {
  const auto headerLength = static_cast<uint32_t>(15 + start.size()),
             length = static_cast<uint32_t>(headerLength + start.size() + body.size() + 1);
  std::string message;
  for (uint32_t value : {headerLength, length})
    for (int shift = 0; shift < 32; shift += 8) message += static_cast<char>((value >> shift) & 0xFF);
  message += std::string("\0\0", 2) + static_cast<char>(start.size()) + start + std::string("\1\n\1\0", 4);
  return message + start + body + '\0';
}

// Reads until the link closes, pausing after each read (a slow reader).
inline std::string ReadToEnd(int fd, std::chrono::milliseconds pause = {}) {
  std::string received;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<size_t>(n));
    std::this_thread::sleep_for(pause);
  }
  return received;
}

// A peer in a thread of its own that accepts `count` clients one after
// another and serves each (given its number from 0) before the next.
class SerialPeer {
 public:
  template <class Serve>
  SerialPeer(int count, Serve serve)
      : m_thread([this, count, serve] {
          for (int n = 0; n < count; ++n) {
            const int client = m_listener.Accept();
            if (client < 0) return;
            serve(client, n);
            close(client);
          }
        }) {}
  ~SerialPeer() {
    m_listener.Stop();
    if (m_thread.joinable()) m_thread.join();
  }
  void Join() { m_thread.join(); }
  std::wstring Port() const { return std::to_wstring(m_listener.Port()); }

 private:
  platform::LoopbackListener m_listener;
  std::thread m_thread;
};

// A peer in a thread of its own: accepts one client and serves it.
class Peer : public SerialPeer {
 public:
  template <class Serve>
  explicit Peer(Serve serve) : SerialPeer(1, [serve](int client, int) { serve(client); }) {}
};

// A control peer: from the macro's first line memory gives no block above
// `largest`; the peer says "go" and, once the macro answers on its link,
// memory is whole again and `over` runs.
class ShortMemoryControl : public Peer {
 public:
  template <class Over>
  ShortMemoryControl(CInterpreterFixture& fixture, size_t largest, Over over)
      : Peer([&fixture, largest, over](int client) {
          fixture.WaitForLines(1);
          g_nLargestAllocation = largest;
          WriteAll(client, std::string("go\0", 3));
          char said[16];
          [[maybe_unused]] const ssize_t n = read(client, said, sizeof said);
          g_nLargestAllocation = SIZE_MAX;
          over();
          ReadToEnd(client);
        }) {}
};

// i connects to the peer at #port with the time-out given and sends
// "first" once its socket may send.
#define ZEQ_CONNECT_AND_SEND_FIRST(timeout)                   \
  "NEW IP i 127.0.0.1 0 127.0.0.1 $#port " timeout "\n"       \
  "NEW VALUE v on 10\n"                                       \
  "#rc := 7\n"                                                \
  "WHILE $#rc != 0\n"                                         \
  "  MSG LOOP\n"                                              \
  "  i SEND first * * *\n"                                    \
  "  #rc := $RC\n"                                            \
  "END\n"                                                     \
  "DELETE v\n"

// #s becomes 2 to the `power` characters "x".
#define ZEQ_DOUBLED_TEXT(power)                                    \
  "#s := x\n"                                                      \
  "FOR #i := 0 TO $#i < " #power " STEP #i := EVAL $#i + 1\n"      \
  "  #s := '$#s$#s'\n"                                             \
  "END\n"

}  // namespace ip_item_peers
