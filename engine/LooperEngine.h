// The looper itself: loop state and buffers, the audio pass, recording control and tempo, the
// metronome, the MIDI mapping and tap tempo. Plain C++: it knows no plug-in format, GUI, file or
// operating system; it reaches the outside world only through its EngineHost.
//
// Threads. One thread owns an engine at a time and makes every call below (the audio thread while
// audio runs); the engine takes no lock and never waits. Whoever shares it between threads hands
// the changes over to the owner (see processor/).
//
// Parameters. The engine keeps its own copy of the 36 parameter values it reads, changed by
// setParameter in the order the writes arrive. Its own writes (a press that ends a take, a tempo it
// worked out) act at once, inside the call that makes them, and are then told to the host.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/BlockSettings.h"
#include "engine/EngineHost.h"
#include "engine/LoopPlace.h"
#include "engine/LoopState.h"
#include "engine/LowPassFilter.h"
#include "engine/MidiMessage.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterRules.h"

class LooperEngine : public LoopState {
 public:
  // Builds the engine at `rate` with the default program's values; check isComplete().
  LooperEngine(EngineHost& host, double rate);
  ~LooperEngine();
  LooperEngine(const LooperEngine&) = delete;
  LooperEngine& operator=(const LooperEngine&) = delete;

  // True when every buffer could be allocated.
  bool isComplete() const { return buffer[0] != nullptr; }

  // --- Audio --------------------------------------------------------------------------------
  // One block: writes the three outputs (left, right, metronome) from the two inputs.
  void processReplacing(float** inputs, float** outputs, int32_t sampleFrames);
  // The same pass, added to what the outputs hold.
  void process(float** inputs, float** outputs, int32_t sampleFrames);
  // One MIDI message, acted on at once, ahead of the block's audio.
  void receiveMidi(const MidiMessage& message);

  // --- Parameters and commands -------------------------------------------------------------
  // A write of parameter `index` (0..35) or the tap command (44): stores it into the engine's copy
  // as keptWrite says and does what it means for the loop. Other indexes do nothing.
  void setParameter(int32_t index, float value);
  // A program selected: every value of `record` goes into the engine's copy at once, then each is
  // written in kParameterApplyOrder, as setParameter does. So every write acts under the new
  // program's settings (its record mode, its "Unpause starts from beginning of loop"), never a mix
  // of the old program's and the new one's.
  void applyProgram(const float (&record)[kNumParameters]);
  // The engine's copy of a parameter.
  float param(int32_t index) const { return values[index]; }
  // A write of the engine's own: acts at once, then the host stores and shows it, and, when
  // `automate`, is told so that it records the change.
  void writeParameter(int32_t index, float value, bool automate);
  // Stores a value into the engine's copy and the host's store, with no other effect.
  void storeParam(int32_t index, float value);
  // Keeps a value that was stored elsewhere first in the engine's copy alone.
  void keepValue(int32_t index, float value) {
    if (index < 0 || index >= kNumParameters) return;
    values[index] = value;
    settingsStale = true;
  }

  void tap(float value);          // tap tempo
  void resetLoop(int32_t mode);   // 2 deferred to the next beat, else full
  void recordPress(float value);  // the record button
  void resetCommand();            // the reset button, after its debounce
  void playCommand();             // the play button

  // --- Sample rate (SampleRateChange.cpp) -----------------------------------------------------
  // What a change of sample rate can carry over: whether the looper holds a loop, an open take or a
  // press that waits for its beat, and how many frames from 0 of each buffer hold its audio.
  struct HeldAudio {
    bool held = false;
    bool loopClosed = false;  // the loop and its take go round (else the take is the open first one)
    uint32_t loopFrames = 0, takeFrames = 0, captureFrames = 0;
  };
  HeldAudio heldAudio() const;
  // Puts held audio into the new buffers at the new rate: the caller's work (the engine converts
  // nothing itself).
  class AudioCarrier {
   public:
    // Writes `frames` frames of `from` (both channels, at the old rate) into `into` (both channels,
    // `room` frames of silence) at the new rate, from frame 0: a loop (isLoop) goes round at its
    // ends, other audio goes on beyond them. Answers the frames written, 0 when it could not.
    virtual uint32_t carry(const float* const* from, uint32_t frames, bool isLoop, float* const* into,
                           uint32_t room) = 0;

   protected:
    ~AudioCarrier() = default;
  };
  // Rebuilds what depends on the sample rate (buffers, loop, fades). Without a carrier the looper
  // starts empty at the new rate. With one, the looper goes on where it was: the same loop, take
  // and press, every head, fade and count at the same moment in time, the beats and the tempo kept
  // (a closed loop takes the length the carrier gave it). A loop the carrier cannot convert is
  // kept unconverted, a take or input it cannot convert is dropped: the loop is never lost.
  // The buffers are replaced a pair at a time, each old pair freed once its audio is carried, so
  // the peak is the old buffers and one new pair. False, changing nothing, when the first new pair
  // cannot be had (the looper is left incomplete only where a later pair cannot be had even once
  // the old ones are freed). Not while a block runs.
  bool setSampleRate(double rate, AudioCarrier* carrier = nullptr);

