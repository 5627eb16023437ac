// The pass-through path (paused, or "Endpoints" before the first press) and bad input samples.
#include <limits>

#include "tests/engine/EngineFixture.h"

namespace {

class PassThrough : public EngineTest {
 protected:
  void SetUp() override {
    configure(120.0, 4);
    signal = codedSample;
  }
};

TEST_F(PassThrough, PausedOrEndpointsBeforeTheFirstPressPassTheInputWithTheHeadsStanding) {
  struct Case {
    const char* name;
    int32_t index;
    float value;
  };
  const Case cases[] = {{"paused", kPause, 1.0f}, {"Endpoints, idle", kRecordMode, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx = freshEngine();
    configure(120.0, 4);
    set(kDryVolume, 0.5f);
    recordFirstLoop();  // a loop that would be heard if the looper ran
    run(30000);
    const uint32_t cursor = fx->cursor, loopCursor = fx->loopCursor, time = fx->TIME;
    const size_t midiBefore = host.midi.size();
    set(c.index, c.value);
    run(50000);  // more than two beats
    for (size_t i = 0; i < outL.size(); ++i) {
      ASSERT_EQ(outL[i], codedSample(sent - 50000 + i) * 0.5f) << i;
      ASSERT_EQ(outMet[i], 0.0f) << i;
    }
    EXPECT_EQ(fx->TIME, time + 50000);
    if (c.index == kPause) {
      EXPECT_EQ(fx->cursor, cursor);
      EXPECT_EQ(fx->loopCursor, loopCursor);
    } else {
      EXPECT_EQ(fx->loopCursor, 0u);  // the mode change reset the loop, and it stands there
    }
    for (size_t i = midiBefore; i < host.midi.size(); ++i) EXPECT_EQ(host.midi[i].data2, 0) << "no click";
  }
}

TEST_F(PassThrough, SamplesThatAreNotNumbersAreHeardAsSilence) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  signal = [&](uint64_t n) { return n % 100 == 7 ? bad[(n / 100) % 3] : codedSample(n); };
  set(kDryVolume, 1.0f);
  recordFirstLoop();
  run(88200);  // the take, in which the bad samples were recorded as silence, under the live input
  auto clean = [](uint64_t n) { return n % 100 == 7 ? 0.0f : codedSample(n); };
  for (size_t i = 1; i < outL.size(); ++i) {
    const float expected = clean(sent - 2 * 88200 + i) + clean(sent - 88200 + i);
    if (expected == 0.0f) ASSERT_LT(std::fabs(outL[i]), 1e-19f) << i;  // the denormal guard alone
    else ASSERT_EQ(outL[i], expected) << i;
  }
  set(kPause, 1.0f);
  run(1000);
  for (size_t i = 0; i < outL.size(); ++i) ASSERT_TRUE(std::isfinite(outL[i])) << i;
}

// The engine works out what it reads from its parameters only when one of them changed: a value
// that reaches its copy by any of the three ways must be heard from the very next block.
TEST_F(PassThrough, AValueKeptByAnyWayIsHeardFromTheNextBlock) {
  struct Case {
    const char* name;
    void (*write)(LooperEngine&, float);
  };
  const Case cases[] = {
      {"setParameter", [](LooperEngine& e, float v) { e.setParameter(kDryVolume, v); }},
      {"storeParam", [](LooperEngine& e, float v) { e.storeParam(kDryVolume, v); }},
      {"keepValue", [](LooperEngine& e, float v) { e.keepValue(kDryVolume, v); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx = freshEngine();
    configure(120.0, 4);
    set(kPause, 1.0f);
    set(kDryVolume, 0.5f);
    run(64, 32);
    c.write(*fx, 0.25f);
    run(32, 32);
    for (size_t i = 0; i < outL.size(); ++i) ASSERT_EQ(outL[i], codedSample(sent - 32 + i) * 0.25f) << i;
  }
}

}  // namespace
