// A rate converter of our own, for builds that have no libsoxr (the Windows library, which Debian's
// cross compiler cannot link it into). A Kaiser-windowed sinc, evaluated at each output frame's
// exact place in the input: no aliasing or imaging above about -90 dB, flat up to about 90 % of the
// lower rate's Nyquist frequency. Between whole rates the weights of each place are worked out
// once (a minute of stereo from 44.1 to 48 kHz takes about a quarter of a second); other rates
// take them from a table, several times slower. Off the audio thread only: it allocates.
#pragma once

#include <cstddef>

// [any thread] Fills exactly outFrames frames of `out` (left and right) with the input resampled
// from fromRate to toRate: out[i] is output frame j = firstOutFrame + i, the input at time
// j x fromRate / toRate. The input is taken as silent beyond its ends. Both rates must be positive
// and finite.
void resampleWindowedSinc(const float* inLeft, const float* inRight, size_t inFrames, double fromRate,
                          double toRate, float* outLeft, float* outRight, size_t outFrames,
                          size_t firstOutFrame = 0);
