// The host's time line, once per block. In "Tap Tempo" and "Endpoints" the looper is the tempo
// master and publishes its own record; in "Tempo Sync" and "Transport Lock" it follows the host's
// tempo, and in "Transport Lock" also its beat position and transport.
#include <algorithm>
#include <cmath>

#include "engine/LooperEngine.h"

// The master record: where the loop is, in samples and in beats, and its tempo.
void LooperEngine::publishMasterTimeLine(int32_t mode) {
  timeInfo.samplePosition = static_cast<double>(loopCursor);
  timeInfo.beatPosition = static_cast<double>(placeIn(mode).position() * static_cast<float>(beats));
  timeInfo.tempo = bpm;
  timeInfo.flags = TimeLine::kTempoValid | TimeLine::kBarsValid;
  if (param(kPause) == 0.0f) timeInfo.flags |= TimeLine::kPlaying;
  host.publishTimeLine(timeInfo);
}

// Reads the host's record once; a missing record, or one without a valid tempo,
// leaves tempo and position alone for this block.
void LooperEngine::followHostTimeLine(int32_t mode) {
  const TimeLine* line = host.hostTimeLine();
  if (!line || !(line->flags & TimeLine::kTempoValid)) return;
  // Copied before anything below calls the host again.
  const double tempo = line->tempo;
  const double beatPosition = line->beatPosition;
  const uint32_t flags = line->flags;

  followHostTempo(tempo);
  if (mode == kModeTransportLock && (flags & TimeLine::kBeatPosValid) && beatPosition > 0.0) {
    lockToHostPosition(beatPosition);
    followHostTransport((flags & TimeLine::kPlaying) != 0);
  }
}

// Takes the host tempo when it moved by more than 0.01 bpm; a tempo outside
// 1..300 bpm becomes 120. Slow host tempos (1 to 50 bpm) are followed as they are, so that the loop
// stays on the host's beats (its length is still cut to the buffers). "Length of a beat" is set to
// the beat length placed between 0.1 s (0) and 1.2 s (1), without telling the host; a beat longer
// than 1.2 s (below 50 bpm) reads 1, so that a host never sees a value outside 0..1.
void LooperEngine::followHostTempo(double hostTempo) {
  if (!(std::fabs(bpm - hostTempo) > 0.01)) return;
  bpm = hostTempo;
  if (bpm < 1.0 || bpm > 300.0) bpm = 120.0;
  recomputeLoopSize();
  const auto shortest = static_cast<float>(sampleRate * 60.0 / bpm - sampleRate / 10.0);
  const auto range = static_cast<float>(sampleRate * 1.2 - sampleRate / 10.0);
  storeParam(kLengthOfBeat, std::clamp(shortest / range, 0.0f, 1.0f));
}

// Keeps the loop on the host's beat grid: when the loop is more than 0.02 beats
// away from where the host says it should be (and not merely a whole loop apart), the three heads
// jump there together.
void LooperEngine::lockToHostPosition(double beatPosition) {
  const float position = static_cast<float>(loopCursor) / static_cast<float>(loopSize) *
                         static_cast<float>(beats);
  const auto loopBeats = static_cast<double>(beats);
  double difference = std::fmod(beatPosition, loopBeats) - position - beatOffset;
  if (!(std::fabs(difference) > 0.02 && std::fabs(loopBeats - std::fabs(difference)) > 0.02)) return;
  if (difference < 0.0) difference += loopBeats;
  const double shift = std::trunc(static_cast<double>(loopSize / beats) * difference);
  moveHeads(static_cast<int64_t>(shift));
}

// Moves the three heads by `shift` samples, wrapping either way within the loop.
void LooperEngine::moveHeads(int64_t shift) {
  const auto size = static_cast<int64_t>(loopSize);
  auto moved = [&](uint32_t head) {
    int64_t value = (static_cast<int64_t>(head) + shift) % size;
    if (value < 0) value += size;
    return static_cast<uint32_t>(value);
  };
  loopCursor = moved(loopCursor);
  cursor = moved(cursor);
  preCursor = moved(preCursor);
}

// "Pause" follows the host transport: released when the host plays, set when it
// stops. As a write, so that a release may restart the loop; the host is not told.
void LooperEngine::followHostTransport(bool hostPlays) {
  const bool playing = param(kPause) < 0.5f;
  if (hostPlays == playing) return;
  writeParameter(kPause, hostPlays ? 0.0f : 1.0f, false);
}
