// Whether a host has stopped calling the audio pass without suspending the looper. Hosts do this to
// idle tracks (power saving, muted or silent tracks): a change handed to the audio thread would then
// wait forever. A thread that waits for the audio thread watches the count of blocks started; once
// none has started for a few block lengths, it stops waiting and carries the work out itself.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

class AudioStallWatch {
 public:
  // `blocksStarted` counts the audio thread's blocks; `quiet` is how long without a new one counts
  // as a stall.
  AudioStallWatch(const std::atomic<uint64_t>& blocksStarted, std::chrono::nanoseconds quiet)
      : blocks(blocksStarted), quietTime(quiet), seen(blocks.load()), since(Clock::now()) {}

  // [not audio] True when no block has started for the quiet time; every
  // block that starts begins the time anew.
  bool stalled() {
    const uint64_t now = blocks.load();
    if (now != seen) {
      seen = now;
      since = Clock::now();
      return false;
    }
    return Clock::now() - since >= quietTime;
  }

  // How long a stall takes to notice: four of the host's largest blocks (1024 frames when it does
  // not say), at least 20 ms and at most two seconds (a block size no host uses).
  static std::chrono::nanoseconds quietTimeFor(int32_t maximumBlockFrames, double sampleRate) {
    const double frames = maximumBlockFrames > 0 ? maximumBlockFrames : 1024.0;
    const double seconds = std::clamp(4.0 * frames / std::max(sampleRate, 1.0), 0.02, 2.0);
    return std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9));
  }

 private:
  using Clock = std::chrono::steady_clock;
  const std::atomic<uint64_t>& blocks;
  std::chrono::nanoseconds quietTime;
  uint64_t seen;
  Clock::time_point since;
};
