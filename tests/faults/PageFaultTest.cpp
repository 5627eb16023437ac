// The audio thread never stops in the kernel for a page of the looper's buffers: every page is
// present once the engine is built or has changed its rate. A minute-long loop is recorded and
// overdubbed, so that the pass reads and writes every page of the loop, the take and the capture,
// while the thread's own count of page faults is watched.
#if defined(__linux__)
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <vector>

#include "engine/LooperEngine.h"

namespace {

class QuietHost : public EngineHost {
 public:
  const TimeLine* hostTimeLine() override { return nullptr; }
  void publishTimeLine(const TimeLine&) override {}
  void sendMidi(const MidiMessage&) override {}
  void parameterStored(int32_t, float) override {}
  void parameterWritten(int32_t, float) override {}
  void automate(int32_t, float) override {}
};

long pageFaultsOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

struct Blocks {
  static constexpr int32_t kFrames = 512;
  std::vector<float> in = std::vector<float>(kFrames, 0.25f);
  std::vector<float> out[3] = {in, in, in};
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};

  // A first take as long as the buffers allow, closed by its wrap, then an overdub pass over it.
  void recordAndOverdubTheLongestLoop(LooperEngine& engine) {
    engine.setParameter(kLengthOfBeat, 50.0f);
    engine.setParameter(kBars, 1.0f);  // 128 beats at 50 bpm: longer than the buffers
    engine.setParameter(kFirstLoopSetsBeats, 0.0f);
    engine.setParameter(kRecord, 1.0f);
    const uint64_t frames = 2 * uint64_t{engine.bufferLength} + 4 * kFrames;
    for (uint64_t done = 0; done < frames; done += kFrames) engine.processReplacing(ins, outs, kFrames);
  }
};

TEST(PageFaults, TheAudioPassTouchesOnlyPagesThatArePresent) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow of the buffers is faulted in as the pass first reaches it";
#endif
  QuietHost host;
  Blocks blocks;
  {
    // Every path of the pass once, so that its code is mapped before anything is counted.
    LooperEngine warmUp(host, 8000.0);
    blocks.recordAndOverdubTheLongestLoop(warmUp);
  }
  for (const double rateChange : {0.0, 48000.0}) {
    LooperEngine engine(host, 44100.0);
    if (rateChange > 0.0) {
      ASSERT_TRUE(engine.setSampleRate(rateChange));
    }
    ASSERT_TRUE(engine.isComplete());
    const long before = pageFaultsOfThisThread();
    blocks.recordAndOverdubTheLongestLoop(engine);
    EXPECT_EQ(pageFaultsOfThisThread() - before, 0) << "rate change to " << rateChange;
    EXPECT_EQ(engine.loopSize, engine.bufferLength) << "the loop spans the whole buffers";
  }
}

}  // namespace
#endif
