// The two audio entries: the accumulating one adds exactly what the replacing one writes, and
// neither allocates. Plus the pure pieces the pass is built from.
#include <bit>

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
  for (uint32_t i = 0; i < NoiseTables::kSize; i += 9973) {
    const float d = std::fabs(tables.denormal[i]), n = std::fabs(tables.noise[i]);
    ASSERT_TRUE(d >= 0x1p-67f && d < 0x1p-66f) << i;
    ASSERT_TRUE(n >= 0.25f && n < 0.5f) << i;
  }
}

class AudioEntries : public EngineTest {};

TEST_F(AudioEntries, ABlockWithoutBuffersRunsOnlyThePrologue) {
  float* none[3] = {nullptr, nullptr, nullptr};
  fx->processReplacing(nullptr, nullptr, 512);
  fx->processReplacing(none, none, 512);
  fx->process(none, none, 512);
  EXPECT_EQ(fx->TIME, 0u);
  EXPECT_EQ(host.publishedTimes.size(), 3u);
}

TEST_F(AudioEntries, ProcessAddsWhatProcessReplacingWrites) {
  EngineRecorder otherHost;
  otherHost.publishedTimes.reserve(8192);
  otherHost.midi.reserve(8192);
  otherHost.automation.reserve(8192);
  LooperEngine accumulating(otherHost, 44100.0);
  for (LooperEngine* e : {fx.get(), &accumulating}) {
    e->setParameter(kLengthOfBeat, 120.0f);
    e->setParameter(kMetronomeInMains, 1.0f);
  }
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

}  // namespace
