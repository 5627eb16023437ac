// The editor under the threads a host really has: audio runs without pause, automation writes
// parameters from another thread, and the GUI thread opens the window, idles, clicks, types and
// presses keys, and closes it again, over and over, with the refresh timer running. Under
// ThreadSanitizer this must stay silent; everywhere, views show the effect once things calm down.
#include <atomic>
#include <random>
#include <thread>

#include "EditorFixture.h"

namespace {

intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

void runAudio(LooperEffect& fx, const std::atomic<bool>& stop) {
  std::vector<float> in(256), outL(256), outR(256), outMet(256);
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {outL.data(), outR.data(), outMet.data()};
  for (uint32_t n = 0; !stop.load(); ++n) {
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.3f * float((n + i) % 64) / 64.0f;
    fx.processReplacing(ins, outs, 256);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

void runAutomation(LooperEffect& fx, const std::atomic<bool>& stop) {
  std::mt19937 rng(7);
  while (!stop.load()) {
    int32_t index = int32_t(rng() % 45);  // every parameter, the read-outs and the tap command
    if (index == kRecordMode && rng() % 4) continue;  // now and then: it resets the loop
    fx.setParameter(index, float(rng() % 1001) / 1000.0f);
    if (rng() % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

TEST(EditorThreads, OpenIdleClickTypeAndCloseWhileAudioAndAutomationRun) {
  if (underEmulatedWine()) return;  // said on stderr (GTEST_SKIP itself crashes there)
  LooperEffect fx(quietHost);
  auto& editor = editorOf(fx);
  fx.dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
  std::atomic<bool> stop{false};
  std::thread audio(runAudio, std::ref(fx), std::cref(stop));
  std::thread automation(runAutomation, std::ref(fx), std::cref(stop));

  std::mt19937 rng(11);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int opens = 0;
  // At least a few whole open/close rounds, however slow a sanitizer makes them.
  while (std::chrono::steady_clock::now() < end || opens < 4) {
    ASSERT_TRUE(editor.open(nullptr));
    ++opens;
    CFrame& frame = *editor.getFrame();
    for (int i = 0; i < 40; ++i) {
      editor.idle();
      CPoint p(int32_t(rng() % 400), int32_t(rng() % 249));
      if (p.v < 30 && p.h > 340) continue;  // not the load and save buttons (a file dialog)
      frame.mouseDown(p, kLButton);
      frame.mouseMoved(CPoint(p.h, p.v - 10), kLButton);
      frame.mouseUp(CPoint(p.h, p.v - 10), 0);
      CKeyCode key{"tr5 ewqp\r"[rng() % 9], 0, 0};
      if (key.character == '\r') key = CKeyCode{0, kKeyReturn, 0};
      editor.onKeyDown(key);
      if (i % 8 == 0) editor.timerTick();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    editor.close();
    EXPECT_FALSE(editor.isTimerRunning());
  }
  stop = true;
  audio.join();
  automation.join();

  // Calm again: one more open shows what the effect holds.
  ASSERT_TRUE(editor.open(nullptr));
  editor.idle();
  EXPECT_EQ(editor.getControls().loopVolumeSlider->getValue(), std::clamp(fx.getParameter(kLoopVolume), 0.0f, 1.0f));
  editor.close();
  fx.dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
}

}  // namespace
