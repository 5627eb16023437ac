// A refresh timer on its own thread sets values and texts and paints (under the frame's paint
// lock) while the GUI thread handles clicks, drags, keys and idle. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "GuiTestSupport.h"

namespace {

TEST(Stress, TimerThreadPaintsWhileTheGuiThreadHandlesInputAndIdle) {
  Gallery g;
  CFrame& frame = *g.frame;
  frame.draw();
  std::atomic<bool> stop{false};
  std::thread timer([&] {
    for (int i = 0; !stop.load(); ++i) {
      g.position->setValue(float(i % 100) / 100.0f);
      g.lamp->setValue(float(i % 2));
      g.textEdit->setText(i % 2 ? "3" : "4");
      std::lock_guard<std::recursive_mutex> guard(frame.paintLock());
      g.position->redraw();
      g.lamp->redraw();
    }
  });
  for (int k = 0; k < 200; ++k) {
    g.peak->setValue(float(k % 10) / 10.0f);
    click(frame, 60, 20);
    drag(frame, CPoint(129, 50), CPoint(129, 50 + k % 40));
    click(frame, 20, 160);
    CKeyCode digit{'1', 0, 0}, enter{0, kKeyReturn, 0};
    frame.keyDown(digit);
    frame.keyDown(enter);
    frame.idle();
  }
  stop.store(true);
  timer.join();

  // Settled: what idle left on screen is what a full repaint paints.
  g.peak->setValue(0.0f);
  for (int i = 0; i < 20; ++i) frame.idle();
  PixelBuffer settled = frame.getPixels();
  frame.draw();
  EXPECT_EQ(settled.pixels, frame.getPixels().pixels);
  EXPECT_GE(g.listener.changes.size(), 600u);  // 2 per click, at least 1 per edit and per drag
}

}  // namespace
