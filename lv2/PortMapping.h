// A parameter port's value and the looper's value v (0..1), both ways, in float arithmetic. The
// plug-in decodes what hosts write; the Turtle generator and the UI encode.
#pragma once

#include <cstdint>

namespace lv2port {

// The looper's value for a port value of parameter `index`: (port − minimum) / span, and for a
// whole number on an Integer port the nearest value at or above that which the looper decodes to
// that very count (so that 8 on "bars" is 8 beats, whatever the rounding).
float valueOfPort(int32_t index, float port);

// The port value that shows the looper's value v: the count the looper decodes for Integer and
// Enumeration ports, 0 or 1 for Toggle and Trigger ports, and for Continuous ports a value that
// valueOfPort maps back to exactly v where a float can.
float portOfValue(int32_t index, float v);

// The tempo output port's value for the looper's tempo (a double): the float nearest it, but on
// its side of a half BPM, so that a UI shows the whole BPM the VST 2 text shows.
float tempoPortOf(double bpm);

}  // namespace lv2port
