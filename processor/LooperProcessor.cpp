// Construction, the life cycle, the audio entries and the hand-over of changes to the engine.
#include "processor/LooperProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr double kStartSampleRate = 44100.0;

}  // namespace

LooperProcessor::LooperProcessor(ProcessorHost& processorHost)
    : host(processorHost), engine(*this, kStartSampleRate), debugCounter(nextDebugFileNumber()) {
  currentRate.store(engine.sampleRate);
  currentBufferLength.store(engine.bufferLength);
  if (!engine.isComplete()) return;  // incomplete: the format refuses it
  makeFactoryPrograms(programs);
  setProgram(0);
  engine.isRecording = 0;
  engine.resetLoop(1);
  publishStatus();
  complete = true;
}

LooperProcessor::~LooperProcessor() = default;

// --- Life cycle -------------------------------------------------------------------------------

void LooperProcessor::resume() {
  EngineHold hold = holdEngine();
  if (hold.owns()) {
    applyQueuedCommands();
    publishStatus();
  }
  // Set while holding the engine: a thread that takes it after this sees audio running and hands
  // its change over instead of carrying it out.
  audioRunning.store(true);
}

void LooperProcessor::suspend() {
  audioRunning.store(false);
  EngineHold hold = holdEngine();  // waits for a block in flight to end
  if (!hold.owns()) return;    // what waits stays queued for the next owner
  audioThreadToken.store(0);
  applyQueuedCommands();  // nothing handed over is lost
  fileTransfers.finishSnapshot(engine);
  publishStatus();
}

// --- Audio ------------------------------------------------------------------------------------

bool LooperProcessor::onAudioThread() const {
  return audioThreadToken.load(std::memory_order_relaxed) == currentThreadToken();
}

bool LooperProcessor::mayTouchEngine() const {
  return (ownership.heldByAudio() && onAudioThread()) || ownership.heldByThisThread();
}

