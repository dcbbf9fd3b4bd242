// Declarations the thread_local check weighs: lines 3 to 9 pass, 11 to 14 not.
// A comment naming thread_local std::string passes.
thread_local int t_nDepth = 0;
inline thread_local int64_t g_nCount = 0;
thread_local const std::atomic<size_t>* t_pPending = nullptr;
static thread_local std::vector<double*>* t_pColumns = nullptr;
thread_local SValues* t_pValues = nullptr;
thread_local ThreadId t_boundId = 0;
thread_local bool t_bEnded = false;  // thread_local std::wstring t_ignored;

thread_local std::vector<double*> columns;
  thread_local SValues values;
static thread_local std::wstring left, right;
thread_local vec::SetupCache<std::pair<int, int>, SSetup> cache;
