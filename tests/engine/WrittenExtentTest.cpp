// The engine's written extent is the promise a load relies on when it reuses old buffers: beyond it
// the loop and the take hold nothing but 0.0f, so only the frames below it need clearing. A frame
// written beyond it would come back as a stale sample when the loop later grows. A seeded random
// performance (every record mode, both directions, the late start's catch-up, the host moving the
// heads, pauses, resets and changes of length in blocks of every size) checks the promise after
// every block, bit for bit.
#include "tests/engine/EngineFixture.h"

#include <cstring>
#include <random>

namespace {

class WrittenExtent : public EngineTest {
 protected:
  std::mt19937 random{20261217};

  float uniform() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }
  bool coin(float chance) { return uniform() < chance; }

  // The first buffer that holds anything but 0.0f (bit for bit) at or beyond the extent, or null.
  const char* bufferWrittenBeyondTheExtent() const {
    static const float zeros[4096] = {};
    const char* names[4] = {"loop left", "loop right", "take left", "take right"};
    const float* buffers[4] = {fx->buffer[0], fx->buffer[1], fx->prebuffer[0], fx->prebuffer[1]};
    for (int b = 0; b < 4; ++b) {
      for (uint32_t at = fx->writtenExtent; at < fx->bufferLength; at += 4096) {
        const uint32_t n = std::min<uint32_t>(4096, fx->bufferLength - at);
        if (std::memcmp(buffers[b] + at, zeros, n * sizeof(float)) != 0) return names[b];
      }
    }
    return nullptr;
  }

  // As a load leaves the buffers it reuses: all silent, nothing written. The engine's state stays
  // as it is, so that the extent is taken afresh from every kind of situation.
  void forgetWhatWasWritten() {
    for (int c = 0; c < 2; ++c) {
      std::fill_n(fx->buffer[c], fx->bufferLength, 0.0f);
      std::fill_n(fx->prebuffer[c], fx->bufferLength, 0.0f);
    }
    fx->writtenExtent = 0;
  }

  // One change a performer or a host might make between two blocks.
  void randomChange() {
    static constexpr float kModes[] = {0.0f, 0.3f, 0.55f, 0.8f};  // the four record modes
    switch (random() % 12) {
      case 0: set(kBars, uniform()); break;  // 1 .. 128 beats: up to the whole buffer
      case 1: set(kLengthOfBeat, uniform()); break;
      case 2: case 3: set(kRecord, 1.0f); break;
      case 4: set(kReset, 1.0f); break;
      case 5: set(kPlay, 1.0f); break;
      case 6: set(kPlaybackDirection, coin(0.5f) ? 1.0f : 0.0f); break;
      case 7: set(kReverseMode, coin(0.5f) ? 1.0f : 0.0f); break;
      case 8: set(kStartRecordingAt, uniform()); break;
      case 9: set(kOneLoopRecord, coin(0.5f) ? 1.0f : 0.0f); break;
      case 10: set(kPause, coin(0.8f) ? 0.0f : 1.0f); break;
      default:
        if (coin(0.2f)) set(kRecordMode, kModes[random() % 4]);
        else set(kFirstLoopSetsBeats, coin(0.5f) ? 1.0f : 0.0f);
        break;
    }
  }
};

TEST_F(WrittenExtent, NothingIsEverWrittenBeyondIt) {
  ASSERT_TRUE(fx->setSampleRate(8000.0));  // buffers of 480000 frames: quick to scan after each block
  ASSERT_EQ(bufferWrittenBeyondTheExtent(), nullptr);
  signal = [](uint64_t n) { return codedSample(n) - 0.5f; };  // never silent for long
  set(kFeedBack, 1.0f);
  set(kInVolume, 1.0f);
  double hostBeat = 0.0;
  uint32_t widest = 0;
  int narrowChecks = 0;  // blocks after which part of the buffers was still to be checked
  for (int block = 0; block < 3000; ++block) {
    if (coin(0.15f)) randomChange();
    if (coin(0.05f)) forgetWhatWasWritten();
    // A host time line for the modes that follow one: it plays on, now and then jumps or stops.
    hostBeat = coin(0.02f) ? uniform() * 64.0 : hostBeat + 0.2;
    host.hostTime = EngineRecorder::timeAt(60.0 + 120.0 * uniform(), hostBeat, !coin(0.05f));
    const auto frames = static_cast<int32_t>(coin(0.3f) ? 1 + random() % 8 : 1 + random() % 2048);
    run(static_cast<uint64_t>(frames), frames);
    const char* written = bufferWrittenBeyondTheExtent();
    ASSERT_EQ(written, nullptr) << "block " << block << ": " << written << " written at or beyond frame "
                                << fx->writtenExtent << " (loop of " << fx->loopSize << ")";
    widest = std::max(widest, fx->writtenExtent);
    if (fx->writtenExtent < fx->bufferLength) ++narrowChecks;
  }
  EXPECT_EQ(widest, fx->bufferLength) << "the performance never reached the whole buffer";
  EXPECT_GT(narrowChecks, 1000) << "too few blocks left anything beyond the extent to check";
}

}  // namespace
