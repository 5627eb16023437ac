// The host's time line as LV2 hosts tell it: a time:Position now and then (every block, or only
// when something changes), from which the plug-in works out where the host stands at any later
// sample: the beat moves on with the tempo while the transport rolls.
#pragma once

#include <cstdint>

#include "engine/TimeLine.h"

struct HostPosition {
  // What the latest time:Position said; fields it left out keep their earlier values.
  bool beatKnown = false;
  bool tempoKnown = false;
  double beat = 0.0;       // quarter notes
  double tempo = 120.0;    // beats per minute
  double frame = 0.0;      // the host's song position in samples
  float speed = 0.0f;      // 1 rolling, 0 stopped
  int32_t timeSigNumerator = 4;
  int32_t timeSigDenominator = 4;
  int64_t receivedAt = 0;  // the plug-in's own sample count when it arrived

  bool any() const { return beatKnown || tempoKnown; }

  // The host's time line `now` samples into the plug-in's run (its own sample count).
  TimeLine at(int64_t now, double sampleRate) const {
    TimeLine t;
    double elapsed = static_cast<double>(now - receivedAt) * speed;
    t.sampleRate = sampleRate;
    t.samplePosition = frame + elapsed;
    t.tempo = tempo;
    t.beatPosition = beat + (elapsed == 0.0 ? 0.0 : elapsed / sampleRate * tempo / 60.0);
    t.timeSigNumerator = timeSigNumerator;
    t.timeSigDenominator = timeSigDenominator;
    t.flags = TimeLine::kBarsValid;
    if (speed != 0.0f) t.flags |= TimeLine::kPlaying;
    if (tempoKnown) t.flags |= TimeLine::kTempoValid;
    if (beatKnown) t.flags |= TimeLine::kBeatPosValid;
    return t;
  }
};
