// A host that changes the sample rate and resumes (with or without suspending) while its audio
// thread is still inside a block: the block must finish on the buffers it started with. The change
// waits for the block, or, when the block cannot end before it returns (here the audio thread waits
// for the call itself), gives up and keeps the old rate until the next resume.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <functional>
#include <thread>
#include <vector>

#include "files/RateConversion.h"
#include "files/WavWriter.h"
#include "plugin/LooperEffect.h"
#include "vst/VstAbi.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Runs `duringBlock` once, from inside the next block (when the looper publishes its time line).
std::function<void()> duringBlock;

intptr_t VSTCALLBACK hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterSetTime && duringBlock) std::exchange(duringBlock, nullptr)();
  return 0;
}

void runBlock(AEffect* effect) {
  std::vector<float> in(512, 0.25f), out[3] = {in, in, in};
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
  effect->processReplacing(effect, ins, outs, 512);
}

TEST(RateChange, ARateChangeMadeWhileABlockRunsNeverFreesItsBuffers) {
  for (bool suspendFirst : {false, true}) {
    SCOPED_TRACE(suspendFirst ? "suspend, rate, resume" : "rate, resume");
    LooperEffect fx(hostCallback);
    ASSERT_TRUE(fx.isComplete());
    AEffect* effect = fx.getAeffect();
    fx.processor().setPatience(std::chrono::milliseconds(100));
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    fx.setParameter(kRecord, 1.0f);  // a take in the buffers
    for (int block = 0; block < 40; ++block) runBlock(effect);

    duringBlock = [&] {  // the host's other thread, while this block has not ended
      std::thread([&] {
        if (suspendFirst) effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 96000.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
      }).join();
    };
    runBlock(effect);  // the rest of the block runs on the buffers it began with
    EXPECT_EQ(fx.processor().sampleRate(), 44100.0);  // given up: the block was in flight

    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);  // no block in flight now
    EXPECT_EQ(fx.processor().sampleRate(), 96000.0);
    EXPECT_EQ(fx.processor().bufferLength(), 96000u * 60u);
    runBlock(effect);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  }
}

// A host that suspends, changes the rate and resumes from inside the block, on its audio thread
// (from a callback the looper makes during the block): the audio thread may not wait, least of all
// for its own block to end. The calls take nothing and return at once (with the patience set to an
// hour, a wait would stall the test); the block ends on its own buffers, and the next resume made
// outside a block applies the new rate.
TEST(RateChange, CallsFromInsideTheBlockOnTheAudioThreadNeverWaitForIt) {
  LooperEffect fx(hostCallback);
  ASSERT_TRUE(fx.isComplete());
  AEffect* effect = fx.getAeffect();
  fx.processor().setPatience(std::chrono::hours(1));
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  fx.setParameter(kRecord, 1.0f);
  for (int block = 0; block < 40; ++block) runBlock(effect);

  duringBlock = [&] {
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  };
  runBlock(effect);
  EXPECT_FALSE(duringBlock);  // the calls were made
  EXPECT_EQ(fx.processor().sampleRate(), 44100.0);
  runBlock(effect);  // audio goes on at the old rate

  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  EXPECT_EQ(fx.processor().sampleRate(), 96000.0);
  runBlock(effect);
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
}

// A host's rate change keeps the loop a musician hears, converted (a build without a converter
// starts empty): the same tone at the new rate, the same beats and tempo, the heads at the same
// moment of the loop.
TEST(RateChange, TheLoopIsKeptAtTheNewRateWithItsBeatsAndPlace) {
  constexpr uint32_t kFrames = 88200;  // two seconds of 441 Hz at 44.1 kHz
  std::vector<float> tone(kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) tone[i] = 0.5f * float(std::sin(kTwoPi * 441.0 * i / 44100.0));
  const std::string path = testing::TempDir() + "rate-change-tone.wav";
  ASSERT_TRUE(writeWav16(path.c_str(), tone.data(), tone.data(), kFrames, 44100.0));

  LooperEffect fx(hostCallback);
  ASSERT_TRUE(fx.isComplete());
  AEffect* effect = fx.getAeffect();
  ASSERT_TRUE(fx.loadWav(path.c_str()));
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  for (int block = 0; block < 20; ++block) runBlock(effect);
  const LooperEngine& engine = fx.processor().engineState();
  const uint32_t beats = engine.beats, place = engine.loopCursor;
  const double bpm = engine.bpm;
  ASSERT_EQ(place, 20u * 512u);

  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  ASSERT_EQ(engine.sampleRate, 48000.0);
  if (!rateConversionAvailable()) {
    EXPECT_EQ(engine.loopRunning, 0);
    return;
  }
  EXPECT_EQ(engine.loopRunning, 1);
  EXPECT_EQ(engine.loopSize, 96000u);
  EXPECT_EQ(engine.beats, beats);
  EXPECT_NEAR(engine.bpm, bpm, 1e-9 * bpm);
  EXPECT_EQ(engine.loopCursor, 11146u);  // 10240 frames at 44.1 kHz, at 48 kHz
  double worst = 0.0;
  for (uint32_t i = 0; i < 96000; i += 7) {
    const double expected = 0.5 * std::sin(kTwoPi * 441.0 * i / 48000.0);
    worst = std::max(worst, std::abs(engine.buffer[0][i] - expected));
  }
  EXPECT_LT(worst, 2e-3);  // the 16-bit file's own rounding and the converter's
  std::remove(path.c_str());
}

}  // namespace
