// Changes act in the order they are made, whoever makes them. A write from another thread while
// audio runs is handed over and carried out at the next block; it must leave the looper exactly as
// the same writes carried out one by one, at once, would: the same stored values, the same engine
// state, the same sound afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "processor/LooperProcessor.h"
#include "support/QuietProcessorHost.h"

namespace {

using QuietHost = QuietProcessorHost<500>;

struct Write {
  int32_t index;
  float value;
};

// A step of a performance: writes made together (between two blocks), then blocks of a tone.
struct Step {
  std::vector<Write> writes;
  int blocks;
};

enum class WritesFrom { aSuspendedLooper, anotherThreadWhileAudioRuns };

// What the looper holds after a step.
struct Moment {
  std::vector<float> stored;  // every parameter as getParameter reads it
  uint32_t beats, loopSize;
  double bpm;
  bool operator==(const Moment&) const = default;
};

struct Outcome {
  std::vector<float> sound;
  std::vector<Moment> moments;  // one per step
  const Moment& last() const { return moments.back(); }
};

Moment momentOf(LooperProcessor& looper) {
  Moment m;
  for (int32_t index = 0; index < kNumParameters; ++index) m.stored.push_back(looper.getParameter(index));
  m.beats = looper.status.beats.load();
  m.loopSize = looper.status.loopSize.load();
  m.bpm = looper.status.bpm.load();
  return m;
}

Outcome perform(const std::vector<Step>& steps, WritesFrom from) {
  QuietHost host;
  LooperProcessor looper(host);
  EXPECT_TRUE(looper.isComplete());
  Outcome outcome;
  std::vector<float> in(QuietHost::kBlock), out[3];
  for (auto& o : out) o.resize(QuietHost::kBlock);
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
  int64_t frame = 0;
  looper.resume();
  for (const Step& step : steps) {
    if (from == WritesFrom::aSuspendedLooper) {
      looper.suspend();  // no audio runs: each write is carried out at once, in turn
      for (const Write& w : step.writes) looper.setParameter(w.index, w.value);
      looper.resume();
    } else {
      std::thread([&] {
        for (const Write& w : step.writes) looper.setParameter(w.index, w.value);
      }).join();
    }
    for (int block = 0; block < step.blocks; ++block) {
      for (float& sample : in) sample = 0.5f * static_cast<float>(std::sin(0.01 * double(frame++)));
      looper.processReplacing(ins, outs, QuietHost::kBlock);
      outcome.sound.insert(outcome.sound.end(), out[0].begin(), out[0].end());
    }
    outcome.moments.push_back(momentOf(looper));
  }
  looper.suspend();
  return outcome;
}

constexpr float kThreeBars = 2.5f / 127.0f;
constexpr float kEndpoints = 0.25f;

struct Performance {
  const char* name;
  std::vector<Step> steps;
};

// Writes made together before a block, each depending on the ones before: "Bars" must be taken in
// the new "Record Mode", and the reset that the mode change makes must not undo a later "Pause".
// A tempo set just before a mode change must survive it.
const std::vector<Performance>& performances() {
  static const std::vector<Performance> all = {
      {"bars, mode, pause, then a take",
       {{{{kBars, kThreeBars}, {kRecordMode, kEndpoints}, {kPause, 1.0f}}, 4},
        {{{kPause, 0.0f}}, 10},
        {{{kRecord, 1.0f}}, 100},
        {{{kRecord, 1.0f}}, 40}}},
      {"tempo, then a mode change",
       {{{{kLengthOfBeat, 0.25f}, {kRecordMode, 0.25f}}, 10}, {{{kRecordMode, 0.0f}}, 20}}},
  };
  return all;
}

TEST(WriteOrder, WritesHandedOverActAsIfCarriedOutOneByOne) {
  for (const Performance& p : performances()) {
    SCOPED_TRACE(p.name);
    const Outcome once = perform(p.steps, WritesFrom::aSuspendedLooper);
    const Outcome handed = perform(p.steps, WritesFrom::anotherThreadWhileAudioRuns);
    for (size_t step = 0; step < p.steps.size(); ++step) {
      EXPECT_TRUE(handed.moments[step] == once.moments[step]) << "after step " << step;
    }
    EXPECT_TRUE(handed.sound == once.sound) << "the sound differs";
  }
}

TEST(WriteOrder, TheOutcomesAMusicianExpects) {
  const Outcome paused = perform({{{{kBars, kThreeBars}, {kRecordMode, kEndpoints}, {kPause, 1.0f}}, 4}},
                                 WritesFrom::anotherThreadWhileAudioRuns);
  EXPECT_EQ(paused.last().stored[kPause], 1.0f);
  EXPECT_EQ(paused.last().stored[kBars], kThreeBars);
  const Outcome take = perform(performances()[0].steps, WritesFrom::anotherThreadWhileAudioRuns);
  EXPECT_EQ(take.last().beats, 3u);
  const Outcome tempo = perform(performances()[1].steps, WritesFrom::anotherThreadWhileAudioRuns);
  EXPECT_EQ(tempo.last().stored[kLengthOfBeat], 0.25f);
  EXPECT_DOUBLE_EQ(tempo.last().bpm, 112.5);
}

}  // namespace
