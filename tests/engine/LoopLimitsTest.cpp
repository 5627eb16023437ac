// The loop stays within its buffers and never empty, whatever tempo and bar count ask for.
#include <algorithm>

#include "tests/control/MidiList.h"
#include "tests/engine/EngineFixture.h"

namespace {

class LoopLimits : public EngineTest {};

TEST_F(LoopLimits, ALoopLongerThanTheBuffersIsCutToThem) {
  configure(60.0, 128);  // 128 s asked for, 60 s of buffer
  EXPECT_EQ(fx->beats, 128u);
  EXPECT_EQ(fx->loopSize, 44100u * 60);
  // A press in the second half of a beat waits for the next beat by moving the time line near
  // the end of the loop; here that place lies beyond the cut loop, so it waits for the loop's end.
  run(44100 + 30000);
  press();
  run(1);
  EXPECT_EQ(fx->recordWaiting, 0);
  EXPECT_EQ(fx->isRecording, 1);
  EXPECT_EQ(fx->loopCursor, 0u);
}

TEST_F(LoopLimits, AFirstLoopOfMoreBeatsThanBarsCanShowKeepsItsLength) {
  configure(300.0, 4);
  set(kFirstLoopSetsBeats, 1.0f);
  run(8820);
  press();
  run(1);
  EXPECT_EQ(fx->beats, 300u);  // the whole beats in a minute
  run(200 * 8820 + 2000 - 1);
  press();  // 200.2 beats: closed at once on 200
  run(1);
  EXPECT_EQ(fx->beats, 200u);
  EXPECT_EQ(fx->loopSize, 200u * 8820);
  EXPECT_EQ(fx->loopCursor, 2001u);
}

// A loop of 64,000 frames playing in reverse is cut to 2 beats (32,000 frames) while its loop head
// stands near the old end, far beyond the new loop. Whatever cuts it, every head is back inside
// the loop after the next sample, and stays there.
TEST_F(LoopLimits, HeadsStayInsideALoopThatShrinksDuringReversePlay) {
  enum class Cut { barsWrite, programChange, hostTempo };
  struct Case {
    Cut cut;
    uint32_t newLoopSize;
  };
  const Case cases[] = {{Cut::barsWrite, 32000}, {Cut::programChange, 32000}, {Cut::hostTempo, 35280}};
  const float tempo = 165.375f;  // a beat of 16,000 frames
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cut));
    fx = freshEngine();
    host.hostTime.reset();
    configure(tempo, 4);
    if (c.cut == Cut::hostTempo) {
      set(kRecordMode, 0.5f);  // "Tempo Sync"
      host.hostTime = EngineRecorder::timeAt(tempo, 1.0, true);
    }
    signal = codedSample;
    recordFirstLoop();
    ASSERT_EQ(fx->loopSize, 64000u);
    set(kPlaybackDirection, 0.0f);
    run(64000 + 6562);  // the second pass, the first in reverse
    ASSERT_EQ(fx->bufferDirection, -1);
    ASSERT_GE(fx->cursor, 57000u);

    if (c.cut == Cut::barsWrite) set(kBars, 1.5f / 127.0f);
    if (c.cut == Cut::programChange) {
      MidiMessage change;
      change.status = 0xC0;
      change.data1 = 2;
      fx->receiveMidi(change);
    }
    if (c.cut == Cut::hostTempo) host.hostTime = EngineRecorder::timeAt(300.0, 1.0, true);

    run(1, 1);
    EXPECT_EQ(fx->loopSize, c.newLoopSize);
    for (int sample = 0; sample < 64000; ++sample) {
      if (sample > 0) run(1, 1);
      const uint32_t heads[] = {fx->loopCursor, fx->cursor, fx->preCursor};
      if (*std::max_element(std::begin(heads), std::end(heads)) >= fx->loopSize) {
        ADD_FAILURE() << "after sample " << sample << ": heads " << heads[0] << ", " << heads[1] << ", "
                      << heads[2] << " in a loop of " << fx->loopSize;
        break;
      }
    }
  }
}

}  // namespace
