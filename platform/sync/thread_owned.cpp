#include "platform/sync/thread_owned.h"

#include <pthread.h>

namespace platform::detail {
namespace {

// A trivial thread_local: nothing of it is registered with the C library.
thread_local SThreadOwnedNode* t_pFirst = nullptr;

// The key's destructor at the thread's end. A destructor that makes state
// again sets the key again, and the C library then calls this once more.
void FreeThreadOwned(void*) {
  while (SThreadOwnedNode* pNode = t_pFirst) {
    t_pFirst = pNode->pNext;
    pNode->destroy(pNode);
  }
}

pthread_key_t OwnedKey() {
  // Made at the first use, whichever static initialiser comes first.
  static const pthread_key_t key = [] {
    pthread_key_t made{};
    if (pthread_key_create(&made, FreeThreadOwned) != 0) throw std::bad_alloc();
    return made;
  }();
  return key;
}

}  // namespace

void AdoptThreadOwned(SThreadOwnedNode* pNode) {
  // The value only makes the C library call the destructor.
  if (!t_pFirst && pthread_setspecific(OwnedKey(), pNode) != 0) throw std::bad_alloc();
  pNode->pNext = t_pFirst;
  t_pFirst = pNode;
}

}  // namespace platform::detail
