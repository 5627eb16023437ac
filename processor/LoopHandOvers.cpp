#include "processor/LoopHandOvers.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/LooperEngine.h"
#include "memory/SampleBuffers.h"

LoopBufferSet::~LoopBufferSet() {
  for (int c = 0; c < 2; ++c) {
    delete[] loop[c];
    delete[] take[c];
  }
}

LoopBufferSet::LoopBufferSet(LoopBufferSet&& other) noexcept { *this = std::move(other); }

LoopBufferSet& LoopBufferSet::operator=(LoopBufferSet&& other) noexcept {
  if (this == &other) return *this;
  LoopBufferSet old;  // frees what this held
  std::swap(old.loop, loop);
  std::swap(old.take, take);
  std::swap(loop, other.loop);
  std::swap(take, other.take);
  length = std::exchange(other.length, 0);
  writtenExtent = std::exchange(other.writtenExtent, 0);
  return *this;
}

void LoopBufferSet::swapWith(LoopState& engine) {
  for (int c = 0; c < 2; ++c) {
    std::swap(engine.buffer[c], loop[c]);
    std::swap(engine.prebuffer[c], take[c]);
  }
  std::swap(engine.writtenExtent, writtenExtent);
}

LoopInstall::LoopInstall(uint32_t bufferLength, const std::vector<float>& left,
                         const std::vector<float>& right, bool followsHostTempo, LoopBufferSet reused)
    : length(bufferLength),
      frames(static_cast<uint32_t>(std::min({left.size(), right.size(), size_t{bufferLength}}))),
      followsHost(followsHostTempo) {
  // The loop is the file's frames and silence after them; the take starts empty.
  const std::vector<float>* channels[2] = {&left, &right};
  if (reused.complete() && reused.length == length) {
    // Buffers the engine had: present already, and silent beyond what it may have written.
    buffers = std::move(reused);
    const uint32_t dirtyEnd = std::min(buffers.writtenExtent, length);
    for (int c = 0; c < 2; ++c) {
      refillSamples(buffers.loop[c], channels[c]->data(), frames, dirtyEnd);
      refillSamples(buffers.take[c], nullptr, 0, dirtyEnd);
    }
  } else {
    reused = LoopBufferSet{};  // the wrong length: freed before the new ones are had
    for (int c = 0; c < 2; ++c) {
      buffers.loop[c] = newSamplesFrom(channels[c]->data(), frames, length);
      buffers.take[c] = newZeroedSamples(length);
    }
    buffers.length = length;
  }
  buffers.writtenExtent = frames;
}

namespace {

// The reasons a load that went as far as the install can still be refused.
constexpr const char* kRefusedAsIncomplete = "the loop could not be installed";

}  // namespace

void LoopInstall::end(const char* refusal) {
  if (late) {
    late->result.store(refusal);  // before the count: a loader that counts second reads it
    // The loader gave up waiting first: the install tells the outcome (the loader no longer can).
    if (late->parties.fetch_add(1) == 1) {
      late->refusal->store(refusal);
      late->count->fetch_add(1);
    }
  }
  finish(refusal == nullptr ? done : refused);
}

void LoopInstall::apply(LoopState& engine, FileTransfers&) {
  end(swapIn(engine) ? nullptr : refusal());
}

const char* LoopInstall::refusal() const {
  return madeForAnotherRate ? kRefusedForItsRate : kRefusedAsIncomplete;
}

void LoopInstall::carryOut(LooperEngine& engine, FileTransfers&) {
  if (!swapIn(engine)) return end(refusal());
  // Stored without running them through the engine again (that would recompute the loop length
  // from the rounded tempo). Following the host, the tempo is the host's already.
  engine.storeParam(kBars, barsValue());
  if (!followsHost) engine.storeParam(kLengthOfBeat, lengthOfBeatValue());
  end(nullptr);
}

bool LoopInstall::swapIn(LoopState& engine) {
  // The buffers were sized for the engine's length when the file was read; a rate change since
  // makes them unfit.
  madeForAnotherRate = engine.bufferLength != length;
  if (!ok() || frames == 0 || madeForAnotherRate) return false;
  buffers.swapWith(engine);
  // Following the host, the tempo is the host's (a tempo of the loop's own would make the next
  // block's follow recompute the loop's length from the beats).
  fitted = followsHost ? fitLoopToTempo(frames, engine.bpm, engine.sampleRate)
                       : fitLoopTempo(frames, engine.beats, engine.sampleRate);
  engine.loopSize = frames;
  engine.beats = fitted.beats;
  engine.bpm = fitted.bpm;
  engine.loopCursor = engine.cursor = engine.preCursor = 0;
  // Playing the loaded loop from its start, with nothing of an earlier take still in motion.
  engine.useBuffer = engine.usePreBuffer = engine.loopRunning = 1;
  engine.firstPass = 0;
  engine.isRecording = 0;
  engine.resetWaiting = engine.recordWaiting = 0;
  engine.skipThisPass = engine.recordNextToo = 0;
  engine.recordFadeIn = engine.recordFadeOut = 0;
  engine.catchUpCount = 0;
  return true;
}

float LoopInstall::barsValue() const {
  return std::min(1.0f, (static_cast<float>(fitted.beats) - 0.5f) / 127.0f);
}

float LoopInstall::lengthOfBeatValue() const {
  return static_cast<float>(std::clamp((fitted.bpm - 50.0) / 250.0, 0.0, 1.0));
}

