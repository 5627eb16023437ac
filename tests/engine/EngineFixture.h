// A looper driven block by block with a signal that is a function of the absolute sample number,
// so that every output sample can be traced back to the input sample it came from.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/LooperEngine.h"
#include "tests/engine/AllocationCounter.h"
#include "tests/engine/EngineRecorder.h"

class EngineTest : public ::testing::Test {
 protected:
  static constexpr int32_t kBlock = 512;

  EngineRecorder host;
  std::unique_ptr<LooperEngine> fx = freshEngine();

  // A new engine at 44100 Hz that reports to `host`.
  std::unique_ptr<LooperEngine> freshEngine() { return std::make_unique<LooperEngine>(host, 44100.0); }

  // Input by absolute sample number n (0 = the first sample ever processed).
  std::function<float(uint64_t)> signal = [](uint64_t) { return 0.0f; };
  uint64_t sent = 0;  // samples processed so far

  // What the last run() produced, sample by sample.
  std::vector<float> outL, outR, outMet;

  EngineTest() {
    // The fake host records into vectors: room is made beforehand, so that the audio pass's own
    // allocations are the only ones counted.
    host.automation.reserve(1 << 16);
    host.midi.reserve(1 << 16);
    host.publishedTimes.reserve(1 << 16);
  }

  // A value that the input signal makes distinct and exact at every sample: k/1024 for k in 1..1023.
  static float codedSample(uint64_t n) { return static_cast<float>(n % 1023 + 1) / 1024.0f; }

  void set(int32_t index, float value) { fx->setParameter(index, value); }

  // Tap Tempo at `bpm` with `beats` beats, no fades worth speaking of, the loop alone in the output.
  void configure(double tempo, uint32_t loopBeats) {
    set(kLengthOfBeat, static_cast<float>(tempo));
    set(kBars, (static_cast<float>(loopBeats) - 0.5f) / 127.0f);
    set(kFirstLoopSetsBeats, 0.0f);
    set(kDryVolume, 0.0f);
    set(kFadeTime, 0.0f);  // fadeLength 1
  }

  // Processes `frames` samples in blocks of at most kBlock; the outputs land in outL/outR/outMet.
  // Fails the test if the audio pass allocates.
  void run(uint64_t frames, int32_t block = kBlock) {
    outL.assign(frames, 0.0f);
    outR.assign(frames, 0.0f);
    outMet.assign(frames, 0.0f);
    std::vector<float> inL(static_cast<size_t>(block)), inR(static_cast<size_t>(block));
    for (uint64_t done = 0; done < frames;) {
      const auto n = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(block), frames - done));
      for (int32_t i = 0; i < n; ++i) inL[i] = inR[i] = signal(sent + static_cast<uint64_t>(i));
      float* in[2] = {inL.data(), inR.data()};
      float* out[3] = {outL.data() + done, outR.data() + done, outMet.data() + done};
      if (host.publishedTimes.size() > (1 << 15)) host.publishedTimes.clear();
      const long allocations = AllocationCounter::countDuring([&] { fx->processReplacing(in, out, n); });
      EXPECT_EQ(allocations, 0) << "the audio pass allocated, at sample " << sent;
      ++host.blocks;
      sent += static_cast<uint64_t>(n);
      done += static_cast<uint64_t>(n);
    }
  }

  // Runs until the loop's time line stands at `position` (it must be ahead in this pass or the next).
  void runToPosition(uint32_t position) {
    const uint32_t now = fx->loopCursor;
    run(position >= now ? position - now : fx->loopSize - now + position);
  }

  // A press of a button (record by default); the caller keeps presses an eighth of a second apart.
  void press(int32_t index = kRecord) { set(index, 1.0f); }

  // From a fresh effect: one idle loop (so that the first press passes the debounce), a first take
  // of one whole pass from position 0, and a press that stops it at the wrap. Leaves the loop
  // playing at position 0 of its second pass, with the take about to be heard.
  void recordFirstLoop() {
    run(fx->loopSize - fx->loopCursor);
    press();
    run(fx->loopSize);
    press();
  }
};
