// The audio pass of a built plug-in library (the Linux .so, or the Windows DLL under wine), driven
// through its VST 2 entry point and function pointers as a host drives it, against the streaming
// kernels compiled into this program for the same target. It needs no benchmark library, so that
// it builds wherever the plug-in does; it prints ns per frame and the ratios, all from one run.
//
// Time is the processor time of the thread where the system counts it finely, so that another
// program taking the processor for a while does not count. Each case is timed in rounds, the cases taking turns within a round so that a busy moment of the
// machine does not fall on one of them only; the fastest round of each case counts.
//
// Usage: library_pass PLUGIN [SECONDS_PER_ROUND] [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BlockCost.h"
#include "bench/support/StreamingKernel.h"
#include "engine/ParameterIds.h"
#include "host/PluginLibrary.h"
#include "vst/VstAbi.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

using bench::kKernelBlock;
using bench::Signal;

volatile float kept = 0.0f;

// Seconds of processor time this thread has used, where the system counts it finely enough (on
// Linux, to the nanosecond). Windows counts processor time in scheduler ticks of about 16 ms, and
// wine counts none per thread, so there it is the time that passed: the fastest round is the one
// least disturbed.
double threadSeconds() {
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

intptr_t VSTCALLBACK hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

enum class Situation { idle, firstTake, overdub, reverseImmediate };

// One effect of the library, held in one situation: resumed at 44.1 kHz with the click loaded
// beside the library and sounding, a loop of 8 beats at 120 bpm, on the changing input.
class LooperInSituation {
 public:
  LooperInSituation(host::PluginLibrary& library, Situation which, int32_t blockFrames)
      : situation(which), frames(blockFrames) {
    std::string error;
    const double start = threadSeconds();
    fx = library.createEffect(&hostCallback, error);
    if (!fx) {
      std::fprintf(stderr, "library_pass: %s\n", error.c_str());
      std::exit(1);
    }
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, nullptr, 44100.0f);
    constructionSeconds = threadSeconds() - start;
    dispatch(effSetBlockSize, std::max(frames, kKernelBlock));
    set(kMetronomeVolume, 0.8f);
    set(kLengthOfBeat, 120.0f);
    set(kBars, 7.5f / 127.0f);  // 8 beats
    set(kFirstLoopSetsBeats, 0.0f);
    set(kLowPassFreq, 0.7f);
    set(kLowPassSlope, 0.25f);
    set(kFeedBack, 0.9f);
    dispatch(effMainsChanged, 1);  // resume: the click is loaded here
    dispatch(effStartProcess);
    runFor(bench::kLoopSize);
    if (situation == Situation::idle) return;
    startFirstTake();
    if (situation == Situation::firstTake) return;
    runFor(bench::kLoopSize + kKernelBlock);  // the first take is closed by the wrap; overdubbing on
    if (situation == Situation::reverseImmediate) {
      set(kFadeTime, 0.05f);
      set(kPlaybackDirection, 0.0f);
      set(kReverseMode, 0.0f);
      runFor(bench::kLoopSize);
    }
  }
  ~LooperInSituation() {
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0);
    dispatch(effClose);  // the plug-in deletes itself
  }
  LooperInSituation(const LooperInSituation&) = delete;
  LooperInSituation& operator=(const LooperInSituation&) = delete;

  double constructionSeconds = 0.0;  // the entry point's new effect, opened and at 44.1 kHz

  // `blocks` blocks, timed; returns the processor seconds they took.
  double timeBlocks(int64_t blocks) {
    // A first take is kept one by starting it again, untimed, well before the loop's 4 s close it.
    if (situation == Situation::firstTake && framesIntoTake + blocks * frames > 2 * 44100) startFirstTake();
    const double start = threadSeconds();
    for (int64_t b = 0; b < blocks; ++b) fx->processReplacing(fx, signal.next(frames), signal.outs, frames);
    const double took = threadSeconds() - start;
    framesIntoTake += blocks * frames;
    return took;
  }

 private:
  AEffect* fx = nullptr;
  Situation situation;
  int32_t frames;
  Signal signal;
  int64_t framesIntoTake = 0;

  void dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    fx->dispatcher(fx, opcode, 0, value, ptr, opt);
  }
  void set(int32_t index, float value) { fx->setParameter(fx, index, value); }
  void runFor(uint32_t total) {
    for (uint32_t done = 0; done < total; done += kKernelBlock)
      fx->processReplacing(fx, signal.next(kKernelBlock), signal.outs, kKernelBlock);
  }
  // A fresh first take. The reset button would only drop the pass being overdubbed once a loop
  // runs; a switch to "Endpoints" resets the loop whole, and switching back leaves it empty.
  void startFirstTake() {
    const float mode = fx->getParameter(fx, kRecordMode);
    set(kRecordMode, (static_cast<float>(kModeEndpoints) + 0.5f) / 4.0f);
    set(kRecordMode, mode);
    set(kRecord, 1.0f);
    framesIntoTake = 0;
  }
};

