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

#include "bench/support/TimedCases.h"
#include "engine/ParameterIds.h"
#include "host/PluginLibrary.h"
#include "vst/VstAbi.h"


namespace {

using bench::kKernelBlock;
using bench::Signal;

using bench::Case;
using bench::threadSeconds;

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

}  // namespace

int main(int argc, char** argv) {
  bench::RoundsOptions options;
  if (!options.read(argc, argv, "library_pass PLUGIN [SECONDS_PER_ROUND] [ROUNDS]")) return 2;
  host::PluginLibrary library;
  std::string error;
  if (!library.load(options.plugin, error)) {
    std::fprintf(stderr, "library_pass: %s\n", error.c_str());
    return 1;
  }

  bench::KernelCases kernels;
  std::vector<std::unique_ptr<LooperInSituation>> loopers;
  std::vector<Case> cases = kernels.cases();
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

  bench::timeInRounds(cases, options.secondsOfAudio, options.rounds);
  bench::printCases(cases, options.plugin, options.secondsOfAudio, options.rounds);
  return 0;
}
