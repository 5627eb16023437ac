#include "editor/RefreshTimer.h"

void RefreshTimer::start(std::chrono::microseconds period, std::function<void()> tick) {
  stop();
  onTick = std::move(tick);
  stopping = false;
  thread = std::thread([this, period] { run(period); });
}

void RefreshTimer::stop() {
  if (!thread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(lock);
    stopping = true;
  }
  wake.notify_all();
  thread.join();
}

// [not audio]: the timer's own thread.
void RefreshTimer::run(std::chrono::microseconds period) {
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now() + period;
  std::unique_lock<std::mutex> guard(lock);
  while (!stopping) {
    if (wake.wait_until(guard, next, [this] { return stopping; })) break;
    guard.unlock();
    onTick();
    guard.lock();
    // A late tick is not made up for: the displays only need the latest state.
    auto now = Clock::now();
    next += period;
    if (next < now) next = now + period;
  }
}