BeatSampleInstall::BeatSampleInstall(const std::vector<float>& left,
                                     const std::vector<float>& right)
    : frames(static_cast<uint32_t>(std::min(left.size(), right.size()))) {
  if (frames == 0) return;  // an empty sound: no arrays, nothing plays
  for (int c = 0; c < 2; ++c) samples[c] = new (std::nothrow) float[frames];
  if (!ok()) return;
  std::copy_n(left.begin(), frames, samples[0]);
  std::copy_n(right.begin(), frames, samples[1]);
}

BeatSampleInstall::~BeatSampleInstall() {
  delete[] samples[0];
  delete[] samples[1];
}

void BeatSampleInstall::apply(LoopState& engine, FileTransfers&) {
  if (!ok()) return finish(refused);
  std::swap(engine.beatSample[0], samples[0]);
  std::swap(engine.beatSample[1], samples[1]);
  // The click plays frames 0 .. frames - 2 from each beat on, and is idle until the first beat.
  engine.metsize = frames > 0 ? frames - 1 : 0;
  engine.metPos = engine.metsize;
  finish(done);
}

LoopSnapshot::LoopSnapshot(uint32_t wanted, LoopBufferSet spare) : capacity(wanted) {
  if (spare.complete() && spare.length >= wanted) {
    room = std::move(spare);
    capacity = room.length;
    return;
  }
  spare = LoopBufferSet{};  // too small: freed before the new room is had
  // Every frame of the copy is written before it is read; the room beyond it is never read, so
  // none of it is cleared (and nothing is known of what it holds).
  for (int c = 0; c < 2; ++c) {
    room.loop[c] = newUnsetSamples(capacity);
    room.take[c] = newUnsetSamples(capacity);
  }
  room.length = room.writtenExtent = capacity;
}

void LoopSnapshot::apply(LoopState& engine, FileTransfers& transfers) {
  if (transfers.copying != nullptr) {
    refusedAsBusy = true;
    return finish(refused);
  }
  // Whatever the looper is doing (no loop yet, a reset, the first take still open), a save writes
  // the loop's length: the loop buffer and the pending take, as they stand.
  const uint32_t size = std::min(engine.loopSize, engine.bufferLength);
  if (!ok() || size > capacity) {
    neededFrames = size;
    return finish(refused);
  }
  frames = size;
  room.writtenExtent = std::max(room.writtenExtent, size);
  sampleRate = engine.sampleRate;
  copied = 0;
  loopStart = size > 0 ? engine.cursor % size : 0;
  takeStart = size > 0 ? engine.preCursor % size : 0;
  loopForward = engine.bufferDirection >= 0;
  takeForward = engine.preBufferDirection >= 0;
  finish(working);
  transfers.copying = this;
  if (size == 0) copySlice(engine, 0, transfers);
}

namespace {

// Copies the frames a head passes over in its steps [from, to) round a loop of size frames, starting
// at `start` and going forward or backward. Those frames are one run of the loop, or two where it
// wraps; the copy keeps every frame at its index, so their order does not matter.
void copyHeadSteps(const float* source, float* copy, uint32_t size, uint32_t start, bool forward,
                   uint32_t from, uint32_t to) {
  if (to <= from) return;
  const uint32_t count = to - from;
  // The lowest index of the run: forward, the frame of step `from`; backward, that of step to - 1
  // (steps are below size, so one subtraction brings either back inside the loop).
  uint32_t first = forward ? start + from : start + size - (to - 1);
  if (first >= size) first -= size;
  const uint32_t untilEnd = std::min(count, size - first);
  std::copy_n(source + first, untilEnd, copy + first);
  std::copy_n(source, count - untilEnd, copy);
}

}  // namespace

void LoopSnapshot::copySlice(const LoopState& engine, uint32_t count, FileTransfers& transfers) {
  // The buffers can only have changed under the copy if it was left waiting while no audio ran
  // and the sample rate changed: then it is given up rather than read past their end.
  if (frames > engine.bufferLength || !engine.buffer[0] || !engine.buffer[1] ||
      !engine.prebuffer[0] || !engine.prebuffer[1]) {
    transfers.copying = nullptr;
    return finish(refused);
  }
  const uint32_t end = frames - copied < count ? frames : copied + count;
  for (int c = 0; c < 2; ++c) {
    copyHeadSteps(engine.buffer[c], room.loop[c], frames, loopStart, loopForward, copied, end);
    copyHeadSteps(engine.prebuffer[c], room.take[c], frames, takeStart, takeForward, copied, end);
  }
  copied = end;
  if (copied == frames) {
    transfers.copying = nullptr;
    finish(done);
  }
}

void EngineCapture::apply(LoopState& engine, FileTransfers&) {
  DebugFields& f = fields;
  f.time = engine.TIME;
  f.metsize = engine.metsize;
  f.bpm = engine.bpm;
  f.beats = engine.beats;
  f.cursor = engine.cursor;
  f.preCursor = engine.preCursor;
  f.loopCursor = engine.loopCursor;
  f.loopSize = engine.loopSize;
  const bool inside = engine.buffer[0] && engine.cursor < engine.bufferLength;
  const bool preInside = engine.prebuffer[0] && engine.preCursor < engine.bufferLength;
  f.bufferAtCursor = inside ? engine.buffer[0][engine.cursor] : 0.0f;
  f.prebufferAtPreCursor = preInside ? engine.prebuffer[0][engine.preCursor] : 0.0f;
  f.fadeLoop = engine.fadeLoop;
  f.bufferDirection = engine.bufferDirection;
  f.preBufferDirection = engine.preBufferDirection;
  f.useBuffer = engine.useBuffer;
  f.usePreBuffer = engine.usePreBuffer;
  f.loopRunning = engine.loopRunning;
  f.isRecording = engine.isRecording;
  f.recordWaiting = engine.recordWaiting;
  f.resetWaiting = engine.resetWaiting;
  finish(done);
}
