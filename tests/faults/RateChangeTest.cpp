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
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "files/RateConversion.h"
#include "files/WavWriter.h"
#include "plugin/LooperEffect.h"
#include "processor/LoopHandOvers.h"
#include "support/Emulation.h"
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

// A host's rate change keeps the loop a musician hears, converted: the same tone at the new rate,
// the same beats and tempo, the heads at the same moment of the loop.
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

// A host that changes the rate in the middle of a performance: the looper goes on where it was.
// The take being recorded (the first one too), the overdub, a press waiting for its beat, the
// direction and the pause are all still there, the heads at the same moment, and a take that spans
// the change holds the whole of what was played, without a gap or a jump.
namespace {

// A 441 Hz tone that goes on in time across the change, fed in blocks of 512.
class TonePlayer {
 public:
  explicit TonePlayer(AEffect* plugin) : effect(plugin) {}
  void run(double seconds, double rate) {
    const auto blocks = static_cast<int>(std::ceil(seconds * rate / 512.0));
    std::vector<float> in(512), out[3] = {in, in, in};
    float* ins[2] = {in.data(), in.data()};
    float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
    for (int b = 0; b < blocks; ++b) {
      for (float& sample : in) {
        sample = 0.5f * float(std::sin(kTwoPi * 441.0 * time));
        time += 1.0 / rate;
      }
      effect->processReplacing(effect, ins, outs, 512);
    }
  }

 private:
  AEffect* effect;
  double time = 0.0;
};

// What a performance is doing, and where.
struct Moment {
  int32_t isRecording, loopRunning, firstPass, recordWaiting, useBuffer, usePreBuffer;
  int32_t bufferDirection, preBufferDirection;
  uint32_t beats, loopCursor, cursor, preCursor;
  double bpm;
  float pause;
};

Moment momentOf(const LooperEffect& fx) {
  const LooperEngine& e = fx.processor().engineState();
  return {e.isRecording, e.loopRunning, e.firstPass, e.recordWaiting, e.useBuffer, e.usePreBuffer,
          e.bufferDirection, e.preBufferDirection, e.beats, e.loopCursor, e.cursor, e.preCursor,
          e.bpm, e.param(kPause)};
}

// The loop's left channel, frames [from, to): the loudest and the quietest stretch of 441 samples
// (a cycle of the tone at 44.1 kHz), and the largest step from one frame to the next.
struct LoopShape {
  double loudest = 0.0, quietest = 1e9, largestStep = 0.0;
};

LoopShape shapeOf(const LooperEngine& e, uint32_t from, uint32_t to) {
  LoopShape shape;
  const float* loop = e.buffer[0];
  for (uint32_t start = from; start + 441 <= to; start += 441) {
    double energy = 0.0;
    for (uint32_t i = start; i < start + 441; ++i) energy += double(loop[i]) * loop[i];
    const double rms = std::sqrt(energy / 441.0);
    shape.loudest = std::max(shape.loudest, rms);
    shape.quietest = std::min(shape.quietest, rms);
  }
  for (uint32_t i = from + 1; i < to; ++i) shape.largestStep = std::max(shape.largestStep, double(std::abs(loop[i] - loop[i - 1])));
  return shape;
}

void changeRate(AEffect* effect, float rate) {
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rate);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
}

void setMode(LooperEffect& fx, int32_t mode) {
  fx.setParameter(kRecordMode, (static_cast<float>(mode) + 0.5f) / 4.0f);
}

struct Performance {
  const char* name;
  std::function<void(LooperEffect&, TonePlayer&)> playUntilTheChange;
  bool takeSpansTheChange;  // the first take is open: close it after the change and look at it
};

}  // namespace

