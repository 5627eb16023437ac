// Reverse playback: "Relative" keeps overdubs in time, "Immediate" plays them back reversed with
// the recording faded at the loop seam.
#include "tests/engine/EngineFixture.h"

namespace {

class Reverse : public EngineTest {
 protected:
  void SetUp() override {
    configure(120.0, 4);
    recordFirstLoop();  // a silent loop, playing from position 0 of its second pass
  }
};

TEST_F(Reverse, DirectionsChangeAtTheWrap) {
  struct Case {
    float reverseMode;
    int32_t recordHeadAfterWraps[2];
  };
  const Case cases[] = {{1.0f, {1, 1}}, {0.0f, {-1, 1}}};  // "Relative", "Immediate"
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reverseMode);
    set(kPlaybackDirection, 1.0f);
    runToPosition(0);
    run(100);
    set(kPlaybackDirection, 0.0f);
    set(kReverseMode, c.reverseMode);
    run(1000);
    EXPECT_EQ(fx->bufferDirection, 1);  // not before the wrap
    for (int32_t expected : c.recordHeadAfterWraps) {
      runToPosition(0);
      EXPECT_EQ(fx->bufferDirection, -1);
      EXPECT_EQ(fx->preBufferDirection, expected);
      run(100);
    }
  }
  set(kPlaybackDirection, 1.0f);
  run(100);
  runToPosition(0);
  EXPECT_EQ(fx->bufferDirection, 1);
  EXPECT_EQ(fx->preBufferDirection, 1);
}

// An overdub of pass 2 (from its middle on) heard in pass 3, the first reversed one.
TEST_F(Reverse, RelativeKeepsOverdubsInTimeImmediateReadsThemBackwards) {
  for (float reverseMode : {1.0f, 0.0f}) {
    SCOPED_TRACE(reverseMode);
    fx = freshEngine();
    configure(120.0, 4);
    recordFirstLoop();
    set(kPlaybackDirection, 0.0f);
    set(kReverseMode, reverseMode);
    run(44100);
    const uint64_t secondPassStart = sent - 44100;
    signal = codedSample;
    press();  // overdub from position 44100 (its first sample is the fade-in's 0)
    run(44100);
    signal = [](uint64_t) { return 0.0f; };
    run(88200);
    if (reverseMode >= 0.5f) {
      // The record head walks on forwards: each sample comes back at the moment it was played.
      for (size_t t = 1; t < 44100; ++t) ASSERT_LT(std::fabs(outL[t]), 1e-19f) << t;
      for (size_t t = 44101; t < 88200; ++t) ASSERT_EQ(outL[t], codedSample(secondPassStart + t)) << t;
    } else {
      // The record head turned round at the wrap, one step before the end: the take backwards.
      for (size_t t = 300; t < 44000; ++t) {
        ASSERT_EQ(outL[t], codedSample(secondPassStart + 88198 - t)) << t;
      }
    }
  }
}

TEST_F(Reverse, ImmediateFadesTheRecordingAtTheSeam) {
  set(kFadeTime, 0.05f);  // 276 samples
  ASSERT_EQ(fx->fadeLength, 276u);
  set(kPlaybackDirection, 0.0f);
  set(kReverseMode, 0.0f);
  signal = [](uint64_t) { return 1.0f; };
  run(10000);
  press();  // a long overdub: its own fade-in is long over at the seams below
  struct Case {
    uint32_t position;
    uint32_t fadeLoop;
  };
  const Case cases[] = {{0, 3},      {10, 13},    {273, 276},  {274, 0},
                        {87924, 0},  {87925, 275}, {88199, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    runToPosition(c.position);
    EXPECT_EQ(fx->fadeLoop, c.fadeLoop);
    const uint32_t recordHead = fx->preCursor;
    run(1);
    const float gain = c.fadeLoop == 0 ? 1.0f : static_cast<float>(c.fadeLoop) / 276.0f;
    EXPECT_EQ(fx->prebuffer[0][recordHead], gain);
  }
}

}  // namespace
