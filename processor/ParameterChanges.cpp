// setParameter: where every parameter write arrives, whoever makes it. The value is stored at once
// (any thread may store); what the write means for the engine is carried out by its owner. The
// engine's own writes come back here through the EngineHost calls below.
#include <cmath>

#include "engine/ParameterRules.h"
#include "processor/LooperProcessor.h"

namespace {

// The writes the engine acts on or keeps in its own copy of the values.
bool reachesEngine(int32_t index) { return (index >= 0 && index < kNumParameters) || index == kTapCommand; }

}  // namespace

void LooperProcessor::setParameter(int32_t index, float value) {
  if (!std::isfinite(value)) return;
  // Numbered before it is stored: an engine store that sees the number leaves the value alone.
  const uint64_t number = numberWrite(index);
  storeWrite(index, value);
  if (reachesEngine(index)) submit({EngineCommand::Kind::parameter, index, value, number});
  host.parameterChanged(index, value);
}

uint64_t LooperProcessor::numberWrite(int32_t index) {
  const uint64_t number = nextWriteNumber.fetch_add(1);
  if (index >= 0 && index < kNumParameters) latestWriteOf[index].store(number);
  return number;
}

bool LooperProcessor::supersededByLaterWrite(int32_t index) const {
  return index >= 0 && index < kNumParameters && latestWriteOf[index].load() > actedOn;
}

int32_t LooperProcessor::recordMode() const { return recordModeOf(param(kRecordMode)); }

void LooperProcessor::storeWrite(int32_t index, float value) {
  const KeptWrite kept = keptWrite(index, value, recordMode());
  if (kept.stored) currentProgram().set(index, kept.value);
}

// --- What the engine tells ----------------------------------------------------------------------

const TimeLine* LooperProcessor::hostTimeLine() { return host.hostTimeLine(); }

void LooperProcessor::publishTimeLine(const TimeLine& line) { host.publishTimeLine(line); }

void LooperProcessor::sendMidi(const MidiMessage& message) { host.sendMidi(message); }

void LooperProcessor::parameterStored(int32_t index, float value) {
  if (!supersededByLaterWrite(index)) currentProgram().set(index, value);
}

void LooperProcessor::parameterWritten(int32_t index, float value) {
  if (supersededByLaterWrite(index)) return;  // the later write decides what the host sees
  storeWrite(index, value);
  host.parameterChanged(index, value);
}

void LooperProcessor::automate(int32_t index, float value) { host.automate(index, value); }

void LooperProcessor::publishStatus() {
  const LooperEngine& e = engine;
  EngineStatus& s = status;
  s.isRecording.store(e.isRecording, std::memory_order_relaxed);
  s.skipThisPass.store(e.skipThisPass, std::memory_order_relaxed);
  s.recordNextToo.store(e.recordNextToo, std::memory_order_relaxed);
  s.loopRunning.store(e.loopRunning, std::memory_order_relaxed);
  s.firstPass.store(e.firstPass, std::memory_order_relaxed);
  s.metBlink.store(e.metBlink, std::memory_order_relaxed);
  s.beats.store(e.beats, std::memory_order_relaxed);
  s.bpm.store(e.bpm, std::memory_order_relaxed);
  s.fadeLength.store(e.fadeLength, std::memory_order_relaxed);
  s.loopSize.store(e.loopSize, std::memory_order_relaxed);
  const LoopPlace place = e.placeIn(e.recordMode());
  s.loopPlaceHeads.store(place.packedHeads(), std::memory_order_relaxed);
  s.loopPlaceFlags.store(place.packedFlags(), std::memory_order_relaxed);
  s.tapCount.store(e.tapCount, std::memory_order_relaxed);
  // A plain load first: the exchange, a locked instruction, only once a reader asked.
  if (s.peakWasRead.load(std::memory_order_relaxed) && s.peakWasRead.exchange(false)) engine.peakLevel = 0.0f;
  s.peakLevel.store(engine.peakLevel, std::memory_order_relaxed);
}
