#pragma once

// The walk over schedules of the switch to UTF-8 in parts side by side:
// each part a child of one small process that the test program makes
// before it grows, so that its own forks stay cheap (see
// text_switch_schedule_runs_test_support.h), and so that a walk takes
// more than one core where it has them. The parts' results come back
// through shared memory.

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "shell/language/text_switch_schedule_server_test_support.h"

namespace text_switch_schedules {

// What a part of a walk ran and the failures it found.
struct SPartResult {
  int m_nRan = 0;
  std::vector<std::string> m_failures;
};
// A part of a walk: of the change and the size, the part of so many.
using PartWalk = SPartResult (*)(int change, int size, int part, int parts);

class CWalkParts {
 public:
  static constexpr int kParts = 2;

  // The one of this process, made at its first use.
  static CWalkParts& Get() {
    static CWalkParts parts;
    return parts;
  }
  CWalkParts(const CWalkParts&) = delete;
  CWalkParts& operator=(const CWalkParts&) = delete;

  // Runs the parts of a walk side by side; their results, with a failure
  // for each part that ended otherwise than by its end.
  std::vector<SPartResult> Run(PartWalk walk, int change, int size) {
    std::vector<SPartResult> results(kParts);
    if (!m_pSlots || !m_server.Running()) {
      results[0].m_failures.push_back("no process for the walk's parts can be had");
      return results;
    }
    for (int part = 0; part < kParts; ++part) {
      const SRequest request{walk, change, size, part};
      WriteWhole(m_server.Requests(), request);
    }
    for (int ended = 0; ended < kParts; ++ended) {
      SAnswer answer{};
      if (!ReadWhole(m_server.Answers(), answer)) {
        results[0].m_failures.push_back("the walk's parts did not answer");
        return results;
      }
      SPartResult& result = results[static_cast<size_t>(answer.m_nPart)];
      if (!answer.m_bEnded)
        result.m_failures.push_back("part " + std::to_string(answer.m_nPart) + " of the walk crashed");
      const SSlot& slot = m_pSlots[answer.m_nPart];
      result.m_nRan = slot.m_nRan;
      for (size_t at = 0; at < slot.m_nBytes;) {
        const size_t end = std::strlen(slot.m_text + at);
        result.m_failures.emplace_back(slot.m_text + at, end);
        at += end + 1;
      }
    }
    return results;
  }

 private:
  static constexpr size_t kSlotBytes = size_t{8} << 20;
  struct SSlot {
    int m_nRan;
    size_t m_nBytes;
    char m_text[kSlotBytes];
  };
  struct SRequest {
    PartWalk m_pWalk;
    int m_nChange, m_nSize, m_nPart;
  };
  struct SAnswer {
    int m_nPart;
    bool m_bEnded;
  };

  CWalkParts() : m_pSlots(Slots()), m_server([this](int requests, int answers) { Serve(requests, answers); }) {}
  ~CWalkParts() = default;
  static SSlot* Slots() {
    void* slots = ::mmap(nullptr, sizeof(SSlot) * kParts, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return slots == MAP_FAILED ? nullptr : static_cast<SSlot*>(slots);
  }

  // Forks the parts of a walk as they are asked for; once all of them are
  // forked, waits for them and tells how each ended.
  [[noreturn]] void Serve(int requests, int answers) {
    std::vector<std::pair<pid_t, int>> running;  // pid, part
    for (SRequest request{}; ReadWhole(requests, request);) {
      const pid_t child = ::fork();
      if (child == 0) RunPart(request);
      running.emplace_back(child, request.m_nPart);
      if (static_cast<int>(running.size()) < kParts) continue;
      for (const auto& [pid, part] : running) {
        int status = 0;
        const bool bEnded =
            pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const SAnswer answer{part, bEnded};
        WriteWhole(answers, answer);
      }
      running.clear();
    }
    ::_exit(0);
  }
  [[noreturn]] void RunPart(const SRequest& request) {
    SSlot& slot = m_pSlots[request.m_nPart];
    slot.m_nRan = 0;
    slot.m_nBytes = 0;
    const SPartResult result = request.m_pWalk(request.m_nChange, request.m_nSize, request.m_nPart, kParts);
    slot.m_nRan = result.m_nRan;
    for (const std::string& failure : result.m_failures) {
      const size_t n = std::min(failure.size(), kSlotBytes - slot.m_nBytes - 1);
      if (slot.m_nBytes + 1 >= kSlotBytes) break;
      std::memcpy(slot.m_text + slot.m_nBytes, failure.data(), n);
      slot.m_text[slot.m_nBytes + n] = '\0';
      slot.m_nBytes += n + 1;
    }
    // As a kill ends it: what this process holds goes with it, and the
    // leak check of the test program's end stays the test program's.
    ::_exit(0);
  }
  SSlot* m_pSlots;  // shared with the process and its parts: never unmapped
  CServerProcess m_server;
};

}  // namespace text_switch_schedules
