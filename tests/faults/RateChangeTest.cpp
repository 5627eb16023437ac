// A host that changes the sample rate and resumes (with or without suspending) while its audio
// thread is still inside a block: the block must finish on the buffers it started with. The change
// waits for the block, or, when the block cannot end before it returns (here the audio thread waits
// for the call itself), gives up and keeps the old rate until the next resume.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "plugin/LooperEffect.h"
#include "vst/VstAbi.h"

namespace {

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

}  // namespace