TEST(RateChange, APerformanceGoesOnWhereItWasAtTheNewRate) {
  const auto press = [](LooperEffect& fx, int32_t index) { fx.setParameter(index, 1.0f); };
  const Performance performances[] = {
      {"an open first take (Tap Tempo)",
       [&](LooperEffect& fx, TonePlayer& tone) {
         tone.run(0.2, 44100.0);
         press(fx, kRecord);
         tone.run(1.0, 44100.0);
       },
       true},
      {"an open take (Endpoints)",
       [&](LooperEffect& fx, TonePlayer& tone) {
         setMode(fx, kModeEndpoints);
         tone.run(0.2, 44100.0);
         press(fx, kRecord);
         tone.run(1.0, 44100.0);
       },
       true},
      {"an overdub on a reversed loop",
       [&](LooperEffect& fx, TonePlayer& tone) {
         press(fx, kRecord);
         tone.run(1.5, 44100.0);
         press(fx, kRecord);  // closes the first take, recording on
         tone.run(1.0, 44100.0);
         fx.setParameter(kPlaybackDirection, 0.0f);
         tone.run(3.0, 44100.0);
       },
       false},
      {"a paused loop",
       [&](LooperEffect& fx, TonePlayer& tone) {
         press(fx, kRecord);
         tone.run(1.5, 44100.0);
         press(fx, kRecord);
         tone.run(1.0, 44100.0);
         press(fx, kRecord);  // stops the overdub
         tone.run(0.5, 44100.0);
         press(fx, kPause);
         tone.run(0.1, 44100.0);
       },
       false},
      {"a first take waiting for its beat",
       [&](LooperEffect& fx, TonePlayer& tone) {
         tone.run(0.4, 44100.0);  // past half the first beat (0.585 s at 102.5 bpm)
         press(fx, kRecord);
         tone.run(0.01, 44100.0);
       },
       false},
  };
  for (const Performance& performance : performances) {
    SCOPED_TRACE(performance.name);
    LooperEffect fx(hostCallback);
    ASSERT_TRUE(fx.isComplete());
    AEffect* effect = fx.getAeffect();
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    TonePlayer tone(effect);
    performance.playUntilTheChange(fx, tone);
    const Moment before = momentOf(fx);
    ASSERT_TRUE(before.isRecording || before.loopRunning || before.recordWaiting);

    changeRate(effect, 48000.0f);
    const LooperEngine& e = fx.processor().engineState();
    ASSERT_EQ(e.sampleRate, 48000.0);
    const Moment after = momentOf(fx);
    EXPECT_EQ(after.isRecording, before.isRecording);
    EXPECT_EQ(after.loopRunning, before.loopRunning);
    EXPECT_EQ(after.firstPass, before.firstPass);
    EXPECT_EQ(after.recordWaiting, before.recordWaiting);
    EXPECT_EQ(after.useBuffer, before.useBuffer);
    EXPECT_EQ(after.usePreBuffer, before.usePreBuffer);
    EXPECT_EQ(after.bufferDirection, before.bufferDirection);
    EXPECT_EQ(after.preBufferDirection, before.preBufferDirection);
    EXPECT_EQ(after.beats, before.beats);
    EXPECT_EQ(after.bpm, before.bpm);
    EXPECT_EQ(after.pause, before.pause);
    const auto moved = [&](uint32_t head) {
      return static_cast<uint32_t>(std::llround(head * 48000.0 / 44100.0)) % e.loopSize;
    };
    EXPECT_EQ(after.loopCursor, moved(before.loopCursor));
    EXPECT_EQ(after.cursor, moved(before.cursor));
    EXPECT_EQ(after.preCursor, moved(before.preCursor));
    if (!performance.takeSpansTheChange) continue;

    // Half a second more, then play: the take closes and plays, with no overdub on it. Once it
    // has gone round, the loop holds the tone throughout.
    tone.run(0.5, 48000.0);
    press(fx, kPlay);
    tone.run(2.5, 48000.0);
    ASSERT_TRUE(e.loopRunning);
    ASSERT_FALSE(e.firstPass);
    EXPECT_GT(e.loopSize, 60000u);  // 1.5 s played, at whole beats where the mode says so
    const uint32_t fade = e.fadeLength + 512;  // the take's fade-in, and a block's margin
    const LoopShape shape = shapeOf(e, fade, std::min(e.loopSize, 70000u) - fade);
    EXPECT_GT(shape.quietest, 0.3);  // the tone's rms is 0.354: nothing lost
    EXPECT_LT(shape.loudest, 0.4);   // nothing doubled
    // A step of the tone itself is at most 0.029 at 48 kHz; where the take met silence at the
    // change, the converter rang there with steps of 0.05.
    EXPECT_LT(shape.largestStep, 0.035);
  }
}

// A loop of any length survives a rate change at exactly its length at the new rate: lengths of
// every residue of the 160-frame pattern from 48 to 44.1 kHz, a one-bar loop at 128 BPM (90,000
// frames at 48 kHz, 82,687.5 at 44.1 kHz), and a loop taken twice round seven rates, which comes
// back to exactly the length it had.
namespace {

std::string loopFileOf(uint32_t frames, double rate) {
  std::vector<float> tone(frames);
  for (uint32_t i = 0; i < frames; ++i) tone[i] = 0.5f * float(std::sin(kTwoPi * 441.0 * i / rate));
  const std::string path = testing::TempDir() + "rate-change-loop.wav";
  EXPECT_TRUE(writeWav16(path.c_str(), tone.data(), tone.data(), frames, rate));
  return path;
}

// Loads while the host has the looper suspended (no audio block would take the loop up).
bool loadSuspended(LooperEffect& fx, const std::string& path) {
  AEffect* effect = fx.getAeffect();
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  return fx.loadWav(path.c_str());
}

}  // namespace