// A kernel in the same frame: `blocks` blocks of 512 frames, timed. The kernel's block is a
// template argument, so that it is inlined here as it is in bench/audio_pass.
template <void (*streamOneBlock)(bench::KernelMemory&, float* const[2], float* const[3], int32_t)>
class Kernel {
 public:
  double timeBlocks(int64_t blocks) {
    const double start = threadSeconds();
    for (int64_t b = 0; b < blocks; ++b) streamOneBlock(memory, signal.next(kKernelBlock), signal.outs, kKernelBlock);
    const double took = threadSeconds() - start;
    kept = signal.outs[0][0];  // the stores are seen
    return took;
  }

 private:
  bench::KernelMemory memory;
  Signal signal;
};

struct Case {
  std::string name;
  int32_t frames;
  std::function<double(int64_t)> timeBlocks;
  double best = std::numeric_limits<double>::infinity();  // ns per frame
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: library_pass PLUGIN [SECONDS_PER_ROUND] [ROUNDS]\n");
    return 2;
  }
  const double secondsOfAudio = argc > 2 ? std::atof(argv[2]) : 30.0;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
  host::PluginLibrary library;
  std::string error;
  if (!library.load(argv[1], error)) {
    std::fprintf(stderr, "library_pass: %s\n", error.c_str());
    return 1;
  }

  Kernel<&bench::streamBlock> scalar;
#if defined(__SSE2__)
  Kernel<&bench::streamBlockSse2> sse2;
#endif
  std::vector<std::unique_ptr<LooperInSituation>> loopers;
  std::vector<Case> cases;
  cases.push_back({"scalar kernel", kKernelBlock, [&](int64_t n) { return scalar.timeBlocks(n); }});
#if defined(__SSE2__)
  cases.push_back({"sse2 kernel (limit)", kKernelBlock, [&](int64_t n) { return sse2.timeBlocks(n); }});
#endif
  const struct {
    const char* name;
    Situation situation;
    int32_t frames;
  } situations[] = {
      {"idle/512", Situation::idle, 512},          {"first take/512", Situation::firstTake, 512},
      {"overdub/512", Situation::overdub, 512},    {"reverse immediate/512", Situation::reverseImmediate, 512},
      {"overdub/64", Situation::overdub, 64},      {"overdub/32", Situation::overdub, 32},
  };
  for (const auto& s : situations) {
    loopers.push_back(std::make_unique<LooperInSituation>(library, s.situation, s.frames));
    LooperInSituation* looper = loopers.back().get();
    cases.push_back({s.name, s.frames, [looper](int64_t n) { return looper->timeBlocks(n); }});
  }

  // The first instance also makes what every instance of the process shares.
  std::printf("a new instance, opened at 44.1 kHz: first %.1f ms", loopers[0]->constructionSeconds * 1e3);
  for (size_t i = 1; i < loopers.size(); ++i) std::printf(", %.1f", loopers[i]->constructionSeconds * 1e3);
  std::printf(" ms\n");

  for (int round = 0; round < rounds; ++round) {
    for (Case& c : cases) {
      const auto blocks = static_cast<int64_t>(secondsOfAudio * 44100.0 / c.frames);
      const double ns = c.timeBlocks(blocks) * 1e9 / static_cast<double>(blocks * c.frames);
      c.best = std::min(c.best, ns);
    }
    std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
  }

  const double kernel = cases[0].best;
  const double limit = cases.size() > 1 && cases[1].name.find("sse2") != std::string::npos ? cases[1].best : 0.0;
  std::printf("%s, %.0f s of audio per case and round, best of %d rounds\n", argv[1], secondsOfAudio, rounds);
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
  const bench::BlockCost cost = bench::BlockCost::from(bestOf("overdub/32"), 32, bestOf("overdub/512"), 512);
  std::printf("overdub: fixed work %.1f ns a block, pass %.2f ns a frame; 1.20 x allows %.1f ns at 32, %.1f ns at 64\n",
              cost.fixedPerBlock, cost.passPerFrame, cost.fixedAllowed(32, 512, 1.2), cost.fixedAllowed(64, 512, 1.2));
  return 0;
}
