// The host's transport: tempo, play/stop and the song position in samples and in beats (ppq).
// The same class resolves beat times while the script is read and drives the render, so a script
// event written at "8b" happens at the very sample where the render's ppq position reaches 8.
#pragma once

#include <cstdint>
#include <optional>

#include "vst/VstAbi.h"

namespace host {

class TimeLine {
 public:
  explicit TimeLine(double sampleRate, double tempo = 120.0, bool playing = true);

  // Moves the time line on by `frames` samples of rendered audio.
  void advance(int64_t frames);

  void setTempo(double bpm);
  void play();
  void stop();
  void locate(double ppq);

  double tempo() const { return bpm; }
  bool isPlaying() const { return playing; }
  // The position in beats: the position where playing (or the current tempo) began plus the
  // samples played since / rate × tempo / 60; it stands while the transport is stopped.
  double ppq() const;
  int64_t songSample() const { return songPos; }

  // How many rendered samples from now until the position reaches `beat`; empty when it never will
  // (the transport is stopped, or the beat already lies behind).
  std::optional<int64_t> framesUntilBeat(double beat) const;

  // The record a plug-in receives from audioMasterGetTime. `renderSample` counts the samples
  // rendered so far (for the nanoseconds, which follow the render, not the wall clock, so that
  // renders repeat exactly). Reports kVstTransportChanged once after every change.
  VstTimeInfo snapshot(int64_t renderSample);
  void clearChanged() { changed = false; }

 private:
  void rebase();

  double sampleRate;
  double bpm;
  bool playing;
  bool changed = true;
  double anchorPpq = 0.0;   // ppq at the anchor
  int64_t anchorPos = 0;    // song position in samples at the anchor
  int64_t songPos = 0;      // song position in samples: moves only while playing
};

}  // namespace host
