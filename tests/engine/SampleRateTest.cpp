// The engine at the host's rate: beats, loop lengths, fades, clicks and tempos stay right at 48 kHz.
#include "tests/engine/EngineFixture.h"

namespace {

class At48k : public EngineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx->setSampleRate(48000.0));
    configure(100.0, 4);
    set(kFadeTime, 0.05f);
    run(1);
  }
};

TEST_F(At48k, ABeatAt100BpmIs28800Samples) {
  EXPECT_EQ(fx->loopSize, 115200u);
  EXPECT_EQ(fx->fadeLength, 301u);
  EXPECT_EQ(fx->bufferLength, 48000u * 60);
  run(28799);  // no click at the very start of the clock
  EXPECT_TRUE(host.midi.empty());
  run(1);
  EXPECT_EQ(host.midi.size(), 1u);
  run(28799);
  EXPECT_EQ(host.midi.size(), 2u);  // with the note-off
  run(1);
  EXPECT_EQ(host.midi.size(), 3u);
  const TimeLine& t = host.publishedTimes.back();
  EXPECT_EQ(t.tempo, 100.0);
  EXPECT_EQ(t.sampleRate, 48000.0);
  EXPECT_EQ(t.samplePosition, 57600.0);
}

TEST_F(At48k, EndpointsAndHostTempoGiveTheRightTempoAndLength) {
  set(kRecordMode, 0.25f);
  run(7000);
  press();
  run(115200);
  host.automation.clear();
  press();
  run(1);
  EXPECT_DOUBLE_EQ(fx->bpm, 100.0);
  ASSERT_GE(host.automation.size(), 2u);
  EXPECT_EQ(host.automation[1].index, kLengthOfBeat);
  EXPECT_FLOAT_EQ(host.automation[1].value, 0.2f);

  set(kRecordMode, 0.5f);
  host.hostTime = EngineRecorder::timeAt(120.0, 1.0, true);
  run(1);
  EXPECT_EQ(fx->loopSize, 96000u);
  EXPECT_FLOAT_EQ(fx->param(kLengthOfBeat), (24000.0f - 4800.0f) / 52800.0f);
}

}  // namespace
