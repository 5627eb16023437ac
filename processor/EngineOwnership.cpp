/*
 * Implements the waiting side of engine ownership. A repeated take by the holder only counts depth
 * up. Any other caller retries a compare-exchange, first yielding and then sleeping, until the
 * deadline passes.
 */
#include "processor/EngineOwnership.h"

#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

uint64_t currentThreadToken() {
#if defined(_WIN32)
  return static_cast<uint64_t>(GetCurrentThreadId());
#else
  return static_cast<uint64_t>(pthread_self());
#endif
}

bool EngineOwnership::take() {
  const uint64_t me = currentThreadToken();
  if (heldByThisThread()) {
    ++depth;
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + patience();
  for (int attempt = 0;; ++attempt) {
    int32_t expected = kFree;
    if (state.compare_exchange_weak(expected, kOther, std::memory_order_acquire,
                                    std::memory_order_relaxed)) {
      holder.store(me, std::memory_order_relaxed);
      depth = 1;
      return true;
    }
    // A block lasts a few milliseconds at most: yield first, then sleep so as not to take a core
    // from the audio thread.
    if (attempt < 64) {
      std::this_thread::yield();
      continue;
    }
    // The clock is read only after 64 yields, so even a very short patience still yields those
    // times first.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void EngineOwnership::release() {
  if (--depth > 0) return;
  // The holder is cleared before the engine is freed. The release store lets the next taker see
  // the work done under this hold.
  holder.store(0, std::memory_order_relaxed);
  state.store(kFree, std::memory_order_release);
}
