// The program record, the five factory programs, and program selection.
#include <cstring>

#include "plugin/LooperEffect.h"
#include "vst/VstStrings.h"

namespace {

// Values of the default program "8 Bar Looper", by parameter index.
constexpr float kDefaultValues[kNumParameters] = {
    0.061f,  // Bars: 8 beats
    0.21f,   // Length of a beat: 102.5 BPM
    0.0f, 0.0f, 0.0f, 0.0f,  // Record, Reset, Play, Pause
    0.5f,    // Speed
    1.0f, 1.0f, 1.0f,  // In, Loop, Dry Volume
    1.0f,    // FeedBack
    0.05f,   // Fade Time: 276 samples at 44100 Hz
    1.0f,    // Low Pass EQ Freq: bypassed
    0.0f,    // Low Pass EQ Slope
    1.0f,    // Playback Direction: forward
    0.0f,    // Record Mode: Tap Tempo
    0.0f,    // One Loop Record
    1.0f,    // 1st Loop sets #'o'beats
    0.0f,    // Reverse Mode: Immediate
    0.0f,    // Start Recording At: Next Sample
    0.0f,    // MIDI Notes or CCs: controllers
    0.0f,    // MIDI Channel 1
    0.192f, 0.314f, 0.325f, 0.318f, 0.334f, 0.342f,  // tap, record, reset, play, pause, direction
    0.349f, 0.355f, 0.365f,  // feedback, low-pass and metronome-volume controllers
    0.36f,     // Minimum taps to average: 4
    0.65625f,  // Metronome Note#: 84
    0.65625f,  // Metronome Volume
    0.0f,      // Metronome In Mains
    0.0f,      // Unpause starts from beginning of loop
};

// The order in which a selected program's values are applied: the record mode after the
// parameters it governs, the slope after the direction, the channel after the controller numbers.
constexpr int32_t kApplyOrder[kNumParameters] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 15, 16, 17, 18,
    13, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 21, 31, 32, 33, 34, 35};

}  // namespace

int32_t LooperProgram::slotOf(int32_t index) {
  if (index == kReverseMode) return 15;
  if (index >= kRecordMode && index <= kFirstLoopSetsBeats) return index + 1;
  if (index == kMidiChannel) return 30;
  if (index >= kTapTempoNote && index <= kMetronomeVolumeCC) return index - 1;
  return index;  // 0..14, 19, 20, 31..35 keep their index
}

LooperProgram::LooperProgram() : name{} {
  for (int32_t i = 0; i < kNumParameters; ++i) set(i, kDefaultValues[i]);
  setName("8 Bar Looper");
}

void LooperProgram::setName(const char* text) { vstStringCopy(name, text, sizeof(name) - 1); }

void makeFactoryPrograms(LooperProgram* programs) {
  programs[1].setName("DLt-4");
  programs[1].set(kRecordMode, 0.25f);

  programs[2].setName("DrifterTapir");
  programs[2].set(kFeedBack, 0.8f);
  programs[2].set(kLowPassFreq, 0.7f);
  programs[2].set(kFadeTime, 0.1f);
  programs[2].set(kLowPassSlope, 0.25f);

  programs[3].setName("Moonwalking Tapir");
  programs[3].set(kBars, 0.0305f);
  programs[3].set(kPlaybackDirection, 0.0f);
  programs[3].set(kFeedBack, 0.0f);

  programs[4].setName("16 Bar Tlooper");
  programs[4].set(kBars, 0.122f);
  programs[4].set(kRecordButtonNote, 0.388f);
  programs[4].set(kResetButtonNote, 0.4f);
}

void LooperEffect::setProgram(int32_t program) {
  if (program < 0 || program >= kNumPrograms || !programs) return;
  curProgram = program;
  for (int32_t index : kApplyOrder) setParameter(index, param(index));
}

void LooperEffect::setProgramName(char* name) {
  if (programs && name) currentProgram().setName(name);
}

void LooperEffect::getProgramName(char* name) {
  vstStringCopy(name, programs ? currentProgram().name : "", kTapirMaxProgramNameLength);
}
