// The hand-overs of the file operations: a decoded loop to install, a click sound to install, a
// copy of the loop to take for saving, and a capture of the engine fields for the debug dump.
// Each is built off the audio thread with every allocation already made.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/LoopTempo.h"
#include "files/DebugDumpFormat.h"
#include "processor/FileTransfers.h"

// The engine's loop and take buffers, both channels, of one length and owned here; and, as the
// engine kept it, the frame from which on they hold nothing but 0.0f.
class LoopBufferSet {
 public:
  LoopBufferSet() = default;
  ~LoopBufferSet();
  LoopBufferSet(LoopBufferSet&& other) noexcept;
  LoopBufferSet& operator=(LoopBufferSet&& other) noexcept;

  bool complete() const { return loop[0] && loop[1] && take[0] && take[1]; }
  // Swaps these buffers with the engine's, the written extents with them.
  void swapWith(LoopState& engine);

  float* loop[2] = {nullptr, nullptr};
  float* take[2] = {nullptr, nullptr};
  uint32_t length = 0;
  uint32_t writtenExtent = 0;
};

// A loaded loop: four buffers of the engine's buffer length (the loop, and an empty take so that no
// stale take is merged into it), swapped with the engine's own; afterwards this holds the old
// buffers, which the caller keeps for the next load or frees, off the audio thread. The loop keeps
// the file's length. Its beats are fitted when it goes in: where the engine follows the host's
// tempo (followsHost), at that tempo; otherwise the tempo is fitted to the loop from the engine's
// beats. "Bars" (and, where the looper keeps its own tempo, "Length of a beat") are stored as they
// went in, in the same step.
class LoopInstall final : public HandOver {
 public:
  // Writes the file into `reused` when it has the engine's length, clearing only what the engine
  // may have written there; else allocates fresh buffers. ok() is false when memory cannot be had.
  LoopInstall(uint32_t bufferLength, const std::vector<float>& left,
              const std::vector<float>& right, bool followsHost, LoopBufferSet reused = {});
  LoopInstall(const LoopInstall&) = delete;
  LoopInstall& operator=(const LoopInstall&) = delete;

  bool ok() const { return buffers.complete(); }
  void apply(LoopState& engine, FileTransfers& transfers) override;
  // As apply, and stores "Bars" (and "Length of a beat") as the loop went in, before it finishes.
  void carryOut(LooperEngine& engine, FileTransfers& transfers) override;
  // Once finished: the buffers the engine gave back (or, refused, its own), to reuse.
  LoopBufferSet takeLeftOvers() { return std::move(buffers); }

  // How a load ends where its loader stopped waiting before the install was carried out: the
  // install tells the outcome itself, into the processor's record of file outcomes.
  struct LateOutcome {
    std::atomic<int> parties{0};  // the second of the loader and the install to arrive tells it
    std::atomic<const char*>* refusal = nullptr;
    std::atomic<uint32_t>* count = nullptr;
    std::atomic<const char*> result{nullptr};
  };
  // [not audio]: the loader, before it hands this over. Shares the record the late outcome goes to.
  void tellLateOutcomeTo(std::shared_ptr<LateOutcome> outcome) { late = std::move(outcome); }
  // True when the engine's buffers no longer had the length this was made for (a host's rate
  // change came between the file's reading and its install): read it again at the new rate.
  bool refusedForItsRate() const { return madeForAnotherRate; }
  static constexpr const char* kRefusedForItsRate = "the sample rate changed during the load";

  LoopTempo fitted;  // the beats and tempo the loop went in with (once done)
  // The values of "Bars" and "Length of a beat" that say so.
  float barsValue() const;
  float lengthOfBeatValue() const;
  bool keepsItsOwnTempo() const { return !followsHost; }

 private:
  uint32_t length;
  uint32_t frames;
  bool followsHost;
  LoopBufferSet buffers;
  bool madeForAnotherRate = false;
  std::shared_ptr<LateOutcome> late;

  bool swapIn(LoopState& engine);  // false when it cannot go in
  const char* refusal() const;     // why it could not
  // Finishes, telling the outcome first where the loader no longer waits. [engine owner]
  void end(const char* refusal);
};

// The click sound: two arrays of its frames (none for an empty file), swapped with the engine's.
class BeatSampleInstall final : public HandOver {
 public:
  BeatSampleInstall(const std::vector<float>& left, const std::vector<float>& right);
  ~BeatSampleInstall() override;
  BeatSampleInstall(const BeatSampleInstall&) = delete;
  BeatSampleInstall& operator=(const BeatSampleInstall&) = delete;

  bool ok() const { return frames == 0 || (samples[0] && samples[1]); }
  void apply(LoopState& engine, FileTransfers& transfers) override;

 private:
  uint32_t frames;
  float* samples[2] = {nullptr, nullptr};
};

// A copy of the loop and the pending take for saving, as they stand when the audio thread takes
// up the request. The audio thread copies a slice per block, starting under each head and going
// the way the head goes, faster than the head: every sample is copied before the head rewrites it,
// and the part behind the head, copied last, is not reached again before the copy ends. So the
// copy is the loop of one moment while the audio goes on, unless the head jumps (a restart, the
// host's position lock) within the fraction of a second the copy takes. It is taken in every state
// of the looper: with no loop playing it holds what the buffers hold over the loop's length.
class LoopSnapshot final : public HandOver {
 public:
  // Room for `capacity` frames or more: `spare` where it holds as many (buffers the engine gave
  // back, present already), else fresh room. Check ok().
  explicit LoopSnapshot(uint32_t capacity, LoopBufferSet spare = {});
  bool ok() const { return room.complete(); }
  void apply(LoopState& engine, FileTransfers& transfers) override;
  // Copies up to count more frames of each buffer; finishes the hand-over after the last one.
  void copySlice(const LoopState& engine, uint32_t count, FileTransfers& transfers);

  uint32_t capacity;
  uint32_t frames = 0;          // the loop length when the copy began
  uint32_t neededFrames = 0;    // set when refused for lack of room
  bool refusedAsBusy = false;   // another copy was in progress
  double sampleRate = 0.0;
  // The copy's room, `capacity` frames of loop and take each, every page present: the audio
  // thread writes them. Only the first `frames` hold the copy once it is done; its written extent
  // covers them.
  LoopBufferSet room;

 private:
  uint32_t copied = 0;
  uint32_t loopStart = 0;
  uint32_t takeStart = 0;
  bool loopForward = true;
  bool takeForward = true;
};

// The engine fields the debug dump prints, taken at one moment by the engine's owner.
class EngineCapture final : public HandOver {
 public:
  void apply(LoopState& engine, FileTransfers& transfers) override;
  DebugFields fields;
};