TEST(RateChange, ALoopOfAnyLengthIsKeptAtItsLengthAtTheNewRate) {
  LooperEffect fx(hostCallback);
  ASSERT_TRUE(fx.isComplete());
  AEffect* effect = fx.getAeffect();
  const LooperEngine& e = fx.processor().engineState();
  std::vector<uint32_t> lengths = {90000};
  for (uint32_t frames = 48000; frames < 48160; frames += residueStep()) lengths.push_back(frames);
  for (uint32_t frames : lengths) {
    SCOPED_TRACE(testing::Message() << frames << " frames");
    changeRate(effect, 48000.0f);
    ASSERT_TRUE(loadSuspended(fx, loopFileOf(frames, 48000.0)));
    ASSERT_EQ(e.loopSize, frames);
    changeRate(effect, 44100.0f);
    ASSERT_EQ(e.sampleRate, 44100.0);
    ASSERT_TRUE(e.loopRunning);
    EXPECT_EQ(e.loopSize, convertedLength(frames, 48000.0, 44100.0));
  }

  changeRate(effect, 48000.0f);
  ASSERT_TRUE(loadSuspended(fx, loopFileOf(90000, 48000.0)));
  for (int round = 0; round < 2; ++round) {
    for (float rate : {44100.0f, 88200.0f, 96000.0f, 22050.0f, 192000.0f, 32000.0f, 48000.0f}) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", " << rate << " Hz");
      changeRate(effect, rate);
      ASSERT_EQ(e.sampleRate, rate);
      ASSERT_TRUE(e.loopRunning);
      EXPECT_EQ(e.loopSize, convertedLength(90000, 48000.0, rate));
    }
  }
  EXPECT_EQ(e.loopSize, 90000u);
}

// Rates that are not whole numbers: there and back, the loop has the length it had, and every
// frame, the seam's too, is the loop it was (the filter saw across the seam, not silence).
TEST(RateChange, RatesThatAreNotWholeNumbersGoThereAndBackUnchanged) {
  LooperEffect fx(hostCallback);
  ASSERT_TRUE(fx.isComplete());
  AEffect* effect = fx.getAeffect();
  const LooperEngine& e = fx.processor().engineState();
  changeRate(effect, 44100.5f);
  ASSERT_TRUE(loadSuspended(fx, loopFileOf(88200, 44100.0)));
  const std::vector<float> before(e.buffer[0], e.buffer[0] + e.loopSize);
  changeRate(effect, 44099.5f);
  ASSERT_EQ(e.loopSize, convertedLength(before.size(), 44100.5, 44099.5));
  changeRate(effect, 44100.5f);
  ASSERT_EQ(e.loopSize, before.size());
  double worst = 0.0;
  for (size_t i = 0; i < before.size(); ++i) worst = std::max(worst, double(std::abs(e.buffer[0][i] - before[i])));
  EXPECT_LT(worst, 2e-3);
}

// A loop read for buffers of one rate that meets buffers of another (the host changed the rate
// between the reading and the install) is refused, and says so: where its loader no longer waits,
// the install tells the refusal itself. Read again, it goes in at the new rate.
TEST(RateChange, ALoadThatMeetsARateChangeSaysSoOrGoesIn) {
  LooperEffect fx(hostCallback);
  ASSERT_TRUE(fx.isComplete());
  AEffect* effect = fx.getAeffect();
  LooperProcessor& processor = fx.processor();
  const std::vector<float> loop(44100, 0.25f);
  LoopInstall install(processor.bufferLength(), loop, loop, false);
  ASSERT_TRUE(install.ok());
  auto late = std::make_shared<LoopInstall::LateOutcome>();
  std::atomic<const char*> refusal{nullptr};
  std::atomic<uint32_t> outcomes{0};
  late->refusal = &refusal;
  late->count = &outcomes;
  late->parties.fetch_add(1);  // the loader has stopped waiting
  install.tellLateOutcomeTo(late);
  changeRate(effect, 48000.0f);
  {
    EngineHold hold = processor.holdEngine();
    ASSERT_TRUE(hold.owns());
    install.carryOut(processor.engineState(), processor.fileTransfers);
  }
  EXPECT_EQ(install.current(), HandOver::refused);
  EXPECT_TRUE(install.refusedForItsRate());
  EXPECT_STREQ(refusal.load(), "the sample rate changed during the load");
  EXPECT_EQ(outcomes.load(), 1u);

  ASSERT_TRUE(loadSuspended(fx, loopFileOf(44100, 44100.0)));
  EXPECT_EQ(processor.engineState().loopSize, 48000u);
  EXPECT_EQ(processor.lastFileRefusal(), nullptr);
}
