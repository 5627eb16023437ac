// The metronome: a note-on at each beat, its note-off half a beat later, the beat sample, and the
// quiet while a tap tempo is being collected.
#include "tests/control/MidiList.h"
#include "tests/engine/EngineFixture.h"

namespace {

class Metronome : public EngineTest {
 protected:
  void SetUp() override { configure(120.0, 4); }

  std::vector<EngineRecorder::Midi> noteOns() const {
    std::vector<EngineRecorder::Midi> ons;
    for (const auto& m : host.midi)
      if (m.data2 > 0) ons.push_back(m);
    return ons;
  }
};

TEST_F(Metronome, ClicksOnEveryBeatAndReleasesHalfABeatLaterAtABlockStart) {
  run(100000);
  // Beats at TIME 1 (too close to the start of the clock), 22051, 44101, 66151 and 88201; each
  // note-off at the first block start more than 11025 samples after its note-on.
  struct Expected {
    uint8_t velocity;
    uint32_t block;
  };
  const Expected expected[] = {{83, 43}, {0, 65}, {83, 86}, {0, 108}, {83, 129}, {0, 151}, {83, 172}, {0, 194}};
  ASSERT_EQ(host.midi.size(), std::size(expected));
  for (size_t i = 0; i < host.midi.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(host.midi[i].status, 0x90);
    EXPECT_EQ(host.midi[i].data1, 84);
    EXPECT_EQ(host.midi[i].data2, expected[i].velocity);
    EXPECT_EQ(host.midi[i].data3, 0);
    EXPECT_EQ(host.midi[i].deltaFrames, 0);
    EXPECT_EQ(host.midi[i].atBlock, expected[i].block);
  }
}

TEST_F(Metronome, TheNoteOffGoesToTheKeyThatClicked) {
  run(22061);  // the click at TIME 22051 has sounded
  EXPECT_EQ(fx->metBlink, 1);
  set(kMetronomeNote, 1.0f);  // note 128, sent as 127
  set(kMidiChannel, 1.0f);    // channel 16
  run(30000);
  ASSERT_EQ(host.midi.size(), 3u);
  EXPECT_EQ(host.midi[1].status, 0x90);  // the release of the first click, where it sounded
  EXPECT_EQ(host.midi[1].data1, 84);
  EXPECT_EQ(host.midi[1].data2, 0);
  EXPECT_EQ(host.midi[2].status, 0x9F);
  EXPECT_EQ(host.midi[2].data1, 127);
  EXPECT_EQ(host.midi[2].data2, 83);
}

TEST_F(Metronome, EveryBeatClicksAtThreeHundredBpm) {
  configure(300.0, 4);
  run(6 * 8820);
  const auto ons = noteOns();
  ASSERT_EQ(ons.size(), 5u);
  // Note-ons and note-offs alternate: each click is released before the next one.
  for (size_t i = 0; i + 1 < host.midi.size(); ++i) EXPECT_NE(host.midi[i].data2 > 0, host.midi[i + 1].data2 > 0);
}

TEST_F(Metronome, QuietWhileTapsAreCollectedUntilTheyTimeOut) {
  run(88200);
  fx->tapCount = 1;  // one tap of the four the default program asks for
  fx->tapTimes[1] = fx->TIME;
  const size_t before = noteOns().size();
  run(220500 - 88200);  // the boundary at TIME 198451 ends the sequence, unclicked
  EXPECT_EQ(fx->tapCount, 0);
  EXPECT_EQ(noteOns().size(), before);
  run(1);  // the next beat clicks again
  EXPECT_EQ(noteOns().size(), before + 1);
}

TEST_F(Metronome, PausedThereAreNoClicksButTheNoteOffStillComes) {
  run(22100);
  ASSERT_EQ(host.midi.size(), 1u);
  set(kPause, 1.0f);
  run(88200);
  ASSERT_EQ(host.midi.size(), 2u);
  EXPECT_EQ(host.midi[1].data2, 0);
  EXPECT_EQ(fx->metBlink, 0);
}

TEST_F(Metronome, TheBeatSamplePlaysFromTheClickOnTheThirdOutputAndOptionallyTheMains) {
  fx->beatSample[0] = new float[4]{0.5f, 0.25f, -0.5f, 1.0f};
  fx->beatSample[1] = new float[4]{1.0f, 1.0f, 1.0f, 1.0f};
  fx->metsize = fx->metPos = 4;  // loaded, not playing
  run(22051);  // up to the sample on which the second beat clicks
  EXPECT_EQ(fx->metPos, 0u);
  run(8);
  const float gain = 0.65625f;  // "Metronome Volume"
  const float expected[8] = {0.5f * gain, 0.25f * gain, -0.5f * gain, gain, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(outMet[i], expected[i]) << i;
    EXPECT_EQ(outL[i], 0.0f) << i;
  }
  set(kMetronomeInMains, 1.0f);
  run(22050 - 8);  // up to the next click
  run(1);
  EXPECT_EQ(outL[0], 0.5f * gain);
  EXPECT_EQ(outR[0], gain);
  EXPECT_EQ(outMet[0], 0.5f * gain);
}

// A tap in the first sixth of a second makes no click (the clock has only just started), yet it
// starts the half beat after which a click is released: no key was struck, so none is released.
TEST_F(Metronome, ANoteOffGoesOnlyToAKeyThatWasStruck) {
  run(100);
  set(kTapCommand, 1.0f);
  run(200000);  // on past the end of the abandoned tap sequence, until the beats click again
  bool sounding[16][128] = {};
  ASSERT_FALSE(host.midi.empty());
  for (const EngineRecorder::Midi& m : host.midi) {
    ASSERT_EQ(m.status & 0xF0, 0x90);
    bool& key = sounding[m.status & 0x0F][m.data1];
    if (m.data2 > 0) {
      key = true;
      continue;
    }
    EXPECT_TRUE(key) << "a note-off for channel " << (m.status & 0x0F) + 1 << ", note "
                     << int{m.data1} << ", at block " << m.atBlock;
    key = false;
  }
}

// Each controller value of "Metronome Volume CC #" gives the click the velocity trunc(127·v) of the
// stored value v, taken exactly: CC 20 stores a value a little below 20/127, so its click has velocity 19.
TEST_F(Metronome, ClickVelocityFollowsEveryControllerValue) {
  configure(300.0, 4);
  const uint8_t controller = static_cast<uint8_t>(fx->midiNumber(kMetronomeVolumeCC));
  for (int cc = 1; cc <= 127; ++cc) {
    SCOPED_TRACE(cc);
    MidiMessage message;
    message.status = 0xB0;
    message.data1 = controller;
    message.data2 = static_cast<uint8_t>(cc);
    fx->receiveMidi(message);
    const float stored = fx->param(kMetronomeVolume);
    const auto expected = static_cast<int>(std::floor(127.0 * static_cast<double>(stored)));  // exact in double
    while (fx->metBlink) run(64, 64);
    host.midi.clear();
    while (!fx->metBlink) run(64, 64);
    ASSERT_FALSE(host.midi.empty());
    EXPECT_EQ(host.midi.back().data2, expected);
    if (cc == 20) {
      EXPECT_EQ(host.midi.back().data2, 19);
    }
  }
}

// A loaded loop sets the tempo on the state itself, with no parameter write: the beats (and so the
// clicks) follow it from the next block all the same.
TEST_F(Metronome, ATempoSetWithoutAParameterWriteMovesTheBeats) {
  run(1000, 32);
  fx->bpm = 300.0;  // beats of 8820 samples
  fx->recomputeLoopSize();
  host.midi.clear();
  host.blocks = 0;
  run(8820 * 5, 35);  // 35 divides 8820: each beat falls on the first frame of a block
  const auto ons = noteOns();
  ASSERT_EQ(ons.size(), 5u);
  for (size_t i = 1; i < ons.size(); ++i) EXPECT_EQ(ons[i].atBlock - ons[i - 1].atBlock, 8820u / 35u) << i;
}

}  // namespace
