/*
 * A transport whose beat position is computed from an anchor (the ppq and sample at the last tempo
 * change, start or locate) plus the samples played since. Every change sets `changed`, which
 * snapshot reports until clearChanged is called.
 */
#include "host/TimeLine.h"

#include <cmath>

namespace host {

TimeLine::TimeLine(double rate, double tempo, bool startPlaying)
    : sampleRate(rate), bpm(tempo), playing(startPlaying) {}

void TimeLine::advance(int64_t frames) {
  if (playing) songPos += frames;
}

double TimeLine::ppq() const {
  if (!playing) return anchorPpq;
  // For example, at 44100 Hz and 120 bpm with the anchor at 0, 22050 samples played gives 0.5 s ×
  // 2 beats/s = beat 1.
  return anchorPpq + static_cast<double>(songPos - anchorPos) / sampleRate * bpm / 60.0;
}

void TimeLine::rebase() {
  anchorPpq = ppq();
  anchorPos = songPos;
}

void TimeLine::setTempo(double tempo) {
  // The rebase comes first so that the beats already played keep the old tempo, and only later
  // samples use the new one.
  rebase();
  bpm = tempo;
  changed = true;
}

void TimeLine::play() {
  if (playing) return;
  // stop already rebased the ppq, so only the sample anchor moves here.
  anchorPos = songPos;  // the position stood still while stopped
  playing = true;
  changed = true;
}

void TimeLine::stop() {
  if (!playing) return;
  rebase();
  playing = false;
  changed = true;
}

void TimeLine::locate(double beat) {
  anchorPpq = beat;
  // The beat is converted at the current tempo. For example, beat 8 at 120 bpm and 44100 Hz gives
  // sample 176400.
  songPos = static_cast<int64_t>(std::llround(beat * 60.0 / bpm * sampleRate));
  anchorPos = songPos;
  changed = true;
}

std::optional<int64_t> TimeLine::framesUntilBeat(double beat) const {
  double now = ppq();
  if (beat <= now) {
    if (beat == now) return 0;
    return std::nullopt;
  }
  if (!playing) return std::nullopt;
  // The first sample whose position is at or past the beat, computed by the same formula as ppq().
  double exact = (beat - anchorPpq) * 60.0 / bpm * sampleRate - static_cast<double>(songPos - anchorPos);
  // The small epsilon keeps a value that is exact but for rounding, like 22049.9999999 or
  // 22050.0000001, from landing one frame late.
  auto frames = static_cast<int64_t>(std::ceil(exact - 1e-7));
  return frames < 0 ? 0 : frames;
}

VstTimeInfo TimeLine::snapshot(int64_t renderSample) {
  VstTimeInfo t{};
  double position = ppq();
  t.samplePos = static_cast<double>(songPos);
  t.sampleRate = sampleRate;
  t.nanoSeconds = static_cast<double>(renderSample) / sampleRate * 1e9;
  t.ppqPos = position;
  t.tempo = bpm;
  // This assumes the 4/4 bars reported below, so position 9.5 gives a bar start of 8.
  t.barStartPos = std::floor(position / 4.0) * 4.0;
  t.timeSigNumerator = 4;
  t.timeSigDenominator = 4;
  t.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
  if (playing) t.flags |= kVstTransportPlaying;
  if (changed) t.flags |= kVstTransportChanged;
  return t;
}

}  // namespace host
