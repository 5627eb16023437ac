// The audio pass in its main situations, against two kernels that only stream the bytes the pass
// touches per frame (loop and take buffers read and written, capture written, the noise tables
// read, input read, three outputs written): the plain scalar loop, and the same bytes moved four
// frames at a time with SSE2, which is as fast as memory lets any pass be. Prints ns per frame and
// each situation's ratio to both kernels, measured in the same run.
//
// The looper runs as a host runs it: resumed (the metronome's click loaded and clicking on every
// beat), on an input that changes from block to block, in blocks of 32, 64, 512 and 4096 frames.
// One more case times only blocks that hold a beat boundary.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BlockCost.h"
#include "bench/support/StreamingKernel.h"
#include "plugin/LooperEffect.h"

namespace {

using bench::kKernelBlock;
using bench::Signal;

intptr_t VSTCALLBACK host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

enum class Situation { idle, firstTake, overdub, reverseImmediate };

std::unique_ptr<LooperEffect> looperIn(Situation situation, Signal& signal, float tempo = 120.0f) {
  auto fx = std::make_unique<LooperEffect>(host);
  fx->setSampleRate(44100.0f);
  fx->processor().loadBeatSample(TAPIR_BEAT_SAMPLE);
  fx->setParameter(kMetronomeVolume, 0.8f);
  fx->setParameter(kLengthOfBeat, tempo);
  fx->setParameter(kBars, 7.5f / 127.0f);  // 8 beats
  fx->setParameter(kFirstLoopSetsBeats, 0.0f);
  fx->setParameter(kLowPassFreq, 0.7f);
  fx->setParameter(kLowPassSlope, 0.25f);
  fx->setParameter(kFeedBack, 0.9f);
  fx->resume();
  const uint32_t loopSize = fx->processor().engineState().loopSize;
  auto runFor = [&](uint32_t frames) {
    for (uint32_t done = 0; done < frames; done += kKernelBlock)
      fx->processReplacing(signal.next(kKernelBlock), signal.outs, kKernelBlock);
  };
  runFor(loopSize);
  if (situation == Situation::idle) return fx;
  fx->setParameter(kRecord, 1.0f);
  if (situation == Situation::firstTake) return fx;
  runFor(loopSize + kKernelBlock);  // the first take is closed by the wrap; overdubbing from here on
  if (situation == Situation::reverseImmediate) {
    fx->setParameter(kFadeTime, 0.05f);
    fx->setParameter(kPlaybackDirection, 0.0f);
    fx->setParameter(kReverseMode, 0.0f);
    runFor(loopSize);
  }
  return fx;
}

void runSituation(benchmark::State& state, Situation situation) {
  const auto frames = static_cast<int32_t>(state.range(0));
  Signal signal;
  auto fx = looperIn(situation, signal);
  int64_t restarts = 0;
  for (auto _ : state) {
    fx->processReplacing(signal.next(frames), signal.outs, frames);
    benchmark::DoNotOptimize(signal.outs[0]);
    if (situation == Situation::firstTake && !fx->processor().engineState().firstPass) {
      // Keep it a first take: start again once the loop has closed at its wrap. (The reset
      // button would only drop the pass being overdubbed now: the reset here is the full one.)
      state.PauseTiming();
      fx->resetLoop(1);
      fx->setParameter(kRecord, 1.0f);
      ++restarts;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * frames);
  if (situation == Situation::firstTake) state.counters["restarts"] = static_cast<double>(restarts);
}

void BM_Idle(benchmark::State& state) { runSituation(state, Situation::idle); }
void BM_FirstTake(benchmark::State& state) { runSituation(state, Situation::firstTake); }
void BM_Overdub(benchmark::State& state) { runSituation(state, Situation::overdub); }
void BM_ReverseImmediate(benchmark::State& state) { runSituation(state, Situation::reverseImmediate); }

// Overdubbing, timed only over blocks of 512 that hold a beat boundary (and the click it starts);
// the blocks between them run untimed. 300 bpm keeps the untimed share small.
void BM_OverdubBeatInBlock(benchmark::State& state) {
  Signal signal;
  auto fx = looperIn(Situation::overdub, signal, 300.0f);
  const LooperEngine& engine = fx->processor().engineState();
  const auto beatLength = static_cast<uint32_t>(engine.beatLengthInSamples());
  auto beatInNextBlock = [&] {
    const uint32_t phase = engine.loopCursor % beatLength;
    return phase == 0 || beatLength - phase < static_cast<uint32_t>(kKernelBlock);
  };
  for (auto _ : state) {
    state.PauseTiming();
    while (!beatInNextBlock()) fx->processReplacing(signal.next(kKernelBlock), signal.outs, kKernelBlock);
    state.ResumeTiming();
    fx->processReplacing(signal.next(kKernelBlock), signal.outs, kKernelBlock);
    benchmark::DoNotOptimize(signal.outs[0]);
  }
  state.SetItemsProcessed(state.iterations() * kKernelBlock);
}

// The memory traffic of one looper frame and nothing else, a frame at a time.
void BM_StreamingKernel(benchmark::State& state) {
  bench::KernelMemory m;
  Signal signal;
  for (auto _ : state) {
    bench::streamBlock(m, signal.next(kKernelBlock), signal.outs, kKernelBlock);
    benchmark::DoNotOptimize(signal.outs[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kKernelBlock);
}

#if defined(__SSE2__)
// The same traffic four frames at a time: the limit that no pass over these bytes can beat.
void BM_StreamingKernelSse2(benchmark::State& state) {
  bench::KernelMemory m;
  Signal signal;
  for (auto _ : state) {
    bench::streamBlockSse2(m, signal.next(kKernelBlock), signal.outs, kKernelBlock);
    benchmark::DoNotOptimize(signal.outs[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kKernelBlock);
}
BENCHMARK(BM_StreamingKernelSse2);
#endif

BENCHMARK(BM_StreamingKernel);
BENCHMARK(BM_Idle)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_FirstTake)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_Overdub)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_ReverseImmediate)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_OverdubBeatInBlock);

// Frames per iteration of a benchmark: its argument, or the kernel's block.
int32_t framesOf(const std::string& name) {
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return kKernelBlock;
  const int32_t frames = std::atoi(name.c_str() + slash + 1);
  return frames > 0 ? frames : kKernelBlock;
}

// Keeps each benchmark's fastest time per frame, so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nsPerFrame;  // CPU time: steadier than wall time on a shared machine
  std::vector<std::string> order;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find("/repeats"));
      // The fastest repetition is the one least disturbed by the rest of the machine.
      const double cpu = run.GetAdjustedCPUTime() / framesOf(name);
      if (!nsPerFrame.count(name)) {
        order.push_back(name);
        nsPerFrame[name] = cpu;
      }
      nsPerFrame[name] = std::min(nsPerFrame[name], cpu);
    }
  }

  double figure(const std::string& name) const {
    const auto found = nsPerFrame.find(name);
    return found != nsPerFrame.end() ? found->second : 0.0;
  }
};

double ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

void printFixedWork(const RatioReporter& reporter, const std::vector<std::string>& names);

void printRatios(const RatioReporter& reporter) {
  const double scalar = reporter.figure("BM_StreamingKernel");
  const double sse2 = reporter.figure("BM_StreamingKernelSse2");
  std::printf("\n%-28s %12s %12s %12s %14s\n", "situation", "cpu ns/frame", "x kernel", "x sse2 limit",
              "x its 512 block");
  // Kernels first, then each situation by its block size, whatever order the repetitions ran in.
  std::vector<std::string> names = reporter.order;
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const bool kernelA = a.find("Kernel") != std::string::npos, kernelB = b.find("Kernel") != std::string::npos;
    if (kernelA != kernelB) return kernelA;
    const std::string baseA = a.substr(0, a.find('/')), baseB = b.substr(0, b.find('/'));
    return baseA != baseB ? baseA < baseB : framesOf(a) < framesOf(b);
  });
  for (const std::string& name : names) {
    const double ns = reporter.figure(name);
    const std::string at512 = name.substr(0, name.find('/')) + "/512";
    const double own512 = name.find('/') != std::string::npos ? reporter.figure(at512) : 0.0;
    std::printf("%-28s %12.2f %12.2f %12.2f %14.2f\n", name.c_str(), ns, ratio(ns, scalar), ratio(ns, sse2),
                ratio(ns, own512));
  }
  std::printf("targets: idle, first take, overdub and reverse at most 1.00 x the kernel;"
              " blocks of 32 and 64 at most 1.20 x their 512 block\n");
  printFixedWork(reporter, names);
}

// Each situation's fixed work per block, from its 32- and 512-frame figures, against what a block
// of 32 and of 64 frames may have for 1.2 x its 512 figure.
void printFixedWork(const RatioReporter& reporter, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.size() < 4 || name.compare(name.size() - 4, 4, "/512") != 0) continue;
    const std::string base = name.substr(0, name.size() - 4);
    const double at32 = reporter.figure(base + "/32"), at512 = reporter.figure(name);
    if (at32 <= 0.0 || at512 <= 0.0) continue;
    const bench::BlockCost cost = bench::BlockCost::from(at32, 32, at512, 512);
    std::printf("%-20s fixed work %5.1f ns a block, pass %.2f ns a frame; 1.20 x allows %.1f ns at 32, %.1f ns at 64\n",
                base.c_str(), cost.fixedPerBlock, cost.passPerFrame, cost.fixedAllowed(32, 512, 1.2),
                cost.fixedAllowed(64, 512, 1.2));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Repetitions in random order, so that a busy moment of the machine does not fall on one
  // situation only; the command line may override these.
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char minTime[] = "--benchmark_min_time=0.1";
  args.insert(args.begin() + 1, {repetitions, interleaving, minTime});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
