// A host's change of sample rate. The loop a musician hears is kept: copied out as a save would
// take it (the loop with the pending take added), converted to the new rate, and put back into the
// new buffers with its beats and tempo, the heads where they were in time. Everything here runs
// on the thread that holds the engine, never the audio thread: the conversion allocates and takes
// its time. A build without a converter starts empty at the new rate, as does a looper that had no
// loop to keep.
#include <cmath>
#include <memory>

#include "files/RateConversion.h"
#include "processor/LoopHandOvers.h"
#include "processor/LooperProcessor.h"

namespace {

struct KeptLoop {
  StereoFrames audio;  // at the new rate
  uint32_t loopCursor = 0, cursor = 0, preCursor = 0;  // at the old rate
};

// The loop as heard now, converted to `rate`; empty when there is no loop or it cannot be had.
KeptLoop keepLoop(LooperEngine& engine, FileTransfers& transfers, double rate) {
  KeptLoop kept;
  if (!rateConversionAvailable()) return kept;
  transfers.finishSnapshot(engine);  // a save's copy in progress ends at the old rate
  LoopSnapshot copy(std::min(engine.loopSize, engine.bufferLength));
  copy.apply(engine, transfers);
  transfers.finishSnapshot(engine);
  if (copy.current() != HandOver::done || copy.frames == 0) return kept;
  std::vector<float> heard[2];
  for (int c = 0; c < 2; ++c) {
    heard[c].resize(copy.frames);
    for (uint32_t i = 0; i < copy.frames; ++i) heard[c][i] = copy.room.loop[c][i] + copy.room.take[c][i];
  }
  if (convertLoopRate(heard[0].data(), heard[1].data(), copy.frames, engine.sampleRate, rate,
                      kept.audio) != RateConversionStatus::ok) {
    return KeptLoop{};
  }
  kept.loopCursor = engine.loopCursor;
  kept.cursor = engine.cursor;
  kept.preCursor = engine.preCursor;
  return kept;
}

// A head's place at the new rate: the same moment of the loop.
uint32_t movedHead(uint32_t head, double ratio, uint32_t frames) {
  const auto moved = static_cast<uint64_t>(std::llround(static_cast<double>(head) * ratio));
  return static_cast<uint32_t>(moved % frames);
}

}  // namespace

bool LooperProcessor::changeSampleRate(double rate) {
  if (!(rate >= 8000.0 && rate <= 768000.0) || rate == sampleRate()) return true;
  // Hosts are meant to suspend first; one that does not gets a few blocks of silence while the
  // buffers change, never a block that runs on freed ones.
  EngineHold hold = holdEngine();
  if (!hold.owns()) return false;
  applyQueuedCommands();  // changes made at the old rate act at the old rate
  const double oldRate = engine.sampleRate;
  KeptLoop kept = keepLoop(engine, fileTransfers, rate);
  if (!engine.setSampleRate(rate)) return false;
  currentRate.store(engine.sampleRate);
  currentBufferLength.store(engine.bufferLength);
  keepSpareLoopBuffers(LoopBufferSet{});  // buffers of the old length fit no load any more
  if (!kept.audio.left.empty()) {
    LoopInstall install(engine.bufferLength, kept.audio.left, kept.audio.right,
                        recordMode() >= kModeTempoSync);
    kept.audio = StereoFrames{};
    install.carryOut(engine, fileTransfers);
    if (install.current() == HandOver::done) {
      const double ratio = rate / oldRate;
      engine.loopCursor = movedHead(kept.loopCursor, ratio, engine.loopSize);
      engine.cursor = movedHead(kept.cursor, ratio, engine.loopSize);
      engine.preCursor = movedHead(kept.preCursor, ratio, engine.loopSize);
    }
  }
  publishStatus();
  return true;
}
