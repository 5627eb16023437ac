// The values getParameter answers, and the parameters' texts as the parameter table gives them.
#include "processor/LooperProcessor.h"
#include "processor/ParameterTable.h"

namespace {

bool isParameter(int32_t index) { return index >= 0 && index < kNumParameters; }

constexpr auto kTextLength = static_cast<int32_t>(LooperProcessor::kParameterTextLength);

}  // namespace

// What the displays show beside the values, as the audio thread last published it.
LooperNow LooperProcessor::looperNow() {
  LooperNow now;
  now.sampleRate = sampleRate();
  now.beats = status.beats.load();
  now.bpm = status.bpm.load();
  now.fadeLength = status.fadeLength.load();
  now.isRecording = status.isRecording != 0;
  now.recordNextToo = status.recordNextToo != 0;
  now.skipThisPass = status.skipThisPass != 0;
  now.midiNotes = param(kMidiNotesOrCCs) >= 0.5f;
  return now;
}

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

void LooperProcessor::getParameterName(int32_t index, char* text) { parameterName(index, text, kTextLength); }

void LooperProcessor::getParameterLabel(int32_t index, char* label) {
  parameterLabel(index, isParameter(index) ? param(index) : 0.0f, looperNow(), label, kTextLength);
}

void LooperProcessor::getParameterDisplay(int32_t index, char* text) {
  parameterDisplay(index, isParameter(index) ? param(index) : 0.0f, looperNow(), text, kTextLength);
}
