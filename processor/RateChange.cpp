// A host's change of sample rate. The looper goes on where it was: the loop, the take being
// recorded (the first one too) and the input kept for a late start are converted to the new rate
// and put into the new buffers, and the engine moves its heads, fades and counts to the same moment
// (engine/SampleRateChange.cpp). Everything here runs on the thread that holds the engine, never the
// audio thread: the conversion allocates and takes its time. A looper that held nothing starts empty
// at the new rate.
#include <algorithm>

#include "files/RateConversion.h"
#include "processor/LoopHandOvers.h"
#include "processor/LooperProcessor.h"

namespace {

// The engine's held audio at the new rate; `ok` false where there is none or it cannot be had.
struct ConvertedAudio {
  bool ok = false;
  StereoFrames loop, take, capture;

  static LooperEngine::AudioRegion region(const StereoFrames& audio) {
    LooperEngine::AudioRegion r;
    r.channel[0] = audio.left.data();
    r.channel[1] = audio.right.data();
    r.frames = static_cast<uint32_t>(std::min(audio.left.size(), audio.right.size()));
    return r;
  }
  LooperEngine::CarriedAudio carried() const { return {region(loop), region(take), region(capture)}; }
};

// Frames 0 .. frames of both channels at the new rate. A loop is converted as one, its end next to
// its start; an open take or the kept input as audio that goes on beyond its ends.
bool convertRegion(float* const* channels, uint32_t frames, bool isLoop, double from, double to,
                   StereoFrames& out) {
  const auto convert = isLoop ? convertLoopRate : convertAudioRate;
  return frames == 0 || convert(channels[0], channels[1], frames, from, to, out) == RateConversionStatus::ok;
}

ConvertedAudio convertHeldAudio(const LooperEngine& engine, double rate) {
  ConvertedAudio converted;
  const LooperEngine::HeldAudio held = engine.heldAudio();
  if (!held.held) return converted;
  const double from = engine.sampleRate;
  converted.ok = convertRegion(engine.buffer, held.loopFrames, true, from, rate, converted.loop) &&
                 convertRegion(engine.prebuffer, held.takeFrames, held.loopClosed, from, rate, converted.take) &&
                 convertRegion(engine.captureBuffer, held.captureFrames, false, from, rate, converted.capture);
  return converted;
}

}  // namespace

bool LooperProcessor::changeSampleRate(double rate) {
  if (!(rate >= 8000.0 && rate <= 768000.0) || rate == sampleRate()) return true;
  // Hosts are meant to suspend first; one that does not gets a few blocks of silence while the
  // buffers change, never a block that runs on freed ones.
  EngineHold hold = holdEngine();
  if (!hold.owns()) return false;
  applyQueuedCommands();  // changes made at the old rate act at the old rate
  fileTransfers.finishSnapshot(engine);  // a save's copy in progress ends at the old rate
  const ConvertedAudio converted = convertHeldAudio(engine, rate);
  const LooperEngine::CarriedAudio carried = converted.carried();
  if (!engine.setSampleRate(rate, converted.ok ? &carried : nullptr)) return false;
  currentRate.store(engine.sampleRate);
  currentBufferLength.store(engine.bufferLength);
  keepSpareLoopBuffers(LoopBufferSet{});  // buffers of the old length fit no load any more
  publishStatus();
  return true;
}
