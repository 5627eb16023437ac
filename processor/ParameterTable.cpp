// Names, labels and displays of the parameters, and the values getParameter answers.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ParameterRules.h"
#include "processor/LooperProcessor.h"
#include "text/TextFormat.h"

namespace {

constexpr const char* kParameterNames[kNumParameters] = {
    "Bars", "Length of a beat", "Record", "Reset", "Play", "Pause", "Speed", "In Volume",
    "Loop Volume", "Dry Volume", "FeedBack", "Fade Time", "Low Pass EQ Freq", "Low Pass EQ Slope",
    "Playback Direction", "Record Mode", "One Loop Record", "1st Loop sets #'o'beats",
    "Reverse Mode", "Start Recording At", "MIDI Notes or CCs", "MIDI Channel",
    "Tap Tempo Note/CC #", "Record Button Note/CC #", "Reset Button Note/CC #",
    "Play Button Note/CC #", "Pause Button Note/CC #", "Direction Button Note/CC #",
    "Feedback CC #", "Lpf CC #", "Metronome Volume CC #", "Minimum taps to average",
    "Metronome Note#", "Metronome Volume", "Metronome In Mains",
    "Unpause starts from beginning of loop"};

constexpr const char* kRecordModeNames[] = {"Tap Tempo", "Endpoints", "Tempo Sync", "Transport Lock"};
constexpr const char* kStartAtNames[] = {"Next Sample", "Next Beat", "Next Loop"};

bool isParameter(int32_t index) { return index >= 0 && index < kNumParameters; }
bool isMidiNumber(int32_t index) {
  return (index >= kTapTempoNote && index <= kMetronomeVolumeCC) || index == kMetronomeNote;
}

constexpr auto kTextLength = static_cast<int32_t>(LooperProcessor::kParameterTextLength);

void put(char* text, const char* value) { copyText(text, value, kTextLength); }
const char* yesNo(float v) { return v >= 0.5f ? "Yes" : "No"; }

}  // namespace

float LooperProcessor::getParameter(int32_t index) {
  if (isParameter(index)) return param(index);
  const EngineStatus& s = status;
  switch (index) {
    case kStatusRecordLight: return (s.isRecording && !s.skipThisPass) ? 1.0f : 0.0f;
    case kStatusPlayLight: return (s.loopRunning && !s.firstPass) ? 1.0f : 0.0f;
    case kStatusMetronomeLight: return static_cast<float>(s.metBlink.load());
    case kStatusBeatNumber: return s.beatNumber();
    case kStatusLoopPosition: return s.loopPosition();
    case kStatusPeakLevel: {
      // The request orders nothing else (the exchange below hands the peak over), so it needs no
      // locked instruction of its own: an LV2 plug-in reads its meter on the audio thread every block.
      status.peakWasRead.store(true, std::memory_order_relaxed);
      return status.peakLevel.exchange(0.0f);
    }
    case kStatusTapCount: return static_cast<float>(s.tapCount.load());
    default: return 0.0f;
  }
}

void LooperProcessor::getParameterName(int32_t index, char* text) {
  put(text, isParameter(index) ? kParameterNames[index] : "");
}

void LooperProcessor::getParameterLabel(int32_t index, char* label) {
  if (!isParameter(index)) return put(label, "");
  float v = param(index);
  if (isMidiNumber(index) && index != kMetronomeNote) {
    return put(label, param(kMidiNotesOrCCs) >= 0.5f ? "Note #" : "Controller #");
  }
  switch (index) {
    case kBars: return put(label, "Bars in Tloop");
    case kLengthOfBeat: return put(label, "BPM");
    case kRecord: return put(label, status.isRecording ? "Yes" : "No");
    case kReset: return put(label, "Tap to reset");
    case kInVolume:
    case kLoopVolume:
    case kDryVolume:
    case kMetronomeVolume: return put(label, "dB");
    case kFeedBack: return put(label, "%");
    case kFadeTime: return put(label, v > 0.0f ? " spl's" : " sample");
    case kLowPassFreq: return put(label, "Hz");
    case kLowPassSlope: return put(label, "dB/octave");
    case kPlaybackDirection: return put(label, "Direction");
    case kRecordMode:
    case kReverseMode: return put(label, "Mode");
    case kMidiNotesOrCCs: return put(label, "Incoming MIDI");
    case kMidiChannel: return put(label, "Channel");
    case kMinimumTaps: return put(label, "Taps");
    case kMetronomeNote: return put(label, "Note #");
    case kUnpauseIsPlay: return put(label, "Unpause=Play");
    default: return put(label, "");
  }
}

void LooperProcessor::getParameterDisplay(int32_t index, char* text) {
  if (!isParameter(index)) return put(text, "");
  float v = param(index);
  char out[96];
  if (isMidiNumber(index)) return long2string(midiNumberOf(v), text, kTextLength);
  switch (index) {
    case kBars:
      std::snprintf(out, sizeof(out), "%u", static_cast<unsigned>(status.beats.load()));
      return put(text, out);
    case kLengthOfBeat:
      std::snprintf(out, sizeof(out), "%1.0f", status.bpm.load());
      return put(text, out);
    case kRecord:
      std::snprintf(out, sizeof(out), "%s%s", status.isRecording ? "Yes" : "No",
                    status.recordNextToo ? " (next loop too)" : "");
      return put(text, out);
    case kReset: return put(text, status.skipThisPass ? "Not recording this loop" : "No");
    case kInVolume:
    case kLoopVolume:
    case kDryVolume:
    case kMetronomeVolume: return dB2string(v, text, kTextLength);
    case kFeedBack:
      std::snprintf(out, sizeof(out), "%u", static_cast<unsigned>(choiceOf(v, 100, 100)));
      return put(text, out);
    case kFadeTime:
      std::snprintf(out, sizeof(out), "%lu", static_cast<unsigned long>(status.fadeLength.load()));
      return put(text, out);
    case kLowPassFreq:
      if (v >= 0.9f) return put(text, "Bypassed");
      return float2string(static_cast<float>((0.99 * std::max(v, 0.0f) + 0.01) * sampleRate() / 3.14152),
                          text, kTextLength);
    case kLowPassSlope: return dB2string(0.099f * v + 0.001f, text, kTextLength);
    case kPlaybackDirection: return put(text, v >= 0.5f ? "Forward" : "Reverse");
    case kRecordMode: return put(text, kRecordModeNames[recordModeOf(v)]);
    case kOneLoopRecord:
    case kFirstLoopSetsBeats:
    case kMetronomeInMains:
    case kUnpauseIsPlay: return put(text, yesNo(v));
    case kReverseMode: return put(text, v >= 0.5f ? "Relative" : "Immediate");
    case kStartRecordingAt: return put(text, kStartAtNames[choiceOf(v, 3, 2)]);
    case kMidiNotesOrCCs: return put(text, v >= 0.5f ? "Note Taps" : "Controller Taps");
    case kMidiChannel: return long2string(midiChannelOf(v) + 1, text, kTextLength);
    case kMinimumTaps:
      std::snprintf(out, sizeof(out), "%d", 2 + choiceOf(v, 8, 8));
      return put(text, out);
    default: return put(text, "");
  }
}
