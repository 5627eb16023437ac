// Indexes of the effect's parameters, status read-outs and commands.
#pragma once

#include <cstdint>

enum ParameterIndex : int32_t {
  kBars = 0,
  kLengthOfBeat,
  kRecord,
  kReset,
  kPlay,
  kPause,
  kSpeed,
  kInVolume,
  kLoopVolume,
  kDryVolume,
  kFeedBack,
  kFadeTime,
  kLowPassFreq,
  kLowPassSlope,
  kPlaybackDirection,
  kRecordMode,  // 15
  kOneLoopRecord,
  kFirstLoopSetsBeats,
  kReverseMode,
  kStartRecordingAt,
  kMidiNotesOrCCs,  // 20
  kMidiChannel,
  kTapTempoNote,
  kRecordButtonNote,
  kResetButtonNote,
  kPlayButtonNote,
  kPauseButtonNote,
  kDirectionButtonNote,
  kFeedbackCC,
  kLpfCC,
  kMetronomeVolumeCC,  // 30
  kMinimumTaps,
  kMetronomeNote,
  kMetronomeVolume,
  kMetronomeInMains,
  kUnpauseIsPlay,  // 35
  kNumParameters,  // 36

  // Status read-outs (getParameter only).
  kStatusRecordLight = 37,
  kStatusPlayLight,
  kStatusMetronomeLight,
  kStatusBeatNumber,
  kStatusLoopPosition,
  kStatusPeakLevel,
  kStatusTapCount,  // 43

  // Commands (setParameter only).
  kTapCommand = 44,
  kLoadCommand,
  kSaveCommand,
  kAboutTag,  // 47, the editor's about screen
};

constexpr int32_t kNumPrograms = 5;

// The record modes, decoded as trunc(4·v) of "Record Mode" (4 counts as Transport Lock).
enum RecordMode : int32_t {
  kModeTapTempo = 0,
  kModeEndpoints = 1,
  kModeTempoSync = 2,
  kModeTransportLock = 3,
};
