// Counts the heap allocations a piece of code makes on the calling thread. The test program's
// global operator new (AllocationCounter.cpp) reports to it.
#pragma once

namespace AllocationCounter {

// Runs `body` and answers how many times it called operator new on this thread.
template <class Body>
long countDuring(Body&& body);

void start();
long stop();

template <class Body>
long countDuring(Body&& body) {
  start();
  body();
  return stop();
}

}  // namespace AllocationCounter
