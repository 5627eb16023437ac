// The looper's time line and the VST 2 time record, field by field, in both directions.
#pragma once

#include "engine/TimeLine.h"
#include "vst/VstAbi.h"

namespace vst_time {

// The looper's time-line flags and the VST 2 ones, pair by pair.
struct FlagPair {
  uint32_t own;
  int32_t vst;
};
inline constexpr FlagPair kFlags[] = {
    {TimeLine::kPlaying, kVstTransportPlaying},
    {TimeLine::kTempoValid, kVstTempoValid},
    {TimeLine::kBeatPosValid, kVstPpqPosValid},
    {TimeLine::kBarsValid, kVstBarsValid},
};

inline TimeLine fromVst(const VstTimeInfo& record) {
  TimeLine line;
  line.samplePosition = record.samplePos;
  line.sampleRate = record.sampleRate;
  line.beatPosition = record.ppqPos;
  line.tempo = record.tempo;
  line.timeSigNumerator = record.timeSigNumerator;
  line.timeSigDenominator = record.timeSigDenominator;
  for (const FlagPair& pair : kFlags)
    if (record.flags & pair.vst) line.flags |= pair.own;
  return line;
}

inline VstTimeInfo toVst(const TimeLine& line) {
  VstTimeInfo record{};
  record.samplePos = line.samplePosition;
  record.sampleRate = line.sampleRate;
  record.ppqPos = line.beatPosition;
  record.tempo = line.tempo;
  record.timeSigNumerator = line.timeSigNumerator;
  record.timeSigDenominator = line.timeSigDenominator;
  for (const FlagPair& pair : kFlags)
    if (line.flags & pair.own) record.flags |= pair.vst;
  return record;
}

}  // namespace vst_time
