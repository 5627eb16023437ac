// The looper as every plug-in format and app sees it: one LooperEngine with the thread layer around
// it. It keeps the parameter store that any thread may read, the five programs, the hand-over of
// changes from other threads to the engine's owner, the status the engine publishes, and the loop
// files that are read and written beside the audio. It uses no plug-in format's types; a format
// wraps one processor and gives it a ProcessorHost.
//
// Threads. The engine has one owner at a time (EngineOwnership): the audio thread for each block or
// event list, or another thread for a life-cycle call or a change made while no audio runs. The
// audio thread never waits for it; the others wait, bounded, for a block in flight. While audio
// runs (from resume, or the first block, until suspend) a change made on any other thread is
// handed over and carried out by the audio thread at the start of its next block, in the order the
// changes were made; while no audio runs the caller takes the engine and carries it out at once.
// Every write is numbered when it is made: a value the engine stores back (a reset clearing
// "Pause", say) never overwrites a later write that the engine has not acted on yet.
// Loads, saves and the other file hand-overs travel on a path of their own (one slot, numbered
// like the writes), so that no flood of automation can keep them out.
// Parameter values are relaxed atomics, so any thread may read them at any time.
// Thread tags ([audio], [any thread], ...): see "Threads" in README.md.
//
// Parameter indexes (engine/ParameterIds.h): 0..35 the parameters, 37..43 status read-outs
// (getParameter only), 44 the tap command, 45 and 46 load and save (the format asks for the file
// and calls loadLoop or saveLoop).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "engine/LooperEngine.h"
#include "processor/AudioStallWatch.h"
#include "processor/EngineCommandQueue.h"
#include "processor/EngineOwnership.h"
#include "processor/EngineStatus.h"
#include "processor/FileTransfers.h"
#include "processor/LoopHandOvers.h"
#include "processor/LooperProgram.h"
#include "processor/ParameterTable.h"
#include "processor/ProcessorHost.h"

class LooperProcessor : private EngineHost {
 public:
  // [life cycle] Builds the engine at 44100 Hz with program 0; check isComplete().
  explicit LooperProcessor(ProcessorHost& host);
  ~LooperProcessor() override;
  LooperProcessor(const LooperProcessor&) = delete;
  LooperProcessor& operator=(const LooperProcessor&) = delete;

  // True when every buffer could be allocated; an incomplete processor must not be used.
  bool isComplete() const { return complete; }

  // --- Parameters ---------------------------------------------------------------------------
  // [any thread] A write: stored at once (as keptWrite says), acted on by the engine's owner, then
  // reported through ProcessorHost::parameterChanged. Values that are not finite are ignored.
  void setParameter(int32_t index, float value);
  // [any thread] A parameter's stored value, or a status read-out (reading the peak starts a new
  // one). 0 for any other index.
  float getParameter(int32_t index);
  // [any thread] The texts of a parameter, at most kParameterTextLength characters and the zero.
  static constexpr size_t kParameterTextLength = 63;
  void getParameterName(int32_t index, char* text);
  void getParameterLabel(int32_t index, char* text);
  void getParameterDisplay(int32_t index, char* text);
  // [any thread] What the displays show beside the values (beats, tempo, fade, recording), as
  // last published: the state the parameter table's texts are made of.
  LooperNow looperNow();
  float param(int32_t index) const { return currentProgram().get(index); }

  // --- Programs -----------------------------------------------------------------------------
  // [any thread] The current program. The LV2 plug-in selects programs from run(), on the audio
  // thread; VST 2 hosts from their own threads.
  int32_t program() const { return currentProgramIndex.load(std::memory_order_relaxed); }
  // [any thread] Makes `program` (0..4) current and writes each of its values, as setParameter does.
  void setProgram(int32_t program);
  // [UI thread] The current program's name: the names are plain texts, touched by one thread.
  void setProgramName(const char* name);
  void getProgramName(char* name);  // at most 23 characters and the zero

  // --- Audio [audio] -----------------------------------------------------------------
  void processReplacing(float** inputs, float** outputs, int32_t sampleFrames);
  void process(float** inputs, float** outputs, int32_t sampleFrames);  // adds to the outputs
  // The block's MIDI messages, acted on at once, ahead of the block's audio.
  void receiveMidi(const MidiMessage* messages, int32_t count);

