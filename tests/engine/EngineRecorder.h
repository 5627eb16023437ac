// A host for engine tests: answers the engine's calls and records what it sent, the way a plug-in
// host would see it (automation, MIDI out, published time lines).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/EngineHost.h"
#include "support/HostRecords.h"

struct EngineRecorder : EngineHost {
  using Automation = host_records::Automation;
  using Midi = host_records::Midi;

  std::optional<TimeLine> hostTime;  // the host's time line (none: the host gives none)
  std::vector<Automation> automation;
  std::vector<Midi> midi;
  std::vector<TimeLine> publishedTimes;
  uint32_t blocks = 0;

  // Room made beforehand, so that the audio pass's own allocations are the only ones counted.
  EngineRecorder() {
    automation.reserve(1 << 16);
    midi.reserve(1 << 16);
    publishedTimes.reserve(1 << 16);
  }

  const TimeLine* hostTimeLine() override { return hostTime ? &*hostTime : nullptr; }
  void publishTimeLine(const TimeLine& line) override { publishedTimes.push_back(line); }
  void sendMidi(const MidiMessage& m) override {
    midi.push_back({m.status, m.data1, m.data2, 0, m.offset, blocks});
  }
  void parameterStored(int32_t, float) override {}
  void parameterWritten(int32_t, float) override {}
  void automate(int32_t index, float value) override { automation.push_back({index, value}); }

  // A transport record for the synchronised modes.
  static TimeLine timeAt(double tempo, double beatPosition, bool playing) {
    TimeLine t;
    t.sampleRate = 44100.0;
    t.tempo = tempo;
    t.beatPosition = beatPosition;
    t.timeSigNumerator = t.timeSigDenominator = 4;
    t.flags = TimeLine::kTempoValid | TimeLine::kBeatPosValid | (playing ? TimeLine::kPlaying : 0u);
    return t;
  }
};
