// A script's normalised value (0..1, as a VST 2 parameter takes it) on an LV2 control port, which
// carries its own units between lv2:minimum and lv2:maximum. The same scripts drive both formats.
#pragma once

namespace host::lv2 {

struct PortRange {
  float minimum = 0.0f;
  float maximum = 1.0f;
  bool logarithmic = false;  // pprops:logarithmic: equal steps of v are equal ratios
};

// The port value for the normalised `v`. A linear port maps v to minimum + v·(maximum − minimum),
// and of the floats nearest that value takes one from which a plug-in's own inverse,
// (value − minimum) / (maximum − minimum) in float, gives back exactly v: a plug-in that decodes its
// port that way then sees the very value the script wrote. A logarithmic port (positive range)
// maps v to minimum·(maximum/minimum)^v. Values outside 0..1 extend the same line.
float portValueFor(float v, const PortRange& range);

// The plug-in side's inverse of the linear mapping, in float arithmetic.
float normalisedOf(float value, const PortRange& range);

}  // namespace host::lv2
