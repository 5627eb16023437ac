// The two audio entries: the accumulating one adds exactly what the replacing one writes, and
// neither allocates. Plus the pure pieces the pass is built from.
#include <bit>
#include <string>

#include "engine/NoiseTables.h"
#include "engine/RampGain.h"
#include "tests/engine/EngineFixture.h"

namespace {

TEST(AllocationCounter, SeesAnAllocationOnThisThread) {
  static int* volatile kept = nullptr;
  EXPECT_EQ(AllocationCounter::countDuring([] { kept = new int(1); }), 1);
  delete kept;
  EXPECT_EQ(AllocationCounter::countDuring([] {}), 0);
}

TEST(RampGain, MovesInAStraightLineFromBToAAsTheCountdownRunsOut) {
  struct Case {
    float a, b, length, remaining, expected;
  };
  const Case cases[] = {
      {1, 0, 276, 276, 0},  {1, 0, 276, 300, 0},          {1, 0, 276, 0, 1},
      {1, 0, 0, 10, 1},     {0, 1, 4, 1, 0.25f},          {1, 0, 4, 1, 0.75f},
      {0, 1, 276, 3, 3.0f / 276.0f},                      {0.5f, 1, 2, 1, 0.75f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rampGain(c.a, c.b, c.length, c.remaining), c.expected)
        << c.a << " " << c.b << " " << c.length << " " << c.remaining;
  }
}

TEST(NoiseTables, AreTheSameSequenceEverywhere) {
  const NoiseTables& tables = sharedNoiseTables();
  EXPECT_EQ(std::bit_cast<uint32_t>(tables.denormal[0]), 0x1E200000u);
  EXPECT_EQ(std::bit_cast<uint32_t>(tables.noise[0]), 0xBED65B09u);
  EXPECT_EQ(std::bit_cast<uint32_t>(tables.denormal[1]), 0x1E530000u);
  EXPECT_EQ(std::bit_cast<uint32_t>(tables.noise[1]), 0xBEA69F91u);
  EXPECT_EQ(&sharedNoiseTables(), &tables);  // one copy per process
  uint32_t seed = 1;  // every entry, against the generator stepped one step at a time
  for (uint32_t i = 0; i < NoiseTables::kSize; ++i) {
    ASSERT_EQ(std::bit_cast<uint32_t>(tables.denormal[i]), std::bit_cast<uint32_t>(tableRandom(seed, 0))) << i;
    ASSERT_EQ(std::bit_cast<uint32_t>(tables.noise[i]), std::bit_cast<uint32_t>(tableRandom(seed, 1))) << i;
    const float d = std::fabs(tables.denormal[i]), n = std::fabs(tables.noise[i]);
    ASSERT_TRUE(d >= 0x1p-67f && d < 0x1p-66f) << i;
    ASSERT_TRUE(n >= 0.25f && n < 0.5f) << i;
  }
}

class AudioEntries : public EngineTest {
 protected:
  // A second looper beside fx, with a host of its own whose records have room enough that its
  // blocks allocate nothing; both at 120 bpm and with `value` written to `index`.
  std::unique_ptr<LooperEngine> besideFx(int32_t index, float value) {
    otherHost.publishedTimes.reserve(8192);
    otherHost.midi.reserve(8192);
    otherHost.automation.reserve(8192);
    auto other = std::make_unique<LooperEngine>(otherHost, 44100.0);
    for (LooperEngine* e : {fx.get(), other.get()}) {
      e->setParameter(kLengthOfBeat, 120.0f);
      e->setParameter(index, value);
    }
    return other;
  }
  EngineRecorder otherHost;
};

// A host that leaves out buffers: a missing input is silence, every output that exists is written
// (replaced or added to) exactly as with whole buffers, and the loop runs on. Each case runs beside
// an effect that gets whole buffers, silent where the other's input is missing.
TEST_F(AudioEntries, MissingBuffersAreSilenceInAndScratchOutAndTheLoopRunsOn) {
  struct Case {
    const char* name;
    bool inputArray, inputLeft, inputRight, outputArray, outputs[3];
    bool accumulate;  // process instead of processReplacing
  };
  const Case cases[] = {
      {"no input array", false, true, true, true, {true, true, true}, false},
      {"no left input", true, false, true, true, {true, true, true}, false},
      {"no right input", true, true, false, true, {true, true, true}, false},
      {"no output array", true, true, true, false, {true, true, true}, false},
      {"no metronome output", true, true, true, true, {true, true, false}, false},
      {"no left output and no right input", true, true, false, true, {false, true, true}, false},
      {"no input array, adding", false, true, true, true, {true, true, true}, true},
      {"no metronome output nor left input, adding", true, false, true, true, {true, true, false}, true},
      {"no output array, adding", true, true, true, false, {true, true, true}, true},
  };
  const int32_t block = 700;  // longer than the pieces a block with missing buffers goes in
  const float stale = 7.0f;
  // The two effects hear the same signal in every case, so they stay alike from case to case.
  EngineRecorder wholeHost, missingHost;
  LooperEngine whole(wholeHost, 44100.0), missing(missingHost, 44100.0);
  for (LooperEngine* e : {&whole, &missing}) {
    e->setParameter(kLengthOfBeat, 120.0f);
    e->setParameter(kBars, 1.5f / 127.0f);  // 2 beats, 44100 samples
    e->setParameter(kFirstLoopSetsBeats, 0.0f);
    e->setParameter(kMetronomeInMains, 1.0f);
    e->beatSample[0] = new float[3]{0.5f, 0.25f, -0.5f};
    e->beatSample[1] = new float[3]{1.0f, 1.0f, 1.0f};
    e->metsize = e->metPos = 3;
  }
  std::vector<float> in[2], silence(block, 0.0f), expected[3], got[3];
  for (auto& v : in) v.resize(block);
  for (auto& v : expected) v.resize(block);
  for (auto& v : got) v.resize(block);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t timeBefore = whole.TIME;
    for (int32_t b = 0; b < 140; ++b) {
      for (int32_t i = 0; i < block; ++i) {
        in[0][i] = codedSample(static_cast<uint64_t>(b * block + i));
        in[1][i] = -in[0][i];
      }
      if (b == 10 || b == 80) {  // a take, heard from the pass after it on
        whole.setParameter(kRecord, 1.0f);
        missing.setParameter(kRecord, 1.0f);
      }
      const bool left = c.inputArray && c.inputLeft, right = c.inputArray && c.inputRight;
      float* wholeIn[2] = {left ? in[0].data() : silence.data(), right ? in[1].data() : silence.data()};
      float* missingIn[2] = {c.inputLeft ? in[0].data() : nullptr, c.inputRight ? in[1].data() : nullptr};
      float* wholeOut[3], *missingOut[3];
      for (int ch = 0; ch < 3; ++ch) {
        std::fill(expected[ch].begin(), expected[ch].end(), stale);
        std::fill(got[ch].begin(), got[ch].end(), stale);
        wholeOut[ch] = expected[ch].data();
        missingOut[ch] = c.outputs[ch] ? got[ch].data() : nullptr;
      }
      float** inArg = c.inputArray ? missingIn : nullptr;
      float** outArg = c.outputArray ? missingOut : nullptr;
      if (c.accumulate) whole.process(wholeIn, wholeOut, block);
      else whole.processReplacing(wholeIn, wholeOut, block);
      const long allocations = AllocationCounter::countDuring([&] {
        if (c.accumulate) missing.process(inArg, outArg, block);
        else missing.processReplacing(inArg, outArg, block);
      });
      ASSERT_EQ(allocations, 0);
      for (int ch = 0; ch < 3; ++ch) {
        const bool written = c.outputArray && c.outputs[ch];
        for (int32_t i = 0; i < block; ++i)
          ASSERT_EQ(got[ch][i], written ? expected[ch][i] : stale) << b << " " << ch << " " << i;
      }
    }
    EXPECT_EQ(whole.TIME, timeBefore + 140 * block);
    EXPECT_EQ(missing.TIME, whole.TIME);
    EXPECT_EQ(missing.loopCursor, whole.loopCursor);
    EXPECT_EQ(missing.loopRunning, 1);
    EXPECT_EQ(whole.loopRunning, 1);
  }
}

