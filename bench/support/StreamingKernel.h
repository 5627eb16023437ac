// What the audio-pass benchmarks measure against: a changing stereo input, and two kernels that
// only stream the bytes the looper's pass touches per frame (loop and take buffers read and
// written, capture written, the noise tables read, input read, three outputs written). The plain
// scalar loop is the yardstick; the same bytes moved four frames at a time with SSE2 are as fast as
// memory lets any pass be.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/NoiseTables.h"

namespace bench {

constexpr int32_t kKernelBlock = 512;
constexpr int32_t kLargestBlock = 4096;
constexpr uint32_t kLoopSize = 176400;  // 8 beats at 120 bpm: the buffers stream from memory

// Three seconds of a changing stereo input (two detuned tones under a little noise), read block by
// block from a moving offset, and room for the three outputs.
class Signal {
 public:
  Signal() {
    constexpr double kTwoPi = 6.283185307179586;
    uint32_t seed = 12345;
    for (int c = 0; c < 2; ++c) samples[c].resize(kLength + kLargestBlock);
    for (uint32_t i = 0; i < kLength + kLargestBlock; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
      const double t = static_cast<double>(i) / 44100.0;
      samples[0][i] = static_cast<float>(0.4 * std::sin(kTwoPi * 220.0 * t)) + 0.05f * noise;
      samples[1][i] = static_cast<float>(0.4 * std::sin(kTwoPi * 331.0 * t)) - 0.05f * noise;
    }
    for (auto& out : outputs) out.resize(kLargestBlock);
    for (int c = 0; c < 3; ++c) outs[c] = outputs[c].data();
  }

  // The inputs of the next block of `frames`.
  float** next(int32_t frames) {
    if (offset + static_cast<uint32_t>(frames) > kLength) offset = 0;
    in[0] = samples[0].data() + offset;
    in[1] = samples[1].data() + offset;
    offset += static_cast<uint32_t>(frames);
    return in;
  }

  float* outs[3];
  std::vector<float> outputs[3];

 private:
  static constexpr uint32_t kLength = 3 * 44100;
  std::vector<float> samples[2];
  float* in[2] = {};
  uint32_t offset = 0;
};

// The buffers and heads of a streaming kernel, as large as the looper's.
struct KernelMemory {
  static constexpr uint32_t kLength = 44100 * 60, kCaptureLength = 44100 * 2;
  std::vector<float> loopL = std::vector<float>(kLength), loopR = std::vector<float>(kLength);
  std::vector<float> preL = std::vector<float>(kLength), preR = std::vector<float>(kLength);
  std::vector<float> captureL = std::vector<float>(kCaptureLength), captureR = std::vector<float>(kCaptureLength);
  const NoiseTables& tables = sharedNoiseTables();
  uint32_t head = 0, capture = 0, noise = 0;
};

// One frame of the kernel at the heads, which then move on.
inline void streamFrame(KernelMemory& m, float* const in[2], float* const out[3], int32_t i) {
  const float inL = in[0][i], inR = in[1][i];
  const float noiseL = m.tables.noise[m.noise], noiseR = m.tables.noise[NoiseTables::kSize - 1 - m.noise];
  const float guard = m.tables.denormal[m.noise];
  m.loopL[m.head] += m.preL[m.head];
  m.loopR[m.head] += m.preR[m.head];
  m.captureL[m.capture] = inL + noiseL;
  m.captureR[m.capture] = inR + noiseR;
  m.preL[m.head] = guard + inL;
  m.preR[m.head] = guard + inR;
  out[0][i] = m.loopL[m.head] + inL;
  out[1][i] = m.loopR[m.head] + inR;
  out[2][i] = 0.0f;
  if (++m.head == kLoopSize) m.head = 0;
  if (++m.capture == KernelMemory::kCaptureLength) m.capture = 0;
  if (++m.noise == NoiseTables::kSize) m.noise = 0;
}

// The memory traffic of one block of looper frames and nothing else, a frame at a time.
inline void streamBlock(KernelMemory& m, float* const in[2], float* const out[3], int32_t frames) {
  for (int32_t i = 0; i < frames; ++i) streamFrame(m, in, out, i);
}

#if defined(__SSE2__)
// The same traffic four frames at a time. The right channel's noise runs backwards through the
// table, so its four values are turned round.
inline void streamBlockSse2(KernelMemory& m, float* const in[2], float* const out[3], int32_t frames) {
  // Everything in locals: a vector store may alias any memory, so a pointer or head read through
  // `m` would be read again after every store.
  const float* noise = m.tables.noise;
  const float* guard = m.tables.denormal;
  const float *inLeft = in[0], *inRight = in[1];
  float *outLeft = out[0], *outRight = out[1], *outClick = out[2];
  float *loopLeft = m.loopL.data(), *loopRight = m.loopR.data();
  float *preLeft = m.preL.data(), *preRight = m.preR.data();
  float *captureLeft = m.captureL.data(), *captureRight = m.captureR.data();
  int32_t i = 0;
  while (i < frames) {
    // Four frames at once while no head wraps inside them; a frame at a time across a wrap.
    const uint32_t room = std::min({kLoopSize - m.head, KernelMemory::kCaptureLength - m.capture,
                                    NoiseTables::kSize - m.noise});
    if (room < 4 || frames - i < 4) {
      streamFrame(m, in, out, i++);
      continue;
    }
    uint32_t h = m.head, c = m.capture, n = m.noise;
    const int32_t run = std::min<int32_t>(static_cast<int32_t>(room), frames - i) & ~3;
    for (const int32_t end = i + run; i < end; i += 4, h += 4, c += 4, n += 4) {
      const __m128 inL = _mm_loadu_ps(inLeft + i), inR = _mm_loadu_ps(inRight + i);
      const __m128 noiseL = _mm_loadu_ps(noise + n);
      const __m128 backwards = _mm_loadu_ps(noise + NoiseTables::kSize - 4 - n);
      const __m128 noiseR = _mm_shuffle_ps(backwards, backwards, _MM_SHUFFLE(0, 1, 2, 3));
      const __m128 g = _mm_loadu_ps(guard + n);
      const __m128 loopL = _mm_add_ps(_mm_loadu_ps(loopLeft + h), _mm_loadu_ps(preLeft + h));
      const __m128 loopR = _mm_add_ps(_mm_loadu_ps(loopRight + h), _mm_loadu_ps(preRight + h));
      _mm_storeu_ps(loopLeft + h, loopL);
      _mm_storeu_ps(loopRight + h, loopR);
      _mm_storeu_ps(captureLeft + c, _mm_add_ps(inL, noiseL));
      _mm_storeu_ps(captureRight + c, _mm_add_ps(inR, noiseR));
      _mm_storeu_ps(preLeft + h, _mm_add_ps(g, inL));
      _mm_storeu_ps(preRight + h, _mm_add_ps(g, inR));
      _mm_storeu_ps(outLeft + i, _mm_add_ps(loopL, inL));
      _mm_storeu_ps(outRight + i, _mm_add_ps(loopR, inR));
      _mm_storeu_ps(outClick + i, _mm_setzero_ps());
    }
    m.head = h == kLoopSize ? 0 : h;
    m.capture = c == KernelMemory::kCaptureLength ? 0 : c;
    m.noise = n == NoiseTables::kSize ? 0 : n;
  }
}
#endif

}  // namespace bench
