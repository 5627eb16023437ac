// Port values and the looper's values, both ways: a value written to a port reaches the looper as
// the very value a VST 2 host would write, or as the same count or choice.
#include <gtest/gtest.h>

#include "engine/ParameterRules.h"
#include "lv2/PortLayout.h"
#include "lv2/PortMapping.h"

namespace {

using lv2port::portOfValue;
using lv2port::valueOfPort;

TEST(PortMapping, ContinuousPortsCarryTheLoopersValueExactly) {
  const int32_t ports[] = {kLengthOfBeat, kInVolume, kFeedBack, kFadeTime, kLowPassFreq, kMetronomeVolume};
  const float values[] = {0.0f, 0.001f, 0.05f, 0.21f, 0.3f, 0.65625f, 0.7f, 0.999f, 1.0f};
  for (int32_t index : ports)
    for (float v : values) EXPECT_EQ(valueOfPort(index, portOfValue(index, v)), v) << index << " " << v;
}

TEST(PortMapping, WholeNumbersAreTheCountsTheLooperDecodes) {
  struct Case {
    int32_t index;
    float port;
    int32_t count;  // as the looper reads the value the port gives
  };
  const Case cases[] = {
      {kBars, 1, 1},           {kBars, 8, 8},           {kBars, 128, 128},     {kMidiChannel, 1, 0},
      {kMidiChannel, 16, 15},  {kRecordButtonNote, 40, 40}, {kMetronomeNote, 84, 84}, {kMinimumTaps, 4, 4},
      {kRecordMode, 1, 1},     {kRecordMode, 3, 3},     {kStartRecordingAt, 2, 2},
  };
  for (const Case& c : cases) {
    float v = valueOfPort(c.index, c.port);
    int32_t count = 0;
    switch (c.index) {
      case kBars: count = 1 + static_cast<int32_t>(127.0f * v); break;
      case kMidiChannel: count = midiChannelOf(v); break;
      case kMinimumTaps: count = 2 + static_cast<int32_t>(8.0f * v); break;
      case kRecordMode: count = recordModeOf(v); break;
      case kStartRecordingAt: count = choiceOf(v, 3, 2); break;
      default: count = midiNumberOf(v); break;
    }
    EXPECT_EQ(count, c.count) << c.index << " port " << c.port;
    EXPECT_EQ(portOfValue(c.index, v), c.port) << c.index;
  }
}

TEST(PortMapping, ButtonsAndSwitchesShowTheLoopersHalfwayRule) {
  EXPECT_EQ(portOfValue(kPause, 0.7f), 1.0f);
  EXPECT_EQ(portOfValue(kPause, 0.4f), 0.0f);
  EXPECT_EQ(portOfValue(kPlaybackDirection, 0.5f), 1.0f);  // "Forward" from 0.5 on
  EXPECT_EQ(portOfValue(kRecordMode, 1.0f), 3.0f);         // 1.0 falls into "Transport Lock"
  EXPECT_EQ(valueOfPort(kPause, 1.0f), 1.0f);
}

}  // namespace
