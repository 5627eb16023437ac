// Tap tempo: in "Tap Tempo" mode the player sets the loop's tempo by tapping. Each tap clicks the
// metronome, joins a window of the last N taps, and once the window is full sets `bpm` from the
// average spacing, resets the loop and publishes the tempo as "Length of a beat".
// The audio pass ends a sequence after 2.5 s without a tap and keeps the beat clicks quiet while a
// sequence is still being collected.
#include <algorithm>
#include <cmath>

#include "engine/LooperEngine.h"
#include "engine/Metronome.h"
#include "engine/TapTempo.h"

namespace {

float unitValue(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

int32_t tapWindowSize(float minimumTapsValue) {
  return 2 + static_cast<int32_t>(8.0f * unitValue(minimumTapsValue));
}

double tempoFromTapInterval(double sampleRate, double intervalSamples) {
  double bpm = sampleRate * 60.0 / intervalSamples;
  if (!(bpm > 0.0) || !std::isfinite(bpm)) return 0.0;  // the folding below would never end
  while (bpm > kTapTempoMaximum || bpm < kTapTempoMinimum) {
    if (bpm > kTapTempoMaximum) bpm *= 0.5;
    if (bpm < kTapTempoMinimum) bpm *= 2.0;
  }
  return bpm;
}

// A tap, from the tap command, a MIDI note or a key.
void LooperEngine::tap(float /*value: a tap is a tap, pressed or not*/) {
  const int32_t mode = recordMode();
  if (mode == kModeEndpoints) {
    recordPress(1.0f);
    return;
  }
  if (mode != kModeTapTempo) return;

  // Taps faster than the sample clock (two in one event list, or while the host runs no audio)
  // carry the time of the tap before them: they are the same tap and change nothing. Without
  // this a window of equal times would give an infinite tempo.
  const int32_t count = std::clamp(tapCount, 0, kTapTimesSize - 1);
  if (count > 0 && tapTimes[count] == TIME) return;

  // The click: at most one every sixth of a second, counting beat clicks too.
  if (static_cast<double>(TIME - lastMetTime) > sampleRate / 6.0) {
    const int32_t note = std::min(midiNumber(kMetronomeNote), 127);
    sendClickNoteOn(midiChannel(), note, clickVelocity(param(kMetronomeVolume)));
    metPos = 0;
  }

  // The window: collect until it is full, then roll it so it holds the newest taps. A sequence
  // longer than a smaller new window keeps rolling at its length; the list bounds it.
  const int32_t window = std::min(tapWindowSize(param(kMinimumTaps)), kTapTimesSize - 1);
  bool tempoReady = true;
  if (count < window) {
    tapCount = count + 1;
    tempoReady = tapCount == window;
  } else {
    for (int32_t i = 1; i <= count; ++i) tapTimes[i - 1] = tapTimes[i];
    tapCount = count;
  }
  tapTimes[tapCount] = TIME;

  const uint32_t span = tapTimes[tapCount] - tapTimes[1];
  const double tapped =
      tempoReady ? tempoFromTapInterval(sampleRate, static_cast<double>(span) / (tapCount - 1)) : 0.0;
  if (tapped > 0.0) {
    bpm = tapped;
    resetLoop(1);
    const auto value = static_cast<float>((bpm - 50.0) / 250.0);
    if (value > 0.0f) {
      writeParameter(kLengthOfBeat, value, true);
    } else {
      // Exactly 50 bpm: "Length of a beat" ignores a value of 0, so hand it the tempo itself
      // (which recomputes loopSize and stores 0) and tell the host the value 0.
      writeParameter(kLengthOfBeat, static_cast<float>(kTapTempoMinimum), false);
      host.automate(kLengthOfBeat, 0.0f);
    }
  }
  lastMetTime = TIME;
}
