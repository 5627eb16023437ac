// A host's change of sample rate. The looper goes on where it was: the loop, the take being
// recorded (the first one too) and the input kept for a late start are converted to the new rate
// straight into the new buffers, and the engine moves its heads, fades and counts to the same
// moment (engine/SampleRateChange.cpp). Everything here runs on the thread that holds the engine,
// never the audio thread: the conversion allocates and takes its time. A looper that held nothing
// starts empty at the new rate.
#include <algorithm>
#include <cmath>

#include "files/RateConversion.h"
#include "processor/LoopHandOvers.h"
#include "processor/LooperProcessor.h"

namespace {

// Converts the engine's held audio as the engine replaces its buffers. A closed loop (and the take
// that goes round with it) gets the length the anchor gives, so that rate changes there and back
// return it to exactly the length it had.
class RateConversionCarrier final : public LooperEngine::AudioCarrier {
 public:
  RateConversionCarrier(double fromRate, double toRate, uint32_t loopFrames)
      : from(fromRate), to(toRate), loopLength(loopFrames) {}

  uint32_t carry(const float* const* source, uint32_t frames, bool isLoop, float* const* into,
                 uint32_t room) override {
    RateConversionJob job;
    job.from[0] = source[0];
    job.from[1] = source[1];
    job.frames = frames;
    job.fromRate = from;
    job.toRate = to;
    job.isLoop = isLoop;
    job.into[0] = into[0];
    job.into[1] = into[1];
    job.intoFrames = std::min<size_t>(isLoop ? loopLength : convertedLength(frames, from, to), room);
    return convertRateInto(job) == RateConversionStatus::ok ? static_cast<uint32_t>(job.intoFrames) : 0;
  }

 private:
  double from, to;
  uint32_t loopLength;
};

}  // namespace

uint32_t LooperProcessor::LoopLengthAnchor::lengthAt(double rate, double currentRate, uint32_t frames) {
  if (frames != leftFrames || currentRate != leftRate || frames == 0) {
    anchorRate = currentRate;  // the loop's length was set since: it is the new anchor
    anchorFrames = frames;
  }
  leftRate = rate;
  leftFrames = static_cast<uint32_t>(convertedLength(anchorFrames, anchorRate, rate));
  return leftFrames;
}

bool LooperProcessor::changeSampleRate(double rate) {
  if (!(rate >= 8000.0 && rate <= 768000.0) || rate == sampleRate()) return true;
  // Buffers kept for the next load fit no load at the new rate; freed first, they add nothing to
  // the peak of the change.
  keepSpareLoopBuffers(LoopBufferSet{});
  // Hosts are meant to suspend first; one that does not gets a few blocks of silence while the
  // buffers change, never a block that runs on freed ones.
  EngineHold hold = holdEngine();
  if (!hold.owns()) return false;
  applyQueuedCommands();  // changes made at the old rate act at the old rate
  fileTransfers.finishSnapshot(engine);  // a save's copy in progress ends at the old rate
  const LooperEngine::HeldAudio held = engine.heldAudio();
  const uint32_t loopLength =
      held.loopClosed ? loopAnchor.lengthAt(rate, engine.sampleRate, held.loopFrames)
                      : static_cast<uint32_t>(convertedLength(held.takeFrames, engine.sampleRate, rate));
  RateConversionCarrier carrier(engine.sampleRate, rate, loopLength);
  const bool changed = engine.setSampleRate(rate, &carrier);
  complete = engine.isComplete();
  if (!changed) return false;
  currentRate.store(engine.sampleRate);
  currentBufferLength.store(engine.bufferLength);
  publishStatus();
  return true;
}
