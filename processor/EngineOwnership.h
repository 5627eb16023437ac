// Who may run engine code at this moment: nobody, the audio thread (for one block or one list of
// events), or one other thread (a life-cycle call, or changes carried out while no audio runs).
// The audio thread only ever tries to take the engine and never waits; every other thread waits
// for a block in flight to end, for a bounded time, and is told when it gave up.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// [any thread] A token that identifies the calling thread without a system call.
uint64_t currentThreadToken();

class EngineOwnership {
 public:
  // How long another thread waits for the audio thread: far longer than any block takes, so a
  // timeout means a host that stopped in the middle of a block, or stopped calling the audio pass
  // without suspending. Tests set it to decide an outcome without depending on the clock.
  std::chrono::milliseconds patience() const {
    return std::chrono::milliseconds(waitMilliseconds.load(std::memory_order_relaxed));
  }
  void setPatience(std::chrono::milliseconds time) {
    waitMilliseconds.store(time.count(), std::memory_order_relaxed);
  }

  // [audio] Takes the engine for one entry; false when another thread has it. Never waits.
  bool tryTakeForAudio() {
    int32_t expected = kFree;
    return state.compare_exchange_strong(expected, kAudio, std::memory_order_acquire,
                                         std::memory_order_relaxed);
  }
  // [audio] Gives back what tryTakeForAudio took.
  void releaseFromAudio() { state.store(kFree, std::memory_order_release); }
  // [audio] Whether the audio thread is inside an entry (the caller being that thread).
  bool heldByAudio() const { return state.load(std::memory_order_relaxed) == kAudio; }

  // [not audio] Takes the engine, waiting up to patience() for the audio
  // thread's block in flight or another thread's work; the thread that has it may take it again.
  // False when the wait gave up (nothing was taken).
  bool take();
  // [not audio]: the thread that took it. Gives back one take.
  void release();
  // [any thread] Whether the calling thread has taken the engine (and not the audio thread).
  bool heldByThisThread() const {
    return state.load(std::memory_order_acquire) == kOther &&
           holder.load(std::memory_order_relaxed) == currentThreadToken();
  }

 private:
  enum : int32_t { kFree, kAudio, kOther };
  std::atomic<int32_t> state{kFree};
  std::atomic<uint64_t> holder{0};
  int32_t depth = 0;  // takes by the holder; only the holder touches it
  std::atomic<int64_t> waitMilliseconds{3000};
};

// [not audio] Holds the engine for a scope; owns() tells whether it was had.
// A hold made with `refuse` takes nothing and never waits (the audio thread, which may not wait).
class EngineHold {
 public:
  explicit EngineHold(EngineOwnership& ownership, bool refuse = false)
      : owner(ownership), had(!refuse && ownership.take()) {}
  ~EngineHold() {
    if (had) owner.release();
  }
  EngineHold(const EngineHold&) = delete;
  EngineHold& operator=(const EngineHold&) = delete;
  bool owns() const { return had; }

 private:
  EngineOwnership& owner;
  bool had;
};