  // --- Life cycle [life cycle] ---------------------------------------------------------------
  // A new host sample rate (8 kHz .. 768 kHz, else ignored) rebuilds the engine's buffers, once
  // no block can be using them (it waits for a block in flight). The loop as heard is kept,
  // converted to the new rate, with its beats, tempo and place (RateChange.cpp). The old rate is
  // kept when memory cannot be had, or when the audio thread did not let go in time (false).
  bool changeSampleRate(double rate);
  void resume();   // audio may run from now on
  void suspend();  // no audio runs until the next resume; nothing handed over is lost
  // [any thread] The current sample rate.
  double sampleRate() const { return currentRate.load(std::memory_order_relaxed); }
  // [any thread] Frames the engine's buffers hold at the current rate.
  uint32_t bufferLength() const { return currentBufferLength.load(std::memory_order_relaxed); }
  // [any thread] Audio blocks that found the engine taken by another thread (a host changing the
  // rate while it runs audio) and gave out silence instead.
  uint32_t blocksSkipped() const { return skippedBlocks.load(std::memory_order_relaxed); }

  // --- Commands [any thread] -------------------------------------------------------------------
  void tap(float value);
  void recordPress(float value);
  void resetLoop(int32_t mode);  // 2: at the next beat; else at once

  // --- Files [not audio] ------------------------------------------------
  // Reads a loop from a WAV file and hands it to the engine; "Bars" and "Length of a beat" follow
  // its length. False when the file cannot be read (the loop stays as it was).
  bool loadLoop(const char* path);
  // Reads the metronome's beat sample.
  bool loadBeatSample(const char* path);
  // Writes the loop and the pending take, as they stand at one moment, to a WAV file.
  bool saveLoop(const char* path);
  // The same copy written in `format`, and nothing noted for lastFileRefusal: a host's session
  // keeps its loop in float, so that it comes back bit for bit. Null when written; else why not.
  enum class LoopFileFormat { pcm16, float32 };
  const char* writeLoopFile(const char* path, LoopFileFormat format);
  // Appends `text` and (labelOnly 0) the engine state to this instance's debug file; leaves the
  // "Record Mode" text in `text`, cut to textSize.
  void debugDump(char* text, size_t textSize, int32_t labelOnly);
  uint32_t debugFileNumber() const { return debugCounter; }  // numbers this instance's debug file
  // [any thread] Why the last load or save of a loop was refused ("not a WAV file", "disk full",
  // ...), or null when it went through (or before any). The text is the looper's own and stays.
  const char* lastFileRefusal() const { return fileRefusal.load(); }
  // [any thread] How many loads and saves of a loop have ended: a reader sees a repeated refusal.
  uint32_t fileOutcomes() const { return fileOutcomeCount.load(); }

  // --- The thread layer (for the file hand-overs and tests) -----------------------------------
  // [any thread] Hands an engine change to the engine's owner, or carries it out now when no
  // audio runs or when the caller is the audio thread itself. While audio runs and the queue is
  // full, waits for the audio thread to make room; when the host has stopped running blocks
  // (AudioStallWatch), carries out what waits and this change on the calling thread. False only
  // when the engine could not be had (a host stuck inside a block).
  bool submit(EngineCommand command);
  // [not audio] Hands a file hand-over to the engine's owner on its own
  // path, or carries it out now while no audio runs or the host has stopped running blocks. False
  // only when the engine could not be had.
  bool submitHandOver(HandOver& handOver);
  // [not audio] While no audio runs, or once `watch` sees that the host has
  // stopped running blocks: takes the engine, carries out what is waiting (and finishes a loop
  // copy), and lets go. False when blocks run or the engine was not had.
  bool finishWaitingWork(AudioStallWatch& watch);
  // [any thread] Watches for a host that stops running blocks without suspending the looper.
  AudioStallWatch stallWatch() const;
  // True on the audio thread inside its block, or on a thread that holds the engine.
  bool mayTouchEngine() const;
  // True on the thread that runs the audio pass (between its blocks too).
  bool onAudioThread() const;
  // Holds the engine for a life-cycle call or a change, waiting for a block in flight; on the
  // audio thread inside its own block (a host calling back into the looper from within the
  // block) it takes nothing at once, since that thread may not wait, least of all for itself.
  EngineHold holdEngine() { return EngineHold(ownership, ownership.heldByAudio() && onAudioThread()); }
  bool audioIsRunning() const { return audioRunning.load(); }
  // How long other threads wait for the audio thread (see EngineOwnership::patience).
  std::chrono::milliseconds patience() const { return ownership.patience(); }
  void setPatience(std::chrono::milliseconds time) { ownership.setPatience(time); }
  // [engine owner] Copies the engine state into `status`.
  void publishStatus();

