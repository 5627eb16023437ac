// The audio thread and another thread take the engine over and over, as a host's audio thread and
// its other threads do, and each looks inside whether the other is in too: a take that does not
// wait for the other side, or that the other side does not see, lets both in, and under
// ThreadSanitizer their shared plain counter is reported as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "processor/EngineOwnership.h"

namespace {

// Inside the engine: a holder counts itself in, and counts a meeting when someone was in already.
struct Inside {
  std::atomic<int32_t> holders{0};
  std::atomic<int64_t> meetings{0};
  int64_t plainWork = 0;  // touched only by a holder

  void visit() {
    if (holders.fetch_add(1) != 0) meetings.fetch_add(1);
    for (int i = 0; i < 32; ++i) plainWork += i;
    holders.fetch_sub(1);
  }
};

TEST(Ownership, TheAudioThreadAndAnotherNeverHoldTheEngineTogether) {
  EngineOwnership ownership;
  Inside inside;
  std::atomic<bool> stop{false};
  std::atomic<bool> audioStarted{false};
  int64_t audioEntries = 0;  // the audio thread's, read after it ended
  std::thread audio([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      if (!ownership.tryTakeForAudio()) continue;
      inside.visit();
      ownership.releaseFromAudio();
      if (++audioEntries == 1) audioStarted = true;
    }
  });
  while (!audioStarted.load()) std::this_thread::yield();  // however late the audio thread starts
  int64_t otherEntries = 0;
  for (int i = 0; i < 100000; ++i) {
    if (!ownership.take()) continue;
    inside.visit();
    ownership.release();
    ++otherEntries;
  }
  stop = true;
  audio.join();

  EXPECT_EQ(inside.meetings.load(), 0);
  EXPECT_GT(otherEntries, 0);
  std::printf("audio entries %lld, other entries %lld\n", static_cast<long long>(audioEntries),
              static_cast<long long>(otherEntries));
}

}  // namespace
