// Memory that cannot be had: the looper's buffers (a minute of audio per channel) are the large
// allocations, made with nothrow new. This program's nothrow array new refuses every request above
// a size while a test asks it to (on Linux it stands in for the built library's too, as the
// program's operator new does); everything else allocates as usual.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "plugin/LooperEffect.h"
#include "support/FakeHost.h"

namespace {
std::atomic<std::size_t> refuseAbove{0};  // 0: refuse nothing

struct RefuseLargeAllocations {
  explicit RefuseLargeAllocations(std::size_t bytes) { refuseAbove = bytes; }
  ~RefuseLargeAllocations() { refuseAbove = 0; }
};

// Buffers of one second of audio or more count as large; the program table and the editor do not.
constexpr std::size_t kLarge = 44100 * sizeof(float);
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  const std::size_t limit = refuseAbove.load();
  if (limit != 0 && size > limit) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

TEST(FailedAllocation, AnInstanceWithoutBuffersIsIncompleteAndTheLibraryRefusesIt) {
  FakeHost host;
  {
    RefuseLargeAllocations refuse(kLarge);
    LooperEffect fx(FakeHost::callback);
    EXPECT_FALSE(fx.isComplete());
  }
#if !defined(_WIN32)  // the Windows library has its own allocator, linked in statically
  void* library = dlopen(TAPIR_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using Entry = AEffect* (*)(audioMasterCallback);
  auto entry = reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  {
    RefuseLargeAllocations refuse(kLarge);
    EXPECT_EQ(entry(FakeHost::callback), nullptr);
  }
  AEffect* effect = entry(FakeHost::callback);  // memory again: an instance as usual
  ASSERT_NE(effect, nullptr);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  dlclose(library);
#endif
}

TEST(FailedAllocation, ARateChangeWithoutMemoryKeepsTheOldRateAndItsBuffers) {
  FakeHost host;
  LooperEffect fx(FakeHost::callback);
  ASSERT_TRUE(fx.isComplete());
  const uint32_t length = fx.processor().engineState().bufferLength;
  fx.setSampleRate(96000.0f);
  {
    RefuseLargeAllocations refuse(kLarge);
    fx.resume();
  }
  EXPECT_EQ(fx.processor().engineState().sampleRate, 44100.0);
  EXPECT_EQ(fx.processor().engineState().bufferLength, length);

  // The looper records and plays on at the old rate.
  fx.setParameter(kRecord, 1.0f);
  std::vector<float> in(512, 0.25f), out[3] = {in, in, in};
  float* ins[2] = {in.data(), in.data()};
  float* outs[3] = {out[0].data(), out[1].data(), out[2].data()};
  for (int block = 0; block < 400; ++block) {
    fx.processReplacing(ins, outs, 512);
    for (auto& channel : out)
      for (float v : channel) ASSERT_TRUE(std::isfinite(v));
  }
  EXPECT_LT(fx.processor().engineState().cursor, fx.processor().engineState().bufferLength);
  fx.suspend();
}

}  // namespace
