#include "engine/LoopTempo.h"

#include <cmath>

LoopTempo fitLoopTempo(uint32_t frames, uint32_t startBeats, double sampleRate) {
  LoopTempo tempo;
  if (frames == 0 || !(sampleRate > 0.0)) return tempo;
  tempo.beats = startBeats == 0 ? 1 : startBeats;
  auto bpmOf = [&](uint32_t beats) { return beats * sampleRate * 60.0 / frames; };
  tempo.bpm = bpmOf(tempo.beats);
  // Each step moves the tempo by a factor of two towards a range wider than a factor of two, so
  // the search ends unless one beat is already too fast, or beats would leave 32 bits (a loop
  // longer than the buffers ever hold).
  while (tempo.bpm > kFastestFittedBpm && tempo.beats > 1) {
    tempo.beats /= 2;
    tempo.bpm = bpmOf(tempo.beats);
  }
  while (tempo.bpm < kSlowestFittedBpm && tempo.beats <= UINT32_MAX / 2) {
    tempo.beats *= 2;
    tempo.bpm = bpmOf(tempo.beats);
  }
  return tempo;
}

LoopTempo fitLoopToTempo(uint32_t frames, double bpm, double sampleRate) {
  LoopTempo tempo;
  tempo.bpm = bpm;
  if (!(bpm > 0.0) || !(sampleRate > 0.0)) return tempo;
  const double beats = std::round(frames * bpm / (60.0 * sampleRate));
  tempo.beats = beats < 1.0 ? 1u : beats > 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(beats);
  return tempo;
}
