#pragma once

#include <sys/resource.h>

#include <csignal>

// While it stands, no write of this process takes a file past `bytes`: the
// write answers EFBIG (SIGXFSZ is ignored meanwhile), much as a full disk
// refuses it, for tests of what a writer leaves behind.
class CFileSizeLimit {
 public:
  explicit CFileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~CFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, SIG_DFL);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

 private:
  rlimit m_old{};
};
