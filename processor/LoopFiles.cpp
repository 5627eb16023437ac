// Loading and saving loops, and loading the click sound.
// Files are read, decoded, encoded and written on the calling thread; the audio thread only swaps
// prepared buffers in or copies the loop out (files/LoopHandOvers.h).
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "processor/HandOverWait.h"
#include "processor/LoopHandOvers.h"
#include "engine/LoopTempo.h"
#include "files/LoopFileLoad.h"
#include "files/WavReader.h"
#include "files/WavWriter.h"
#include "processor/LooperProcessor.h"

namespace {

// The longest click sound we keep; a longer file is cut (a beat at the slowest tempo is 1.2 s).
constexpr double kBeatSampleSeconds = 10.0;
// How long a caller waits for the audio thread before giving up (a host that stopped calling the
// audio pass without suspending the effect).
constexpr auto kHandOverPatience = std::chrono::seconds(3);

}  // namespace

bool handOverAndWait(LooperProcessor& processor, std::unique_ptr<HandOver>& handOver,
                     EngineCommand::Kind kind) {
  const auto deadline = std::chrono::steady_clock::now() + kHandOverPatience;
  // A queue full of parameter changes (a flood of automation while the audio thread is held up)
  // takes it as soon as the audio thread has drained it; one that never does refuses it.
  while (!processor.submit({kind, 0, 0.0f, handOver.get()})) {
    if (std::chrono::steady_clock::now() > deadline) {
      handOver->finish(HandOver::refused);  // never queued: no other thread can reach it
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (!handOver->finished()) {
    if (processor.mayTouchEngine()) {  // no audio runs (any more): the engine is ours to finish with
      processor.applyQueuedCommands();
      processor.fileTransfers.finishSnapshot(processor.engineState());
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      processor.fileTransfers.retire(std::move(handOver));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool LooperProcessor::loadBeatSample(const char* path) {
  if (path == nullptr || (mayTouchEngine() && audioRunning.load())) return false;  // never on the audio thread
  fileTransfers.retire(nullptr);  // frees what earlier hand-overs left behind
  const auto maxFrames = static_cast<uint32_t>(engine.sampleRate * kBeatSampleSeconds);
  WavReadResult read = readWavFile(path, maxFrames);
  if (!read.ok()) return false;
  std::unique_ptr<HandOver> install = std::make_unique<BeatSampleInstall>(read.audio.left, read.audio.right);
  if (!static_cast<BeatSampleInstall&>(*install).ok()) return false;
  return handOverAndWait(*this, install, EngineCommand::Kind::custom) && install->current() == HandOver::done;
}

bool LooperProcessor::noteFileOutcome(const char* refusal) {
  fileRefusal.store(refusal);
  fileOutcomeCount.fetch_add(1);
  return refusal == nullptr;
}

bool LooperProcessor::loadLoop(const char* path) {
  if (path == nullptr || (mayTouchEngine() && audioRunning.load())) return false;  // never on the audio thread
  fileTransfers.retire(nullptr);  // frees what earlier hand-overs left behind

  // The loop: at the session's rate, at most the buffer's length; an empty file changes nothing.
  const uint32_t capacity = engine.bufferLength;
  LoadedLoop file = loadLoopFile(path, engine.sampleRate, capacity);
  if (!file.ok()) return noteFileOutcome(file.refusal);
  const bool followsHost = recordMode() >= kModeTempoSync;
  auto loop = std::make_unique<LoopInstall>(capacity, file.audio.left, file.audio.right, followsHost);
  file = LoadedLoop{};  // the decoded copy is no longer needed
  if (!loop->ok()) return noteFileOutcome(describeWavReadStatus(WavReadStatus::outOfMemory));
  LoopInstall& install = *loop;
  std::unique_ptr<HandOver> handOver = std::move(loop);
  // Not finished in time means queued: the loop goes in at the next audio block, with the beats
  // fitted then; the host and the editor are told what they were before it.
  const bool finished = handOverAndWait(*this, handOver, EngineCommand::Kind::installLoop);
  if (finished && install.current() != HandOver::done) return noteFileOutcome("the looper is busy");
  const LoopTempo tempo = finished ? install.fitted : LoopTempo{status.beats.load(), status.bpm.load()};

  // Tell the host and the editor the new "Bars" (and, where the looper keeps its own tempo,
  // "Length of a beat") without running them through the engine again (that would recompute the
  // loop length from the rounded tempo). Following the host, the tempo is the host's already.
  const float barsValue = std::min(1.0f, (static_cast<float>(tempo.beats) - 0.5f) / 127.0f);
  const float beatValue =
      static_cast<float>(std::clamp((tempo.bpm - 50.0) / 250.0, 0.0, 1.0));
  std::vector<std::pair<int32_t, float>> told = {{kBars, barsValue}};
  if (!followsHost) told.emplace_back(kLengthOfBeat, beatValue);
  for (auto [index, value] : told) {
    currentProgram().set(index, value);
    submit({EngineCommand::Kind::storeValue, index, value, nullptr});
    host.automate(index, value);
    host.parameterChanged(index, value);
  }
  return noteFileOutcome(nullptr);
}

bool LooperProcessor::saveLoop(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  if (mayTouchEngine() && audioRunning.load()) return false;  // never on the audio thread
  fileTransfers.retire(nullptr);
  uint32_t room = std::min(status.loopSize.load(), engine.bufferLength);
  // A copy can be refused when the loop grew since its room was chosen or another copy is still
  // running; a few tries settle both.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto snapshot = std::make_unique<LoopSnapshot>(room);
    if (!snapshot->ok()) return noteFileOutcome(describeWavReadStatus(WavReadStatus::outOfMemory));
    LoopSnapshot& copy = *snapshot;
    std::unique_ptr<HandOver> handOver = std::move(snapshot);
    if (!handOverAndWait(*this, handOver, EngineCommand::Kind::custom)) {
      return noteFileOutcome("the looper is busy");
    }
    if (copy.current() == HandOver::done) {
      const WavWriteResult written =
          writeWav16(path, SavedChannel{copy.loop[0].data(), copy.take[0].data()},
                     SavedChannel{copy.loop[1].data(), copy.take[1].data()}, copy.frames,
                     copy.sampleRate);
      return noteFileOutcome(written.ok() ? nullptr : written.reason());
    }
    if (copy.refusal) return noteFileOutcome(copy.refusal);
    room = std::max(room, copy.neededFrames);
  }
  return noteFileOutcome("the looper is busy");
}
