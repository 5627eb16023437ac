#include "engine/DefaultParameters.h"

// Values of the default program "8 Bar Looper", by parameter index.
const float kDefaultParameterValues[kNumParameters] = {
    0.061f,  // Bars: 8 beats
    0.21f,   // Length of a beat: 102.5 BPM
    0.0f, 0.0f, 0.0f, 0.0f,  // Record, Reset, Play, Pause
    0.5f,    // Speed
    1.0f, 1.0f, 1.0f,  // In, Loop, Dry Volume
    1.0f,    // FeedBack
    0.05f,   // Fade Time: 276 samples at 44100 Hz
    1.0f,    // Low Pass EQ Freq: bypassed
    0.0f,    // Low Pass EQ Slope
    1.0f,    // Playback Direction: forward
    0.0f,    // Record Mode: Tap Tempo
    0.0f,    // One Loop Record
    1.0f,    // 1st Loop sets #'o'beats
    0.0f,    // Reverse Mode: Immediate
    0.0f,    // Start Recording At: Next Sample
    0.0f,    // MIDI Notes or CCs: controllers
    0.0f,    // MIDI Channel 1
    0.192f, 0.314f, 0.325f, 0.318f, 0.334f, 0.342f,  // tap, record, reset, play, pause, direction
    0.349f, 0.355f, 0.365f,  // feedback, low-pass and metronome-volume controllers
    0.36f,     // Minimum taps to average: 4
    0.65625f,  // Metronome Note#: 84
    0.65625f,  // Metronome Volume
    0.0f,      // Metronome In Mains
    0.0f,      // Unpause starts from beginning of loop
};

// The order in which a selected program's values are applied: the record mode after the
// parameters it governs, the slope after the direction, the channel after the controller numbers.
const int32_t kParameterApplyOrder[kNumParameters] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 15, 16, 17, 18,
    13, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 21, 31, 32, 33, 34, 35};

