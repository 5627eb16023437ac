// The arithmetic of tap tempo, apart from the effect so that it can be checked on its own.
#pragma once

#include <cstdint>

// Tapped tempos are folded into this range by halving or doubling.
constexpr double kTapTempoMinimum = 50.0;
constexpr double kTapTempoMaximum = 250.0;

// N, the number of taps the tempo follows: 2 + trunc(8·v) of "Minimum taps to average", 2..10.
int32_t tapWindowSize(float minimumTapsValue);

// The tempo of taps `intervalSamples` apart, halved or doubled into 50..250 bpm. Answers 0 when
// the interval gives no finite positive tempo (a caller then leaves the tempo alone).
double tempoFromTapInterval(double sampleRate, double intervalSamples);
