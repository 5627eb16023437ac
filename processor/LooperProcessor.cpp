// Construction, the life cycle, the audio entries and the hand-over of changes to the engine.
#include "processor/LooperProcessor.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

uint64_t currentThreadToken() {
#if defined(_WIN32)
  return static_cast<uint64_t>(GetCurrentThreadId());
#else
  return static_cast<uint64_t>(pthread_self());
#endif
}

namespace {

constexpr double kStartSampleRate = 44100.0;

}  // namespace

LooperProcessor::LooperProcessor(ProcessorHost& processorHost)
    : host(processorHost), engine(*this, kStartSampleRate), debugCounter(nextDebugFileNumber()) {
  if (!engine.isComplete()) return;  // incomplete: the format refuses it
  makeFactoryPrograms(programs);
  setProgram(0);
  engine.isRecording = 0;
  engine.resetLoop(1);
  publishStatus();
  complete = true;
}

LooperProcessor::~LooperProcessor() = default;

void LooperProcessor::changeSampleRate(double rate) {
  if (rate >= 8000.0 && rate <= 768000.0 && rate != engine.sampleRate) engine.setSampleRate(rate);
}

void LooperProcessor::resume() {
  publishStatus();
  audioRunning.store(true);
}

void LooperProcessor::suspend() {
  audioRunning.store(false);
  audioThreadToken.store(0);
  applyQueuedCommands();  // nothing handed over is lost
  publishStatus();
}

// --- Audio ------------------------------------------------------------------------------------

template <class Pass>
void LooperProcessor::runAudio(Pass pass) {
  enterAudioThread();
  if (!complete) return;
  // A read of the level meter starts a new peak, measured from this block on.
  if (status.peakWasRead.exchange(false)) engine.peakLevel = 0.0f;
  pass();
  publishStatus();
}

void LooperProcessor::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
  runAudio([&] { engine.processReplacing(inputs, outputs, sampleFrames); });
}

void LooperProcessor::process(float** inputs, float** outputs, int32_t sampleFrames) {
  runAudio([&] { engine.process(inputs, outputs, sampleFrames); });
}

void LooperProcessor::receiveMidi(const MidiMessage* messages, int32_t count) {
  enterAudioThread();  // some hosts send events before the first block of a thread
  if (!complete || !messages) return;
  for (int32_t i = 0; i < count; ++i) engine.receiveMidi(messages[i]);
}

// --- Commands ---------------------------------------------------------------------------------

void LooperProcessor::tap(float value) { submit({EngineCommand::Kind::parameter, kTapCommand, value, nullptr}); }

void LooperProcessor::recordPress(float value) {
  submit({EngineCommand::Kind::parameter, kRecord, value, nullptr});
}

void LooperProcessor::resetLoop(int32_t mode) {
  submit({EngineCommand::Kind::resetLoop, mode, 0.0f, nullptr});
}

// --- The hand-over ----------------------------------------------------------------------------

bool LooperProcessor::mayTouchEngine() const {
  return !audioRunning.load() || audioThreadToken.load() == currentThreadToken();
}

void LooperProcessor::enterAudioThread() {
  audioThreadToken.store(currentThreadToken());
  audioRunning.store(true);
  applyQueuedCommands();
  // A loop copy for saving, slice by slice.
  fileTransfers.continueSnapshot(engine, host.maximumBlockSize());
}

bool LooperProcessor::submit(const EngineCommand& command) {
  if (mayTouchEngine()) {
    applyCommand(command);
    if (!audioRunning.load()) publishStatus();
    return true;
  }
  // A full queue means a thousand changes within one block: the newest is dropped.
  return commands.push(command);
}

void LooperProcessor::applyQueuedCommands() {
  EngineCommand command;
  while (commands.pop(command)) applyCommand(command);
}

void LooperProcessor::applyCommand(const EngineCommand& command) {
  switch (command.kind) {
    case EngineCommand::Kind::parameter: engine.setParameter(command.index, command.value); return;
    case EngineCommand::Kind::resetLoop: engine.resetLoop(command.index); return;
    case EngineCommand::Kind::storeValue: engine.keepValue(command.index, command.value); return;
    case EngineCommand::Kind::installLoop:
    case EngineCommand::Kind::custom:
      if (command.payload) static_cast<HandOver*>(command.payload)->apply(engine, fileTransfers);
      return;
  }
}
