// Curly Tapir's effect object: one per plug-in instance. Its operations are spread over the
// subsystem folders: plugin/ (construction, parameters, programs), engine/ (audio pass, recording
// control, metronome), control/ (MIDI, taps), files/ (loops on disk, the debug dump).
//
// Threads. The engine state (LoopState) belongs to the audio thread. A change from another thread
// is handed over through `commands` and applied at the start of the next block; while no audio
// runs (before the first resume or block, after suspend) the caller applies it at once. Parameter
// values are relaxed atomics in the current program; status for other threads is in `published`.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/LoopState.h"
#include "engine/LowPassFilter.h"
#include "files/FileTransfers.h"
#include "plugin/EngineCommandQueue.h"
#include "plugin/LooperProgram.h"
#include "plugin/ParameterIds.h"
#include "vst/AudioEffectX.h"

struct BlockSettings;

class LooperEffect : public AudioEffectX, public LoopState {
 public:
  explicit LooperEffect(audioMasterCallback audioMaster);
  ~LooperEffect() override;

  // True when every buffer could be allocated; the entry point refuses an instance that is not.
  bool isComplete() const { return complete; }

  // --- VST operations ---------------------------------------------------------------------
  void setParameter(int32_t index, float value) override;  // [any thread]
  float getParameter(int32_t index) override;               // [any thread]
  void process(float** inputs, float** outputs, int32_t sampleFrames) override;           // [audio thread]
  void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;  // [audio thread]
  void setProgram(int32_t program) override;        // [GUI thread]
  void setProgramName(char* name) override;         // [GUI thread]
  void getProgramName(char* name) override;         // [GUI thread]
  void getParameterLabel(int32_t index, char* label) override;    // [any thread]
  void getParameterDisplay(int32_t index, char* text) override;   // [any thread]
  void getParameterName(int32_t index, char* text) override;      // [any thread]
  void resume() override;                           // [GUI thread]
  void suspend() override;                          // [GUI thread]
  int32_t processEvents(VstEvents* events) override;  // [audio thread]
  int32_t getPlugCategory() override { return kPlugCategEffect; }
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  int32_t getVendorVersion() override { return 1000; }
  int32_t canDo(char* text) override;

