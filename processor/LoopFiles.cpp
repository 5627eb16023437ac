// Loading and saving loops, and loading the click sound.
// Files are read, decoded, encoded and written on the calling thread; the audio thread only swaps
// prepared buffers in or copies the loop out (processor/LoopHandOvers.h).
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

}  // namespace

bool handOverAndWait(LooperProcessor& processor, std::unique_ptr<HandOver>& handOver) {
  if (!processor.submitHandOver(*handOver)) {
    handOver->finish(HandOver::refused);  // never placed: no other thread can reach it
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + processor.patience();
  AudioStallWatch watch = processor.stallWatch();
  while (!handOver->finished()) {
    // No audio runs (any more), or the host stopped running blocks: finished here.
    if (processor.finishWaitingWork(watch)) continue;
    if (std::chrono::steady_clock::now() > deadline) {
      processor.fileTransfers.retire(std::move(handOver));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool LooperProcessor::loadBeatSample(const char* path) {
  if (path == nullptr || onAudioThread()) return false;  // never on the audio thread
  fileTransfers.retire(nullptr);  // frees what earlier hand-overs left behind
  const auto maxFrames = static_cast<uint32_t>(sampleRate() * kBeatSampleSeconds);
  WavReadResult read = readWavFile(path, maxFrames);
  if (!read.ok()) return false;
  std::unique_ptr<HandOver> install = std::make_unique<BeatSampleInstall>(read.audio.left, read.audio.right);
  if (!static_cast<BeatSampleInstall&>(*install).ok()) return false;
  return handOverAndWait(*this, install) && install->current() == HandOver::done;
}

bool LooperProcessor::noteFileOutcome(const char* refusal) {
  fileRefusal.store(refusal);
  fileOutcomeCount.fetch_add(1);
  return refusal == nullptr;
}

bool LooperProcessor::loadLoop(const char* path) {
  if (path == nullptr || onAudioThread()) return false;  // never on the audio thread
  fileTransfers.retire(nullptr);  // frees what earlier hand-overs left behind
  // A host's rate change between the reading and the install makes the loop unfit for the new
  // buffers: it is read again at the new rate. Only a host that keeps changing it wins.
  constexpr int kReadings = 3;
  const char* refusal = nullptr;
  for (int reading = 0; reading < kReadings; ++reading) {
    switch (installLoop(path, refusal)) {
      case LoadEnd::ended: return noteFileOutcome(refusal);
      case LoadEnd::toldByTheInstall: return true;
      case LoadEnd::readAgain: break;
    }
  }
  return noteFileOutcome(refusal);
}

LooperProcessor::LoadEnd LooperProcessor::installLoop(const char* path, const char*& refusal) {
  // The loop: at the session's rate, at most the buffer's length; an empty file changes nothing.
  const uint32_t capacity = bufferLength();
  LoadedLoop file = loadLoopFile(path, sampleRate(), capacity);
  refusal = file.refusal;
  if (!file.ok()) return LoadEnd::ended;
  const bool followsHost = recordMode() >= kModeTempoSync;
  auto loop = std::make_unique<LoopInstall>(capacity, file.audio.left, file.audio.right, followsHost,
                                            takeSpareLoopBuffers());
  file = LoadedLoop{};  // the decoded copy is no longer needed
  refusal = describeWavReadStatus(WavReadStatus::outOfMemory);
  if (!loop->ok()) return LoadEnd::ended;
  LoopInstall& install = *loop;
  auto late = std::make_shared<LoopInstall::LateOutcome>();
  late->refusal = &fileRefusal;
  late->count = &fileOutcomeCount;
  install.tellLateOutcomeTo(late);
  std::unique_ptr<HandOver> handOver = std::move(loop);
  const auto again = [](const char* why) {
    return why == LoopInstall::kRefusedForItsRate ? LoadEnd::readAgain : LoadEnd::ended;
  };
  if (!handOverAndWait(*this, handOver)) {
    // Placed but not carried out yet: the loop goes in at a later audio block, with the beats
    // fitted then and "Bars" stored with it. The second of the two to get here tells the outcome.
    if (late->parties.fetch_add(1) == 0) return LoadEnd::toldByTheInstall;
    refusal = late->result.load();
    return again(refusal);
  }
  keepSpareLoopBuffers(install.takeLeftOvers());
  if (install.current() != HandOver::done) {
    refusal = install.refusedForItsRate() ? LoopInstall::kRefusedForItsRate : "the looper is busy";
    return again(refusal);
  }
  refusal = nullptr;
  // Tell the host and the editor what went in.
  std::vector<std::pair<int32_t, float>> told = {{kBars, install.barsValue()}};
  if (install.keepsItsOwnTempo()) told.emplace_back(kLengthOfBeat, install.lengthOfBeatValue());
  for (auto [index, value] : told) {
    host.automate(index, value);
    host.parameterChanged(index, value);
  }
  return LoadEnd::ended;
}

LoopBufferSet LooperProcessor::takeSpareLoopBuffers() {
  std::lock_guard<std::mutex> hold(spareLoopBuffersLock);
  return std::move(spareLoopBuffers);
}

void LooperProcessor::keepSpareLoopBuffers(LoopBufferSet buffers) {
  std::lock_guard<std::mutex> hold(spareLoopBuffersLock);
  spareLoopBuffers = std::move(buffers);
}

bool LooperProcessor::saveLoop(const char* path) {
  return noteFileOutcome(writeLoopFile(path, LoopFileFormat::pcm16));
}

const char* LooperProcessor::writeLoopFile(const char* path, LoopFileFormat format) {
  if (path == nullptr || path[0] == '\0') return "no file name given";
  if (onAudioThread()) return "cannot save on the audio thread";
  fileTransfers.retire(nullptr);
  using WriteWav = WavWriteResult (*)(const char*, SavedChannel, SavedChannel, uint32_t, double);
  const WriteWav write = format == LoopFileFormat::float32 ? WriteWav{writeWavFloat} : WriteWav{writeWav16};
  uint32_t room = std::min(status.loopSize.load(), bufferLength());
  // A copy can be refused when the loop grew since its room was chosen or another copy is still
  // running; a few tries settle both.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The room of the copy: the buffers kept from the last load where there are any (a load
    // clears what the copy leaves in them), so that a save need not have fresh pages made.
    auto snapshot = std::make_unique<LoopSnapshot>(room, takeSpareLoopBuffers());
    if (!snapshot->ok()) return describeWavReadStatus(WavReadStatus::outOfMemory);
    LoopSnapshot& copy = *snapshot;
    std::unique_ptr<HandOver> handOver = std::move(snapshot);
    if (!handOverAndWait(*this, handOver)) return "the looper is busy";
    const char* refusal = nullptr;
    if (copy.current() == HandOver::done) {
      const LoopBufferSet& copied = copy.room;
      const WavWriteResult written = write(path, SavedChannel{copied.loop[0], copied.take[0]},
                                           SavedChannel{copied.loop[1], copied.take[1]}, copy.frames,
                                           copy.sampleRate);
      refusal = written.ok() ? nullptr : written.reason();
    }
    if (copy.room.length == bufferLength()) keepSpareLoopBuffers(std::move(copy.room));
    if (copy.current() == HandOver::done) return refusal;
    room = std::max(room, copy.neededFrames);
  }
  return "the looper is busy";
}
