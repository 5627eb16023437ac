// One-pole low-pass filter of the loop's feedback path, one per channel.
#pragma once

class LowPassFilter {
 public:
  LowPassFilter() { setCutoff(0.0f); }

  // [engine owner] v is the raw "Low Pass EQ Freq" value, 0..1.
  void setCutoff(float v) {
    cutoff = v;
    gain = static_cast<float>(static_cast<double>(v) * v * 0.98 + 0.02);
    feedback = gain - 1.0f;
  }

  // [audio] y = a·x + (1 − a)·previous y; at cutoff 1 the input passes unchanged.
  float next(float x) {
    float y = x * gain - state * feedback;
    state = y;
    return y;
  }

  float gain = 0.02f;
  float feedback = -0.98f;
  float cutoff = 0.0f;
  float state = 0.0f;
};
