// What the benches that drive a built plug-in share: the thread's processor time, the streaming
// kernels as cases, and cases timed in rounds (taking turns within a round, so that a busy moment
// of the machine does not fall on one of them only; the fastest round of each counts), printed
// against the kernels with the small blocks' share of fixed work.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

#include "bench/support/BlockCost.h"
#include "bench/support/StreamingKernel.h"

namespace bench {

// Seconds of processor time this thread has used, where the system counts it finely enough (on
// Linux, to the nanosecond). Windows counts processor time in scheduler ticks of about 16 ms, and
// wine counts none per thread, so there it is the time that passed: the fastest round is the one
// least disturbed.
inline double threadSeconds() {
#if defined(_WIN32)
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
#else
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

// Where a timed loop leaves a sample, so that its stores are seen.
inline volatile float keptSample = 0.0f;

// A kernel as a case: `blocks` blocks of 512 frames, timed. The kernel's block is a template
// argument, so that it is inlined here as it is in bench/audio_pass.
template <void (*streamOneBlock)(KernelMemory&, float* const[2], float* const[3], int32_t)>
class Kernel {
 public:
  double timeBlocks(int64_t blocks) {
    const double start = threadSeconds();
    for (int64_t b = 0; b < blocks; ++b) streamOneBlock(memory, signal.next(kKernelBlock), signal.outs, kKernelBlock);
    const double took = threadSeconds() - start;
    keptSample = signal.outs[0][0];
    return took;
  }

 private:
  KernelMemory memory;
  Signal signal;
};

struct Case {
  std::string name;
  int32_t frames;
  std::function<double(int64_t)> timeBlocks;  // returns the processor seconds `blocks` blocks took
  double best = std::numeric_limits<double>::infinity();  // ns per frame
};

// The scalar kernel first, then the SSE2 one where the target has it: the yardstick and the limit.
class KernelCases {
 public:
  std::vector<Case> cases() {
    std::vector<Case> made;
    made.push_back({"scalar kernel", kKernelBlock, [this](int64_t n) { return scalar.timeBlocks(n); }});
#if defined(__SSE2__)
    made.push_back({"sse2 kernel (limit)", kKernelBlock, [this](int64_t n) { return sse2.timeBlocks(n); }});
#endif
    return made;
  }

 private:
  Kernel<&streamBlock> scalar;
#if defined(__SSE2__)
  Kernel<&streamBlockSse2> sse2;
#endif
};

// The command line's PLUGIN [SECONDS_PER_ROUND] [ROUNDS]; false (the usage said) without a plug-in.
struct RoundsOptions {
  const char* plugin = nullptr;
  double secondsOfAudio = 30.0;
  int rounds = 7;

  bool read(int argc, char** argv, const char* usage) {
    if (argc < 2) {
      std::fprintf(stderr, "usage: %s\n", usage);
      return false;
    }
    plugin = argv[1];
    if (argc > 2) secondsOfAudio = std::atof(argv[2]);
    if (argc > 3) rounds = std::atoi(argv[3]);
    return true;
  }
};

inline void timeInRounds(std::vector<Case>& cases, double secondsOfAudio, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    for (Case& c : cases) {
      const auto blocks = static_cast<int64_t>(secondsOfAudio * 44100.0 / c.frames);
      const double ns = c.timeBlocks(blocks) * 1e9 / static_cast<double>(blocks * c.frames);
      c.best = std::min(c.best, ns);
    }
    std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
  }
}

// The table against the kernels (cases made by KernelCases come first), then overdub's small
// blocks against its 512 figure and its fixed work per block.
inline void printCases(const std::vector<Case>& cases, const char* what, double secondsOfAudio, int rounds) {
  const double kernel = cases[0].best;
  const double limit = cases.size() > 1 && cases[1].name.find("sse2") != std::string::npos ? cases[1].best : 0.0;
  std::printf("%s, %.0f s of audio per case and round, best of %d rounds\n", what, secondsOfAudio, rounds);
  std::printf("%-24s %12s %10s %12s\n", "case", "ns/frame", "x kernel", "x sse2 limit");
  for (const Case& c : cases) {
    std::printf("%-24s %12.2f %10.2f %12.2f\n", c.name.c_str(), c.best, c.best / kernel,
                limit > 0.0 ? c.best / limit : 0.0);
  }
  const auto bestOf = [&](const char* name) {
    for (const Case& c : cases)
      if (c.name == name) return c.best;
    return 0.0;
  };
  std::printf("blocks of 64 and 32: %.2f and %.2f x overdub at 512\n", bestOf("overdub/64") / bestOf("overdub/512"),
              bestOf("overdub/32") / bestOf("overdub/512"));
  const BlockCost cost = BlockCost::from(bestOf("overdub/32"), 32, bestOf("overdub/512"), 512);
  std::printf("overdub: fixed work %.1f ns a block, pass %.2f ns a frame; 1.20 x allows %.1f ns at 32, %.1f ns at 64\n",
              cost.fixedPerBlock, cost.passPerFrame, cost.fixedAllowed(32, 512, 1.2), cost.fixedAllowed(64, 512, 1.2));
}

}  // namespace bench
