// Constructing and destroying an instance. The noise tables are computed once per process, so a
// second instance costs only its buffers: this prints the first instance's time against later ones,
// and the memory each instance adds beyond the shared tables.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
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

double secondsToConstruct() {
  auto start = std::chrono::steady_clock::now();
  auto* fx = new LooperEffect(host);
  auto end = std::chrono::steady_clock::now();
  delete fx;
  return std::chrono::duration<double>(end - start).count();
}

void BM_ConstructAndDestroy(benchmark::State& state) {
  for (auto _ : state) {
    auto* fx = new LooperEffect(host);
    benchmark::DoNotOptimize(fx);
    delete fx;
  }
}
BENCHMARK(BM_ConstructAndDestroy)->Unit(benchmark::kMillisecond);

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
  double first = secondsToConstruct();  // computes the shared tables
  double second = secondsToConstruct();
  long long before = liveBytes;
  auto* a = new LooperEffect(host);
  long long withOne = liveBytes;
  auto* b = new LooperEffect(host);
  long long withTwo = liveBytes;
  delete b;
  delete a;
  std::printf("first instance (tables computed): %.1f ms\n", first * 1e3);
  std::printf("second instance:                  %.1f ms  (ratio second/first %.3f)\n", second * 1e3,
              second / first);
  std::printf("memory of one instance:  %.1f MB; a second adds %.1f MB (ratio %.3f)\n",
              static_cast<double>(withOne - before) / 1e6, static_cast<double>(withTwo - withOne) / 1e6,
              static_cast<double>(withTwo - withOne) / static_cast<double>(withOne - before));
  std::printf("noise tables shared by all instances: %.1f MB, not counted again per instance\n",
              2.0 * NoiseTables::kSize * sizeof(float) / 1e6);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
