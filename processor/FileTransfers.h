// Hand-overs between the threads that read and write files (the user-interface thread, mostly)
// and the audio thread that owns the loop. A hand-over travels as the payload of an engine command;
// the audio thread carries it out at the start of a block (or the caller does, while no audio
// runs) and marks it finished; only then does the caller touch it again.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct LoopState;
class LooperEngine;
class FileTransfers;
class LoopSnapshot;

class HandOver {
 public:
  enum State : int32_t { queued, working, done, refused };

  virtual ~HandOver() = default;
  // [engine owner] Carries the work out, or for a loop copy
  // starts it (FileTransfers continues it block by block). Allocates nothing, calls nothing.
  virtual void apply(LoopState& engine, FileTransfers& transfers) = 0;
  // [engine owner] As apply; a hand-over that also changes parameter values does it here,
  // through the engine, before it finishes.
  virtual void carryOut(LooperEngine& engine, FileTransfers& transfers);

  State current() const { return static_cast<State>(state.load(std::memory_order_acquire)); }
  bool finished() const { return current() == done || current() == refused; }
  void finish(State result) { state.store(result, std::memory_order_release); }

 private:
  std::atomic<int32_t> state{queued};
};

class FileTransfers {
 public:
  FileTransfers() = default;
  ~FileTransfers();  // frees every retired hand-over: no audio runs any more
  FileTransfers(const FileTransfers&) = delete;
  FileTransfers& operator=(const FileTransfers&) = delete;

  // [audio] Copies the next slice of the loop copy in progress, if any. A slice is at
  // least four blocks long, so the copy stays ahead of the heads (see LoopSnapshot).
  void continueSnapshot(LoopState& engine, int32_t blockFrames);
  // [engine owner] Copies the rest of the loop copy in progress at once.
  void finishSnapshot(LoopState& engine);

  // [not audio] Keeps a hand-over that the audio thread may still reach
  // (its caller stopped waiting) until it is finished; frees the finished ones kept before.
  void retire(std::unique_ptr<HandOver> handOver);

  // The loop copy the audio thread is working on. [audio]
  LoopSnapshot* copying = nullptr;

 private:
  std::mutex retiredLock;
  std::vector<std::unique_ptr<HandOver>> retired;
};

// [any thread] A number for each effect instance of the process, in order of construction from 0:
// it numbers the instance's debug file, so that two instances never write into the same one.
uint32_t nextDebugFileNumber();