  // --- Derived values ------------------------------------------------------------------------
  int32_t recordMode() const { return recordModeOf(param(kRecordMode)); }  // trunc(4·"Record Mode"), 0..3
  int32_t midiChannel() const { return midiChannelOf(param(kMidiChannel)); }  // trunc(15·"MIDI Channel"), 0..15
  // trunc(127·v + 1) of a note/controller parameter, limited to 0..128
  int32_t midiNumber(int32_t index) const { return midiNumberOf(param(index)); }
  double beatLengthInSamples() const { return sampleRate * 60.0 / bpm; }  // L
  // loopSize from beats·L, kept within 1 .. bufferLength.
  uint32_t limitLoopSize(double length) const;
  void recomputeLoopSize();
  // The loop position 0..1 (read-out 41) and the beat number (40) from the engine state, and how
  // the position is shown (LoopPlace).
  float loopPositionNow() const { return placeIn(recordMode()).position(); }
  float beatNumberNow() const {
    const LoopPlace place = placeIn(recordMode());
    return place.beatNumberAt(place.position(), beats);
  }
  // In record mode `mode` (recordMode()): the position counts down while a running loop plays in
  // reverse, and stays 0 in "Endpoints" until the loop runs.
  LoopPlace placeIn(int32_t mode) const {
    return {loopCursor, loopSize, mode == kModeEndpoints && !loopRunning, bufferDirection < 0 && !firstPass,
            bufferDirection < 0};
  }

  // The feedback path's filters, one per channel.
  LowPassFilter lowPassLeft;
  LowPassFilter lowPassRight;

 private:
  bool allocateBuffers(double rate);
  void freeBuffers();
  void carryAcrossRates(const LoopState& before, uint32_t loopFrames);
  // Replaces a pair of buffers (loop, take or capture) with one of `length` frames that holds
  // `frames` frames of the old pair carried over (carried: how many); false, the old pair kept,
  // when the new one cannot be had.
  bool replacePair(float** pair, uint32_t length, uint32_t frames, bool isLoop, AudioCarrier* carrier,
                   uint32_t& carried);

  // The audio pass and its timed transitions (AudioPass.cpp). Output is a policy that either
  // stores into the outputs or adds to them.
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
  template <class Output>
  void runSteadily(const BlockSettings& s, float** inputs, float** outputs, int32_t i, uint32_t frames,
                   uint32_t clickLength);
  template <class Output>
  int32_t runFrameByFrame(const BlockSettings& s, float** inputs, float** outputs, int32_t first, int32_t frames,
                          uint32_t& beatPhase);
  const BlockSettings& settingsForBlock();
  void readParameterSettings(BlockSettings& s) const;
  void keepHeadsInsideBuffers();
  void widenWrittenExtent(uint32_t frames);
  bool writtenExtentCovers() const;
  void beatBoundary(const BlockSettings& s, bool capturedThisSample);
  void loopWrap(const BlockSettings& s);
  void startWaitingRecording();

  // The host's time line (HostTimeLine.cpp).
  void publishMasterTimeLine(int32_t mode);  // mode: recordMode(), as the block found it
  void followHostTimeLine(int32_t mode);
  void followHostTempo(double hostTempo);
  void lockToHostPosition(double beatPosition);
  void followHostTransport(bool hostPlays);
  void moveHeads(int64_t shift);

  // The metronome (Metronome.cpp).
  void metronomeClick(const BlockSettings& s);
  void metronomeNoteOffIfDue();
  void sendNote(int32_t channel, int32_t note, int32_t velocity);
  void sendClickNoteOn(int32_t channel, int32_t note, int32_t velocity);

  // Record press branches (RecordControl.cpp).
  void setEndpoint();
  void closeOrStopTake();
  void startFirstTake();
  void startOverdub();
  void announceBeats();
  int32_t beatOffsetFromHost(const TimeLine* host, int32_t add) const;


  EngineHost& host;
  float values[kNumParameters] = {};

  // The block settings as last worked out (see settingsForBlock): the parameters' part again only
  // once a value changed, the beat length again only once the tempo or the rate moved.
  BlockSettings settings;
  bool settingsStale = true;
  double settingsBpm = std::numeric_limits<double>::quiet_NaN();  // NaN: none worked out yet
  double settingsRate = std::numeric_limits<double>::quiet_NaN();
  uint32_t tempoBeatLength = 1;
  double halfBeatLength = 1.0;  // beatLengthInSamples() / 2: when the click's note-off is due
  // Where the looper path left the beat phase (loopCursor mod beatLength) at the end of a block.
  struct BeatPhase {
    uint32_t loopCursor, beatLength, beatPhase;
  };
  BeatPhase phaseLeft{0, 0, 0};

  // Stand-ins for the channels a host leaves out of a block: silence to read, scratch to write.
  static constexpr int32_t kScratchFrames = 256;
  float silentInput[kScratchFrames] = {};
  float discardedOutput[kScratchFrames] = {};
};
