// Keys in the editor play the transport: each listed key makes one write through the effect's own
// setParameter (the host hears nothing of it); any other key is left to the host.
#include "EditorFixture.h"
#include "editor/KeyboardCommands.h"

namespace {

class Keys : public EditorTest {
 protected:
  void SetUp() override { open(); }
  bool press(int32_t character, unsigned char virt = 0, unsigned char modifier = 0) {
    CKeyCode key{character, virt, modifier};
    return editor.onKeyDown(key);
  }
};

TEST_F(Keys, EachListedKeyWritesItsCommandOnceAndTheHostIsNotTold) {
  struct Case {
    int32_t character;
    int32_t index;
    float value;
  };
  const Case cases[] = {{'T', kTapCommand, 1.0f}, {'t', kTapCommand, 1.0f}, {' ', kTapCommand, 1.0f},
                        {'E', kReset, 1.0f},      {'e', kReset, 1.0f},      {'P', kPlay, 1.0f},
                        {'p', kPlay, 1.0f},       {'Q', kPlay, 1.0f},       {'q', kPlay, 1.0f},
                        {'R', kRecord, 1.0f},     {'r', kRecord, 1.0f}};
  for (const Case& k : cases) {
    fx.writes.clear();
    size_t automation = host.automation.size();
    EXPECT_TRUE(press(k.character, 0, kModifierShift)) << char(k.character);
    ASSERT_EQ(fx.writes.size(), 1u) << char(k.character);
    EXPECT_EQ(fx.writes[0].index, k.index) << char(k.character);
    EXPECT_EQ(fx.writes[0].value, k.value) << char(k.character);
    EXPECT_EQ(host.automation.size(), automation) << char(k.character);
  }
}

TEST_F(Keys, WTogglesPauseAndTwiceGivesTheFirstValueBack) {
  const float first = fx.getParameter(kPause);
  EXPECT_TRUE(press('W'));
  EXPECT_EQ(fx.getParameter(kPause), 1.0f - first);
  editor.idle();
  EXPECT_EQ(c().pauseButton->getValue(), 1.0f - first);
  EXPECT_TRUE(press('w'));
  EXPECT_EQ(fx.getParameter(kPause), first);
}

TEST_F(Keys, TapsSetTheTempoAndTheFieldShowsIt) {
  // Four taps half a second apart while the audio runs: 120 beats per minute.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(press(i % 2 ? 't' : ' '));
    process(22050, 0.0f);
  }
  editor.idle();
  EXPECT_EQ(c().tempoEdit->getText(), "120");
}

TEST_F(Keys, OtherKeysAreLeftToTheHostAndChangeNothing) {
  float before[kNumParameters];
  for (int32_t i = 0; i < kNumParameters; ++i) before[i] = fx.getParameter(i);
  fx.writes.clear();
  EXPECT_FALSE(press('x'));
  EXPECT_FALSE(press('5'));
  EXPECT_FALSE(press(0, kKeyHome));
  EXPECT_FALSE(press(0, kKeyUp));
  EXPECT_TRUE(fx.writes.empty());
  for (int32_t i = 0; i < kNumParameters; ++i) EXPECT_EQ(fx.getParameter(i), before[i]) << i;
  EXPECT_EQ(keyCommandFor('x').index, -1);
}

TEST_F(Keys, ANumberBeingTypedTakesTheKeysFirst) {
  click(c().barsEdit);
  fx.writes.clear();
  EXPECT_TRUE(press('r'));
  EXPECT_TRUE(fx.writes.empty());  // typed into the field, not a record press
  CKeyCode escape{0, kKeyEscape, 0};
  EXPECT_TRUE(editor.onKeyDown(escape));
  EXPECT_TRUE(press('r'));
  ASSERT_EQ(fx.writes.size(), 1u);
  EXPECT_EQ(fx.writes[0].index, kRecord);
}

}  // namespace