TEST_F(AudioEntries, ProcessAddsWhatProcessReplacingWrites) {
  const std::unique_ptr<LooperEngine> other = besideFx(kMetronomeInMains, 1.0f);
  LooperEngine& accumulating = *other;
  const int32_t block = 256;
  std::vector<float> in(block), replaced[3], added[3];
  for (auto& v : replaced) v.assign(block, 0.0f);
  for (auto& v : added) v.assign(block, 0.0f);
  float* inputs[2] = {in.data(), in.data()};
  for (int32_t b = 0; b < 2000; ++b) {
    for (int32_t i = 0; i < block; ++i) in[i] = codedSample(static_cast<uint64_t>(b * block + i));
    if (b == 100 || b == 900) {
      fx->setParameter(kRecord, 1.0f);
      accumulating.setParameter(kRecord, 1.0f);
    }
    float* r[3] = {replaced[0].data(), replaced[1].data(), replaced[2].data()};
    float* a[3] = {added[0].data(), added[1].data(), added[2].data()};
    for (auto& v : added) std::fill(v.begin(), v.end(), 0.25f);
    fx->processReplacing(inputs, r, block);
    const long allocations = AllocationCounter::countDuring([&] { accumulating.process(inputs, a, block); });
    ASSERT_EQ(allocations, 0);
    for (int c = 0; c < 3; ++c)
      for (int32_t i = 0; i < block; ++i) ASSERT_EQ(added[c][i], 0.25f + replaced[c][i]) << b << " " << c << " " << i;
  }
  EXPECT_EQ(accumulating.loopRunning, 1);
}