  // --- Own operations (not reachable by the host directly) ---------------------------------
  virtual void tap(float value);                          // [audio thread] tap tempo
  // [any thread but the audio thread] Appends text and (labelOnly 0) the engine state to this
  // instance's debug file; the "Record Mode" text is left in text, cut to textSize.
  virtual void debugDump(char* text, size_t textSize, int32_t labelOnly);
  virtual intptr_t sendTimeInfo(VstTimeInfo* record);     // [audio thread]
  virtual void resetLoop(int32_t mode);                   // [audio thread] 2 deferred, else full
  virtual void recordPress(float value);                  // [audio thread]
  virtual void sendMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t data3);  // [audio thread]
  virtual bool loadWav(const char* path);                 // [GUI thread] null: the beat sample
  virtual bool writeWav(const char* path);                // [GUI thread]

  // --- Helpers shared by the subsystems ----------------------------------------------------
  LooperProgram& currentProgram() { return programs[curProgram]; }
  const LooperProgram& currentProgram() const { return programs[curProgram]; }
  float param(int32_t index) const { return currentProgram().get(index); }
  void storeParam(int32_t index, float value) { currentProgram().set(index, value); }
  int32_t recordMode() const;  // trunc(4·"Record Mode"), limited to 0..3
  int32_t midiChannel() const;  // trunc(15·"MIDI Channel"), 0..15
  // trunc(127·v + 1) of a note/controller parameter, limited to 0..128
  int32_t midiNumber(int32_t index) const;

  // Engine reactions (engine/): the reset and play commands, the tempo relations.
  void resetCommand();
  void playCommand();
  double beatLengthInSamples() const { return sampleRate * 60.0 / bpm; }  // L
  // loopSize from beats·L, kept within 1 .. bufferLength.
  uint32_t limitLoopSize(double length) const;
  void recomputeLoopSize();
  // The loop position 0..1 (read-out 41) and the beat number (40) from the engine state.
  float loopPositionNow() const;
  float beatNumberNow() const;

  // [any thread] Hands an engine change to the audio thread, or applies it now when no audio runs
  // or when the caller is the audio thread itself. False when the queue was full and the change
  // was dropped.
  bool submit(const EngineCommand& command);
  // [audio thread] Applies every queued change, in order.
  void applyQueuedCommands();
  // The engine side of setParameter (store rules are applied by setParameter itself).
  void applyParameterChange(int32_t index, float value);
  // [audio thread, or any thread while no audio runs] Copies the engine state into `published`.
  void publishStatus();
  // True on the thread that currently runs the audio pass, or when no audio runs at all.
  bool mayTouchEngine() const;
  // [audio thread] Called first by processReplacing, process and processEvents: marks the calling
  // thread as the audio thread and applies the queued changes.
  void enterAudioThread();

  // Hook for commands with a payload (loop installs and snapshots, see files/).
  void applyPayloadCommand(const EngineCommand& command);
  FileTransfers fileTransfers;  // the file hand-overs in progress (files/)

  // The feedback path's filters, one per channel (audio thread; tests read them).
  LowPassFilter lowPassLeft;
  LowPassFilter lowPassRight;

 protected:
  LooperProgram* programs = nullptr;
  bool beatSampleLoadTried = false;
  uint32_t debugCounter = nextDebugFileNumber();  // numbers the debug file, one per instance
  bool complete = false;

  EngineCommandQueue commands;
  std::atomic<bool> audioRunning{false};
  std::atomic<uint64_t> audioThreadToken{0};

 private:
  bool allocateBuffers(double rate);
  void freeBuffers();
  void applySampleRate(double rate);
  void chooseFileAndRun(int32_t command);

  // --- Engine internals (engine/): the audio pass and its timed transitions -----------------
  // [audio thread] One block: prologue, then the pass-through or the looper path. Output is
  // a policy that either stores into the outputs or adds to them.
  template <class Output>
  void runBlock(float** inputs, float** outputs, int32_t sampleFrames);
  template <class Output>
  void runPath(bool passThrough, const BlockSettings& s, float** inputs, float** outputs, int32_t frames);
  template <class Output>
  void runWithMissingChannels(bool passThrough, const BlockSettings& s, float** inputs, float** outputs,
                              int32_t frames);
  template <class Output>
  void runPassThrough(const BlockSettings& s, float** inputs, float** outputs, int32_t frames);
  template <class Output>
  void runLooper(const BlockSettings& s, float** inputs, float** outputs, int32_t frames);
  BlockSettings readBlockSettings(int32_t mode) const;
  void keepHeadsInsideBuffers();
  void publishMasterTimeLine();
  void followHostTimeLine(int32_t mode);
  void followHostTempo(double hostTempo);
  void lockToHostPosition(double ppqPos);
  void followHostTransport(bool hostPlays);
  void moveHeads(int64_t shift);
  void beatBoundary(const BlockSettings& s, bool capturedThisSample);
  void loopWrap(const BlockSettings& s);
  void startWaitingRecording();
  void sendClickNoteOn(int32_t channel, int32_t note, int32_t velocity);
  void metronomeClick(const BlockSettings& s);
  void metronomeNoteOffIfDue();
  // Record press branches (engine/RecordControl.cpp).
  void setEndpoint();
  void closeOrStopTake();
  void startFirstTake();
  void startOverdub();
  void announceBeats();
  int32_t beatOffsetFromHost(const VstTimeInfo* host, int32_t add) const;

  // Stand-ins for the channels a host leaves out of a block: silence to read, scratch to write.
  static constexpr int32_t kScratchFrames = 256;
  float silentInput[kScratchFrames] = {};
  float discardedOutput[kScratchFrames] = {};

  friend class LooperEffectTestAccess;
};

// [any thread] A token that identifies the calling thread without a system call.
uint64_t currentThreadToken();
