// Constructing and destroying an instance. The noise tables are computed once per process, so a
// second instance costs only its buffers: this prints the first instance's time against later ones
// (processor time, and wall time beside it), and the memory each instance adds beyond the shared
// tables. Every page of an instance's buffers is present when the constructor returns, so the
// figures include making them present.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "engine/NoiseTables.h"
#include "plugin/LooperEffect.h"

namespace {

std::atomic<long long> liveBytes{0};

intptr_t VSTCALLBACK host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct ConstructionTime {
  double cpu = 0.0, wall = 0.0;  // seconds
};

ConstructionTime timeToConstruct() {
  const double cpuStart = processSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  auto* fx = new LooperEffect(host);
  const auto wallEnd = std::chrono::steady_clock::now();
  const double cpuEnd = processSeconds();
  delete fx;
  return {cpuEnd - cpuStart, std::chrono::duration<double>(wallEnd - wallStart).count()};
}

void BM_ConstructAndDestroy(benchmark::State& state) {
  for (auto _ : state) {
    auto* fx = new LooperEffect(host);
    benchmark::DoNotOptimize(fx);
    delete fx;
  }
}
BENCHMARK(BM_ConstructAndDestroy)->Unit(benchmark::kMillisecond);

// The same buffers as an instance's (a minute per channel for the loop and the take, two seconds
// for the capture), value-initialised the usual way, which faults their pages in one at a time:
// the reference the bulk pre-faulting is measured against.
double cpuSecondsToZeroPageByPage() {
  const uint32_t minute = 44100 * 60, capture = 44100 * 2;
  const double start = processSeconds();
  float* buffers[6];
  for (int i = 0; i < 6; ++i) buffers[i] = new float[i < 4 ? minute : capture]();
  const double end = processSeconds();
  for (float* b : buffers) {
    benchmark::DoNotOptimize(b);
    delete[] b;
  }
  return end - start;
}

}  // namespace

// Counting allocator: every allocation of this program goes through here. GCC cannot see that
// this delete pairs with the malloc of the replaced new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  liveBytes += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* p = std::malloc(size ? size : 1);
  if (p) liveBytes += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept {
  if (!p) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
  const ConstructionTime first = timeToConstruct();  // computes the shared tables
  const ConstructionTime second = timeToConstruct();
  const double pageByPage = cpuSecondsToZeroPageByPage();
  long long before = liveBytes;
  auto* a = new LooperEffect(host);
  long long withOne = liveBytes;
  auto* b = new LooperEffect(host);
  long long withTwo = liveBytes;
  delete b;
  delete a;
  std::printf("first instance (tables computed): %.1f ms cpu, %.1f ms wall\n", first.cpu * 1e3,
              first.wall * 1e3);
  std::printf("second instance:                  %.1f ms cpu, %.1f ms wall  (cpu ratio second/first %.3f)\n",
              second.cpu * 1e3, second.wall * 1e3, second.cpu / first.cpu);
  std::printf("the same buffers zeroed page by page: %.1f ms cpu (second instance / this = %.3f)\n",
              pageByPage * 1e3, second.cpu / pageByPage);
  std::printf("memory of one instance:  %.1f MB; a second adds %.1f MB (ratio %.3f)\n",
              static_cast<double>(withOne - before) / 1e6, static_cast<double>(withTwo - withOne) / 1e6,
              static_cast<double>(withTwo - withOne) / static_cast<double>(withOne - before));
  std::printf("noise tables shared by all instances: %.1f MB, not counted again per instance\n",
              2.0 * NoiseTables::kSize * sizeof(float) / 1e6);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