// A host may hand the same memory in and out (processing in place), in either pairing: every
// input sample is read before an output is written over it, so the looper hears what it would
// from separate buffers.
TEST_F(AudioEntries, BuffersSharedBetweenInputsAndOutputsSoundAsSeparateOnes) {
  const std::unique_ptr<LooperEngine> other = besideFx(kFeedBack, 0.9f);
  LooperEngine& inPlace = *other;
  const int32_t block = 256;
  std::vector<float> separateIn[2], separateOut[3], shared[2], sharedClick(block);
  for (auto& v : separateIn) v.assign(block, 0.0f);
  for (auto& v : separateOut) v.assign(block, 0.0f);
  for (auto& v : shared) v.assign(block, 0.0f);
  for (int32_t b = 0; b < 2000; ++b) {
    for (int32_t i = 0; i < block; ++i) {
      separateIn[0][i] = shared[0][i] = codedSample(static_cast<uint64_t>(b * block + i));
      separateIn[1][i] = shared[1][i] = -0.5f * separateIn[0][i];
    }
    if (b == 100 || b == 900) {
      fx->setParameter(kRecord, 1.0f);
      inPlace.setParameter(kRecord, 1.0f);
    }
    float* in[2] = {separateIn[0].data(), separateIn[1].data()};
    float* out[3] = {separateOut[0].data(), separateOut[1].data(), separateOut[2].data()};
    fx->processReplacing(in, out, block);
    // Crosswise: the left output goes where the right input was, and the other way round.
    float* sharedIn[2] = {shared[0].data(), shared[1].data()};
    float* sharedOut[3] = {shared[1].data(), shared[0].data(), sharedClick.data()};
    inPlace.processReplacing(sharedIn, sharedOut, block);
    for (int32_t i = 0; i < block; ++i) {
      ASSERT_EQ(shared[1][i], separateOut[0][i]) << b << " " << i;
      ASSERT_EQ(shared[0][i], separateOut[1][i]) << b << " " << i;
      ASSERT_EQ(sharedClick[i], separateOut[2][i]) << b << " " << i;
    }
  }
  EXPECT_EQ(inPlace.loopRunning, 1);
}

}  // namespace
