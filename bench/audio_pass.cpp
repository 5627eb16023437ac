// The audio pass in its main situations, against a kernel that only streams the bytes the pass
// touches per frame (loop and pre-loop buffers read and written, capture written, the noise tables
// read, input read, three outputs written). Prints ns per frame and each situation's ratio to the
// kernel, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/NoiseTables.h"
#include "plugin/LooperEffect.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr uint32_t kLoopSize = 176400;  // 8 beats at 120 bpm: the buffers stream from memory

intptr_t VSTCALLBACK host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// A block of input with some signal in it, and room for the three outputs.
struct Block {
  std::vector<float> inL = std::vector<float>(kBlock), inR = std::vector<float>(kBlock);
  std::vector<float> out[3] = {std::vector<float>(kBlock), std::vector<float>(kBlock),
                               std::vector<float>(kBlock)};
  float* in[2];
  float* outs[3];
  Block() {
    for (int32_t i = 0; i < kBlock; ++i) {
      inL[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
      inR[i] = static_cast<float>(i % 89) / 89.0f - 0.5f;
    }
    in[0] = inL.data();
    in[1] = inR.data();
    for (int c = 0; c < 3; ++c) outs[c] = out[c].data();
  }
};

enum class Situation { idle, firstTake, overdub, reverseImmediate };

std::unique_ptr<LooperEffect> looperIn(Situation situation, Block& block) {
  auto fx = std::make_unique<LooperEffect>(host);
  fx->setParameter(kLengthOfBeat, 120.0f);
  fx->setParameter(kBars, 7.5f / 127.0f);  // 8 beats
  fx->setParameter(kFirstLoopSetsBeats, 0.0f);
  fx->setParameter(kLowPassFreq, 0.7f);
  fx->setParameter(kLowPassSlope, 0.25f);
  fx->setParameter(kFeedBack, 0.9f);
  auto runFor = [&](uint32_t frames) {
    for (uint32_t done = 0; done < frames; done += kBlock) fx->processReplacing(block.in, block.outs, kBlock);
  };
  runFor(kLoopSize);
  if (situation == Situation::idle) return fx;
  fx->setParameter(kRecord, 1.0f);
  if (situation == Situation::firstTake) return fx;
  runFor(kLoopSize + kBlock);  // the first take is closed by the wrap; overdubbing from here on
  if (situation == Situation::reverseImmediate) {
    fx->setParameter(kFadeTime, 0.05f);
    fx->setParameter(kPlaybackDirection, 0.0f);
    fx->setParameter(kReverseMode, 0.0f);
    runFor(kLoopSize);
  }
  return fx;
}

void runSituation(benchmark::State& state, Situation situation) {
  Block block;
  auto fx = looperIn(situation, block);
  for (auto _ : state) {
    fx->processReplacing(block.in, block.outs, kBlock);
    benchmark::DoNotOptimize(block.out[0].data());
    if (situation == Situation::firstTake && !fx->processor().engineState().firstPass) {
      // Keep it a first take: start again once the loop has closed at its wrap.
      state.PauseTiming();
      fx->setParameter(kReset, 1.0f);
      fx->processReplacing(block.in, block.outs, kBlock);
      fx->setParameter(kRecord, 1.0f);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_Idle(benchmark::State& state) { runSituation(state, Situation::idle); }
void BM_FirstTake(benchmark::State& state) { runSituation(state, Situation::firstTake); }
void BM_Overdub(benchmark::State& state) { runSituation(state, Situation::overdub); }
void BM_ReverseImmediate(benchmark::State& state) { runSituation(state, Situation::reverseImmediate); }

// The memory traffic of one looper frame and nothing else.
void BM_StreamingKernel(benchmark::State& state) {
  const uint32_t length = 44100 * 60, captureLength = 44100 * 2;
  std::vector<float> loopL(length), loopR(length), preL(length), preR(length);
  std::vector<float> captureL(captureLength), captureR(captureLength);
  const NoiseTables& tables = sharedNoiseTables();
  Block block;
  uint32_t head = 0, capture = 0, noise = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < kBlock; ++i) {
      const float inL = block.inL[i], inR = block.inR[i];
      const float noiseL = tables.noise[noise], noiseR = tables.noise[NoiseTables::kSize - 1 - noise];
      const float guard = tables.denormal[noise];
      loopL[head] += preL[head];
      loopR[head] += preR[head];
      captureL[capture] = inL + noiseL;
      captureR[capture] = inR + noiseR;
      preL[head] = guard + inL;
      preR[head] = guard + inR;
      block.out[0][i] = loopL[head] + inL;
      block.out[1][i] = loopR[head] + inR;
      block.out[2][i] = 0.0f;
      if (++head == kLoopSize) head = 0;
      if (++capture == captureLength) capture = 0;
      if (++noise == NoiseTables::kSize) noise = 0;
    }
    benchmark::DoNotOptimize(block.out[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

BENCHMARK(BM_StreamingKernel);
BENCHMARK(BM_Idle);
BENCHMARK(BM_FirstTake);
BENCHMARK(BM_Overdub);
BENCHMARK(BM_ReverseImmediate);

// Keeps each benchmark's time per frame, so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nsPerFrame;  // CPU time: steadier than wall time on a shared machine
  std::map<std::string, double> wallNsPerFrame;
  std::vector<std::string> order;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const std::string name = run.benchmark_name();
      // Time per iteration, in the run's unit (nanoseconds by default), over one block. The
      // fastest repetition is the one least disturbed by the rest of the machine.
      const double cpu = run.GetAdjustedCPUTime() / kBlock, wall = run.GetAdjustedRealTime() / kBlock;
      if (!nsPerFrame.count(name)) {
        order.push_back(name);
        nsPerFrame[name] = cpu;
        wallNsPerFrame[name] = wall;
      }
      nsPerFrame[name] = std::min(nsPerFrame[name], cpu);
      wallNsPerFrame[name] = std::min(wallNsPerFrame[name], wall);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions in random order, so that a busy moment of the machine does not fall on one
  // situation only; the command line may override these.
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char minTime[] = "--benchmark_min_time=0.2";
  args.insert(args.begin() + 1, {repetitions, interleaving, minTime});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto kernel = reporter.nsPerFrame.find("BM_StreamingKernel");
  const auto wallKernel = reporter.wallNsPerFrame.find("BM_StreamingKernel");
  std::printf("\n%-22s %14s %12s %15s %12s\n", "situation", "cpu ns/frame", "cpu ratio",
              "wall ns/frame", "wall ratio");
  for (const std::string& name : reporter.order) {
    const double cpu = reporter.nsPerFrame[name], wall = reporter.wallNsPerFrame[name];
    const bool haveKernel = kernel != reporter.nsPerFrame.end() && kernel->second > 0.0 &&
                            wallKernel->second > 0.0;
    std::printf("%-22s %14.2f %12.2f %15.2f %12.2f\n", name.c_str(), cpu,
                haveKernel ? cpu / kernel->second : 0.0, wall, haveKernel ? wall / wallKernel->second : 0.0);
  }
  std::printf("target: BM_Overdub at most 3.00 x the kernel\n");
  benchmark::Shutdown();
  return 0;
}