bool LooperProcessor::enterAudioThread() {
  if (!ownership.tryTakeForAudio()) {
    skippedBlocks.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  // Only the thread that holds the engine counts: a plain increment.
  blocksStarted.store(blocksStarted.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  // Relaxed loads first: the stores (and what they cost) happen only when something changed.
  const uint64_t me = currentThreadToken();
  if (audioThreadToken.load(std::memory_order_relaxed) != me) audioThreadToken.store(me);
  if (!audioRunning.load(std::memory_order_relaxed)) audioRunning.store(true);
  // Most blocks find nothing waiting: two loads tell.
  if (commands.hasWaiting() || waitingHandOver.load(std::memory_order_acquire)) applyQueuedCommands();
  return true;
}

void LooperProcessor::leaveAudioThread() { ownership.releaseFromAudio(); }

namespace {

void writeSilence(float** outputs, int32_t sampleFrames) {
  if (!outputs || sampleFrames <= 0) return;
  for (int32_t channel = 0; channel < 3; ++channel) {
    if (outputs[channel]) std::memset(outputs[channel], 0, sizeof(float) * size_t(sampleFrames));
  }
}

}  // namespace

template <class Pass>
void LooperProcessor::runAudio(Pass pass, float** outputs, int32_t sampleFrames, bool replacing) {
  if (!enterAudioThread()) {
    // The engine is another thread's for now: silence rather than a block on changing buffers.
    if (replacing) writeSilence(outputs, sampleFrames);
    return;
  }
  // A looper left without buffers (memory ran out in a rate change) gives silence, never whatever
  // the host's outputs held.
  if (!complete && replacing) writeSilence(outputs, sampleFrames);
  if (complete) {
    // A loop copy for saving, slice by slice.
    if (fileTransfers.copying) fileTransfers.continueSnapshot(engine, host.maximumBlockSize());
    // A read of the level meter starts a new peak, measured from this block on.
    if (status.peakWasRead.load(std::memory_order_relaxed) && status.peakWasRead.exchange(false)) {
      engine.peakLevel = 0.0f;
    }
    pass();
    publishStatus();
  }
  leaveAudioThread();
}

void LooperProcessor::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
  runAudio([&] { engine.processReplacing(inputs, outputs, sampleFrames); }, outputs, sampleFrames,
           true);
}

void LooperProcessor::process(float** inputs, float** outputs, int32_t sampleFrames) {
  runAudio([&] { engine.process(inputs, outputs, sampleFrames); }, outputs, sampleFrames, false);
}

void LooperProcessor::receiveMidi(const MidiMessage* messages, int32_t count) {
  // Some hosts send events before the first block of a thread. Events that find the engine taken
  // are dropped with the block they belong to.
  if (!enterAudioThread()) return;
  if (complete && messages) {
    for (int32_t i = 0; i < count; ++i) engine.receiveMidi(messages[i]);
  }
  leaveAudioThread();
}

// --- Commands ---------------------------------------------------------------------------------

void LooperProcessor::tap(float value) {
  submit({EngineCommand::Kind::parameter, kTapCommand, value});
}

void LooperProcessor::recordPress(float value) {
  submit({EngineCommand::Kind::parameter, kRecord, value});
}

void LooperProcessor::resetLoop(int32_t mode) {
  submit({EngineCommand::Kind::resetLoop, mode, 0.0f});
}

// --- The hand-over ----------------------------------------------------------------------------

bool LooperProcessor::submit(EngineCommand command) {
  if (command.number == 0) command.number = nextWriteNumber.fetch_add(1);
  if (mayTouchEngine()) {  // inside the audio pass, or a thread that holds the engine
    applyCommand(command);
    return true;
  }
  if (onAudioThread() && audioRunning.load()) {
    // The audio thread between its blocks (a host writing just before the next one): it takes
    // the engine if it can, never waiting.
    if (ownership.tryTakeForAudio()) {
      applyQueuedCommands();
      applyCommand(command);
      ownership.releaseFromAudio();
      return true;
    }
    return commands.push(command);
  }
  if (!audioRunning.load() && applyAsOwner(command)) return true;
  // Audio runs: the audio thread carries it out at its next block. A full queue means a flood of
  // changes within one block: wait for the audio thread to make room, never losing the write. A
  // host that has stopped running blocks makes none: then this thread carries out what waits and
  // this change itself.
  AudioStallWatch watch = stallWatch();
  while (!commands.push(command)) {
    if (!audioRunning.load() || watch.stalled()) return carryOutHere(&command);
    std::this_thread::yield();
  }
  return true;
}

AudioStallWatch LooperProcessor::stallWatch() const {
  return AudioStallWatch(blocksStarted, AudioStallWatch::quietTimeFor(host.maximumBlockSize(), sampleRate()));
}

bool LooperProcessor::carryOutHere(const EngineCommand* command) {
  EngineHold hold = holdEngine();  // waits only for a block in flight
  if (!hold.owns()) return false;  // a block that never ends: the host is stuck inside it
  applyQueuedCommands();  // what was handed over before comes first, a waiting load or save too
  if (command) applyCommand(*command);
  fileTransfers.finishSnapshot(engine);
  publishStatus();
  return true;
}

bool LooperProcessor::applyAsOwner(const EngineCommand& command) {
  EngineHold hold = holdEngine();
  // Audio may have started while this thread waited: then the change is handed over.
  if (!hold.owns() || audioRunning.load()) return false;
  applyQueuedCommands();  // what was handed over before comes first
  applyCommand(command);
  publishStatus();
  return true;
}

bool LooperProcessor::submitHandOver(HandOver& handOver) {
  if (mayTouchEngine() && audioRunning.load()) return false;  // never on the audio thread
  const uint64_t number = nextWriteNumber.fetch_add(1);
  AudioStallWatch watch = stallWatch();
  for (;;) {
    // No audio runs, or the host has stopped running blocks: carried out here.
    if (!audioRunning.load() || watch.stalled()) {
      EngineHold hold = holdEngine();
      if (!hold.owns()) return false;  // a block that never ends
      applyQueuedCommands();  // the earlier changes and any hand-over still waiting go first
      actedOn = std::max(actedOn, number);
      handOver.carryOut(engine, fileTransfers);
      fileTransfers.finishSnapshot(engine);
      publishStatus();
      return true;
    }
    // Audio runs: the slot takes one hand-over at a time; a second waits until the audio thread
    // has taken the first.
    {
      std::lock_guard<std::mutex> filling(handOverSlotLock);
      if (waitingHandOver.load(std::memory_order_acquire) == nullptr) {
        waitingHandOverNumber.store(number, std::memory_order_relaxed);
        waitingHandOver.store(&handOver, std::memory_order_release);
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool LooperProcessor::finishWaitingWork(AudioStallWatch& watch) {
  if (audioRunning.load() && !watch.stalled()) return false;
  return carryOutHere(nullptr);
}

void LooperProcessor::applyQueuedCommands() {
  // The hand-over goes in among the changes at the place its number gives it.
  HandOver* handOver = waitingHandOver.load(std::memory_order_acquire);
  const uint64_t handOverNumber = waitingHandOverNumber.load(std::memory_order_relaxed);
  EngineCommand command;
  while (commands.pop(command)) {
    if (handOver && command.number > handOverNumber) {
      applyFileHandOver(handOver);
      handOver = nullptr;
    }
    applyCommand(command);
  }
  if (handOver) applyFileHandOver(handOver);
}

void LooperProcessor::applyFileHandOver(HandOver* handOver) {
  actedOn = std::max(actedOn, waitingHandOverNumber.load(std::memory_order_relaxed));
  handOver->carryOut(engine, fileTransfers);
  waitingHandOver.store(nullptr, std::memory_order_release);
}

void LooperProcessor::applyCommand(const EngineCommand& command) {
  actedOn = std::max(actedOn, command.number);
  switch (command.kind) {
    case EngineCommand::Kind::parameter: engine.setParameter(command.index, command.value); return;
    case EngineCommand::Kind::resetLoop: engine.resetLoop(command.index); return;
    case EngineCommand::Kind::storeValue: engine.keepValue(command.index, command.value); return;
    case EngineCommand::Kind::program: applyProgram(command.index); return;
  }
}
