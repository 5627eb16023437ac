// The program's own operator new and delete, so that a test can see every allocation the audio
// pass makes (array and nothrow forms end here too).
#include "tests/engine/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local long count = 0;
}  // namespace

void AllocationCounter::start() {
  count = 0;
  counting = true;
}

long AllocationCounter::stop() {
  counting = false;
  return count;
}

void* operator new(std::size_t size) {
  if (counting) ++count;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
