/*
 * Keeps one text per thread, which SetReturnDetail stores, BindReturnDetail confirms or drops, and
 * GetReturnDetail hands out only while bound.
 */
#include "shell/core/return_detail.h"

#include <utility>

namespace {

struct SReturnDetail {
  std::wstring m_strText;
  int32_t m_nCode = 0;
  uint64_t m_nStatement = 0;  // the statement that gave the words
  bool m_bBound = false;
};

thread_local SReturnDetail t_returnDetail;
thread_local uint64_t t_nReturnDetailStatement = 0;

}  // namespace

void SetReturnDetail(int32_t nCode, std::wstring text) {
  t_returnDetail.m_strText = std::move(text);
  t_returnDetail.m_nCode = nCode;
  t_returnDetail.m_nStatement = t_nReturnDetailStatement;
  // New words stay invisible until the next bind accepts them.
  t_returnDetail.m_bBound = false;
}

void BeginReturnDetailStatement() { ++t_nReturnDetailStatement; }

void BindReturnDetail(int32_t nCode) {
  SReturnDetail& detail = t_returnDetail;
  // Words given for 46 in statement 7 bind only if 46 is set before statement 8 begins; code 0
  // never binds.
  detail.m_bBound = nCode != 0 && nCode == detail.m_nCode && detail.m_nStatement == t_nReturnDetailStatement &&
                    !detail.m_strText.empty();
  if (!detail.m_bBound) detail.m_strText.clear();
}

const std::wstring* GetReturnDetail(int32_t nCode) {
  const SReturnDetail& detail = t_returnDetail;
  // The pointer refers to this thread's own string, which a later set or failed bind changes.
  return detail.m_bBound && detail.m_nCode == nCode ? &detail.m_strText : nullptr;
}