  // [engine owner] The engine itself.
  LooperEngine& engineState() { return engine; }
  const LooperEngine& engineState() const { return engine; }

  EngineStatus status;          // what the engine publishes for other threads
  FileTransfers fileTransfers;  // the file hand-overs in progress

 private:
  LooperProgram& currentProgram() { return programs[program()]; }
  const LooperProgram& currentProgram() const { return programs[program()]; }
  void storeWrite(int32_t index, float value);
  // Records how a load or save ended (null: it went through); returns whether it went through.
  bool noteFileOutcome(const char* refusal);
  // One reading and install of a loop file (LoopFiles.cpp): how it ended, and why not (refusal).
  enum class LoadEnd { ended, readAgain, toldByTheInstall };
  LoadEnd installLoop(const char* path, const char*& refusal);
  // [not audio] The loop buffers kept from the last load, or none.
  LoopBufferSet takeSpareLoopBuffers();
  void keepSpareLoopBuffers(LoopBufferSet buffers);
  int32_t recordMode() const;
  bool enterAudioThread();
  void leaveAudioThread();
  void applyQueuedCommands();
  void applyCommand(const EngineCommand& command);
  // [engine owner] Hands the record of program `program` to the engine as it stands now.
  void applyProgram(int32_t program);
  void applyFileHandOver(HandOver* handOver);
  bool applyAsOwner(const EngineCommand& command);
  // [not audio] Takes the engine, carries out everything queued and then
  // `command` (if any), finishes a loop copy, and lets go. False when the engine was not had.
  bool carryOutHere(const EngineCommand* command);
  template <class Pass>
  void runAudio(Pass pass, float** outputs, int32_t sampleFrames, bool replacing);
  // [any thread] Numbers a write of `index` (a parameter or not) as the latest one made.
  uint64_t numberWrite(int32_t index);
  // [engine owner] Whether a later write of `index` is on its way to the engine: the engine's own
  // store of that parameter must not overwrite it.
  bool supersededByLaterWrite(int32_t index) const;

  // EngineHost: the engine's calls out.
  const TimeLine* hostTimeLine() override;
  void publishTimeLine(const TimeLine& line) override;
  void sendMidi(const MidiMessage& message) override;
  void parameterStored(int32_t index, float value) override;
  void parameterWritten(int32_t index, float value) override;
  void automate(int32_t index, float value) override;

  ProcessorHost& host;
  LooperProgram programs[kNumPrograms];
  std::atomic<int32_t> currentProgramIndex{0};
  LooperEngine engine;
  bool complete = false;
  uint32_t debugCounter;  // numbers the debug file, one per instance

  EngineOwnership ownership;
  EngineCommandQueue commands;
  std::atomic<uint64_t> nextWriteNumber{1};
  std::atomic<uint64_t> latestWriteOf[kNumParameters] = {};  // the number of each one's latest write
  uint64_t actedOn = 0;  // [engine owner] the latest write number the engine has acted on
  std::atomic<HandOver*> waitingHandOver{nullptr};  // the file path's one slot
  std::atomic<uint64_t> waitingHandOverNumber{0};
  std::mutex handOverSlotLock;  // between the threads that fill the slot (never the audio thread)
  // The loop buffers the engine gave back at the last load, kept for the next one: a load then
  // allocates nothing and clears only what the engine wrote. [not audio]
  LoopBufferSet spareLoopBuffers;
  std::mutex spareLoopBuffersLock;
  std::atomic<const char*> fileRefusal{nullptr};
  std::atomic<uint32_t> fileOutcomeCount{0};
  std::atomic<bool> audioRunning{false};
  std::atomic<uint64_t> audioThreadToken{0};
  std::atomic<double> currentRate{0.0};
  std::atomic<uint32_t> currentBufferLength{0};
  std::atomic<uint32_t> skippedBlocks{0};
  std::atomic<uint64_t> blocksStarted{0};  // written by the thread that holds the engine for audio

  // [engine owner] A closed loop's length where it was last set by anything but a rate change, and
  // the length the last rate change left it: rate changes there and back (through any number of
  // rates) bring it back to exactly the length it had (RateChange.cpp).
  struct LoopLengthAnchor {
    double anchorRate = 0.0, leftRate = 0.0;
    uint32_t anchorFrames = 0, leftFrames = 0;
    // The loop's length at `rate`, for a loop of `frames` frames at currentRate.
    uint32_t lengthAt(double rate, double currentRate, uint32_t frames);
  };
  LoopLengthAnchor loopAnchor;
};
