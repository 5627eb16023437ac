// The audio pass runs steady stretches four frames at a time and everything else frame by frame;
// blocks of three frames are always run frame by frame. Two engines that hear the same input and
// the same parameter changes, one in blocks of three and one in long blocks of odd length, must
// give the same bits on every output and end in the same state, through every situation the
// four-at-a-time path covers or must leave alone.
#include "tests/engine/EngineFixture.h"

#include <cstring>
#include <limits>

namespace {

class SteadyPass : public EngineTest {
 protected:
  static constexpr int32_t kFrameByFrame = 3, kLongBlock = 509;
  static constexpr uint32_t kClickFrames = 300;  // ends inside a long block

  EngineRecorder otherHost;
  std::unique_ptr<LooperEngine> stretched = std::make_unique<LooperEngine>(otherHost, 44100.0);

  void SetUp() override {
    otherHost.publishedTimes.reserve(1 << 16);
    otherHost.midi.reserve(1 << 16);
    otherHost.automation.reserve(1 << 16);
    for (LooperEngine* e : {fx.get(), stretched.get()}) {
      e->beatSample[0] = new float[kClickFrames];
      e->beatSample[1] = new float[kClickFrames];
      for (uint32_t i = 0; i < kClickFrames; ++i) {
        e->beatSample[0][i] = codedSample(i * 7u) - 0.5f;
        e->beatSample[1][i] = 0.25f - codedSample(i * 3u);
      }
      e->metsize = e->metPos = kClickFrames;
    }
    both(kLengthOfBeat, 125.0f);
    both(kBars, 3.5f / 127.0f);
    both(kFirstLoopSetsBeats, 0.0f);
    both(kMetronomeVolume, 0.7f);
    both(kMetronomeInMains, 1.0f);
    both(kLowPassFreq, 0.6f);
    both(kLowPassSlope, 0.3f);
    both(kFeedBack, 0.85f);
    both(kFadeTime, 0.02f);
  }

  void both(int32_t index, float value) {
    fx->setParameter(index, value);
    stretched->setParameter(index, value);
  }

  // A changing input with a sample now and then that is not a number or infinite.
  static float input(uint64_t n, int channel) {
    if (n % 997 == 5) return std::numeric_limits<float>::quiet_NaN();
    if (n % 1499 == 7) return channel == 0 ? std::numeric_limits<float>::infinity() : -1e30f;
    return channel == 0 ? codedSample(n) - 0.5f : 0.5f - codedSample(n * 5u);
  }

  // `frames` more frames through both engines, compared sample for sample; `adding` uses the
  // accumulating entry on outputs that already hold something.
  void runBoth(uint32_t frames, bool adding = false) {
    std::vector<float> in[2], outputs[2][3];
    for (int c = 0; c < 2; ++c) {
      in[c].resize(frames);
      for (uint32_t i = 0; i < frames; ++i) in[c][i] = input(sent + i, c);
    }
    for (auto& engineOutputs : outputs)
      for (auto& out : engineOutputs) out.assign(frames, adding ? 0.125f : 0.0f);
    LooperEngine* engines[2] = {fx.get(), stretched.get()};
    const int32_t blocks[2] = {kFrameByFrame, kLongBlock};
    for (int e = 0; e < 2; ++e) {
      for (uint32_t done = 0; done < frames;) {
        const auto n = static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(blocks[e]), frames - done));
        std::vector<float> blockIn[2] = {{in[0].begin() + done, in[0].begin() + done + n},
                                          {in[1].begin() + done, in[1].begin() + done + n}};
        float* inputs[2] = {blockIn[0].data(), blockIn[1].data()};
        float* outs[3] = {outputs[e][0].data() + done, outputs[e][1].data() + done, outputs[e][2].data() + done};
        if (adding) engines[e]->process(inputs, outs, n);
        else engines[e]->processReplacing(inputs, outs, n);
        done += static_cast<uint32_t>(n);
      }
    }
    sent += frames;
    for (int c = 0; c < 3; ++c)
      for (uint32_t i = 0; i < frames; ++i)
        ASSERT_EQ(std::memcmp(&outputs[0][c][i], &outputs[1][c][i], sizeof(float)), 0)
            << "output " << c << ", frame " << i << ": " << outputs[0][c][i] << " frame by frame, "
            << outputs[1][c][i] << " in stretches";
    const LooperEngine &a = *fx, &b = *stretched;
    EXPECT_EQ(a.TIME, b.TIME);
    EXPECT_EQ(a.cursor, b.cursor);
    EXPECT_EQ(a.preCursor, b.preCursor);
    EXPECT_EQ(a.loopCursor, b.loopCursor);
    EXPECT_EQ(a.noisePos, b.noisePos);
    EXPECT_EQ(a.captureIndex, b.captureIndex);
    EXPECT_EQ(a.metPos, b.metPos);
    EXPECT_EQ(a.fadeLoop, b.fadeLoop);
    EXPECT_EQ(std::memcmp(&a.peakLevel, &b.peakLevel, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&a.lowPassLeft.state, &b.lowPassLeft.state, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&a.lowPassRight.state, &b.lowPassRight.state, sizeof(float)), 0);
  }
};

TEST_F(SteadyPass, GivesTheFrameByFrameBitsInEverySituation) {
  runBoth(30000);  // idle, the click on every beat
  both(kRecord, 1.0f);
  runBoth(200000);  // the first take, closed at the wrap, then an overdub
  both(kRecord, 1.0f);
  runBoth(50000);  // the loop alone, fed back through the filter
  both(kPlaybackDirection, 0.0f);
  both(kReverseMode, 0.0f);  // "Immediate": the take reversed too, the seam faded
  both(kRecord, 1.0f);
  runBoth(150000);
  both(kReverseMode, 1.0f);  // "Relative"
  runBoth(100000, true);
  both(kPlaybackDirection, 1.0f);
  both(kMetronomeInMains, 0.0f);
  runBoth(60000, true);
  EXPECT_EQ(fx->loopRunning, 1);
}

}  // namespace
