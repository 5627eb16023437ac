// The loop copy for saving, taken slice by slice by the audio thread while the heads go on
// rewriting the loop: it must hold the loop as it was when the copy began.
#include <gtest/gtest.h>

#include <vector>

#include "engine/LoopState.h"
#include "processor/LoopHandOvers.h"

namespace {

struct SmallEngine {
  static constexpr uint32_t kLength = 300000;
  LoopState state;
  std::vector<float> storage[4];

  SmallEngine() {
    for (auto& s : storage) s.resize(kLength);
    for (uint32_t i = 0; i < kLength; ++i) {
      storage[0][i] = static_cast<float>(i);
      storage[1][i] = -static_cast<float>(i);
      storage[2][i] = 0.5f * static_cast<float>(i);
      storage[3][i] = 0.25f * static_cast<float>(i);
    }
    state.buffer[0] = storage[0].data();
    state.buffer[1] = storage[1].data();
    state.prebuffer[0] = storage[2].data();
    state.prebuffer[1] = storage[3].data();
    state.bufferLength = kLength;
    state.loopSize = kLength;
    state.loopRunning = 1;  // a loop that plays: the first take is closed
    state.firstPass = 0;
  }

  // One block of the audio pass as far as the buffers go: each head rewrites the sample under
  // it, then moves on its way round the loop.
  void playBlock(uint32_t frames) {
    for (uint32_t n = 0; n < frames; ++n) {
      for (int c = 0; c < 2; ++c) {
        state.buffer[c][state.cursor] = 1e9f;
        state.prebuffer[c][state.preCursor] = 1e9f;
      }
      state.cursor = step(state.cursor, state.bufferDirection);
      state.preCursor = step(state.preCursor, state.preBufferDirection);
    }
  }
  uint32_t step(uint32_t at, int32_t direction) const {
    if (direction > 0) return at + 1 >= state.loopSize ? 0 : at + 1;
    return at == 0 ? state.loopSize - 1 : at - 1;
  }
};

}  // namespace

TEST(LoopSnapshot, HoldsTheLoopOfOneMomentWhileTheHeadsRewriteIt) {
  struct Case {
    const char* name;
    uint32_t cursor, preCursor;
    int32_t bufferDirection, preBufferDirection;
    uint32_t blockFrames;
  } const cases[] = {
      {"forward, near the end", 280000, 280000, 1, 1, 512},
      {"reverse loop head, forward record head", 1000, 150000, -1, 1, 512},
      {"both reversed, large blocks", 5, 299990, -1, -1, 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallEngine engine;
    LoopState& s = engine.state;
    s.cursor = c.cursor;
    s.preCursor = c.preCursor;
    s.bufferDirection = c.bufferDirection;
    s.preBufferDirection = c.preBufferDirection;
    FileTransfers transfers;
    LoopSnapshot copy(SmallEngine::kLength);
    ASSERT_TRUE(copy.ok());
    copy.apply(s, transfers);
    int blocks = 0;
    while (!copy.finished()) {
      transfers.continueSnapshot(s, static_cast<int32_t>(c.blockFrames));  // block start
      engine.playBlock(c.blockFrames);
      ASSERT_LT(++blocks, 1000);
    }
    ASSERT_EQ(copy.current(), HandOver::done);
    EXPECT_EQ(transfers.copying, nullptr);
    for (uint32_t i = 0; i < SmallEngine::kLength; ++i) {
      ASSERT_EQ(copy.room.loop[0][i], static_cast<float>(i)) << i;
      ASSERT_EQ(copy.room.loop[1][i], -static_cast<float>(i)) << i;
      ASSERT_EQ(copy.room.take[0][i], 0.5f * static_cast<float>(i)) << i;
      ASSERT_EQ(copy.room.take[1][i], 0.25f * static_cast<float>(i)) << i;
    }
  }
}

TEST(LoopSnapshot, RefusesWhenTheLoopOutgrewItsRoomOrAnotherCopyRuns) {
  SmallEngine engine;
  FileTransfers transfers;
  LoopSnapshot small(1000);
  small.apply(engine.state, transfers);
  EXPECT_EQ(small.current(), HandOver::refused);
  EXPECT_EQ(small.neededFrames, SmallEngine::kLength);

  LoopSnapshot first(SmallEngine::kLength), second(SmallEngine::kLength);
  first.apply(engine.state, transfers);
  second.apply(engine.state, transfers);
  EXPECT_EQ(second.current(), HandOver::refused);
  EXPECT_TRUE(second.refusedAsBusy);
  transfers.finishSnapshot(engine.state);
  EXPECT_EQ(first.current(), HandOver::done);
}
