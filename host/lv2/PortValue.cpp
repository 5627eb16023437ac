#include "host/lv2/PortValue.h"

#include <cmath>

namespace host::lv2 {
namespace {

constexpr int kSearchSteps = 64;  // floats either side of the exact value

}  // namespace

float normalisedOf(float value, const PortRange& range) {
  float span = range.maximum - range.minimum;
  if (span == 0.0f) return 0.0f;
  return (value - range.minimum) / span;
}

float portValueFor(float v, const PortRange& range) {
  if (range.logarithmic && range.minimum > 0.0f && range.maximum > range.minimum)
    return static_cast<float>(range.minimum * std::pow(static_cast<double>(range.maximum) / range.minimum, v));
  double exact = range.minimum + static_cast<double>(v) * (static_cast<double>(range.maximum) - range.minimum);
  auto nearest = static_cast<float>(exact);
  // Walk outwards from the nearest float, one step up and one down at a time.
  float up = nearest, down = nearest;
  for (int step = 0; step <= kSearchSteps; ++step) {
    if (normalisedOf(up, range) == v) return up;
    if (normalisedOf(down, range) == v) return down;
    up = std::nextafter(up, HUGE_VALF);
    down = std::nextafter(down, -HUGE_VALF);
  }
  return nearest;  // no float of the port maps back exactly; the nearest is the honest answer
}

}  // namespace host::lv2
