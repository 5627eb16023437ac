// A periodic tick on a thread of its own, for the editor's moving displays. The same code serves
// Linux and Windows; stop() returns only when no tick runs and none will.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class RefreshTimer {
 public:
  RefreshTimer() = default;
  RefreshTimer(const RefreshTimer&) = delete;
  RefreshTimer& operator=(const RefreshTimer&) = delete;
  ~RefreshTimer() { stop(); }

  // [UI thread] Calls `tick` every `period` until stop(); a running timer is stopped first.
  void start(std::chrono::microseconds period, std::function<void()> tick);
  // [UI thread] Wakes the timer thread and waits for it to end.
  void stop();
  bool isRunning() const { return thread.joinable(); }

 private:
  void run(std::chrono::microseconds period);

  std::function<void()> onTick;
  std::thread thread;
  std::mutex lock;
  std::condition_variable wake;
  bool stopping = false;
};
