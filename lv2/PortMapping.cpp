#include "lv2/PortMapping.h"

#include <cmath>

#include "lv2/PortLayout.h"

namespace lv2port {
namespace {

constexpr int kSearchSteps = 64;  // floats either side of the exact port value

float linearValue(const ParameterPort& p, float port) { return (port - p.minimum) / (p.maximum - p.minimum); }

// The count an Integer port's value v stands for, as the looper decodes it: min + trunc(span·v),
// which some of its rules work out in float and others in double (as trunc(span·v + min)); just
// below a whole number these can differ by one, so a count holds only where all of them give it.
float countOf(const ParameterPort& p, float v) {
  float span = p.maximum - p.minimum;
  double exact = std::trunc(static_cast<double>(span) * v + p.minimum);
  float single = std::fmin(p.minimum + std::trunc(span * v), std::trunc(span * v + p.minimum));
  return std::fmin(single, static_cast<float>(exact));
}

}  // namespace

float valueOfPort(int32_t index, float port) {
  const ParameterPort& p = parameterPort(index);
  float v = linearValue(p, port);
  if (p.kind == PortKind::Integer && port == std::floor(port)) {
    // (port − minimum) / span lies on the edge between two counts: step up until the count holds.
    for (int step = 0; step < kSearchSteps && countOf(p, v) < port; ++step) v = std::nextafter(v, HUGE_VALF);
  }
  return v;
}

float portOfValue(int32_t index, float v) {
  const ParameterPort& p = parameterPort(index);
  switch (p.kind) {
    case PortKind::Toggle:
      return v >= 0.5f ? 1.0f : 0.0f;
    case PortKind::Trigger:
      return v > 0.5f ? 1.0f : 0.0f;
    case PortKind::Integer:
      return countOf(p, v);
    case PortKind::Enumeration: {
      float choices = p.maximum + 1.0f;
      return std::fmin(std::trunc(choices * v), p.maximum);
    }
    case PortKind::Continuous:
      break;
  }
  double exact = p.minimum + static_cast<double>(v) * (static_cast<double>(p.maximum) - p.minimum);
  auto nearest = static_cast<float>(exact);
  float up = nearest, down = nearest;
  for (int step = 0; step <= kSearchSteps; ++step) {
    if (valueOfPort(index, up) == v) return up;
    if (valueOfPort(index, down) == v) return down;
    up = std::nextafter(up, HUGE_VALF);
    down = std::nextafter(down, -HUGE_VALF);
  }
  return nearest;
}

float tempoPortOf(double bpm) {
  const auto nearest = static_cast<float>(bpm);
  const bool onAHalf = std::fmod(static_cast<double>(nearest), 1.0) == 0.5;
  if (!onAHalf || static_cast<double>(nearest) == bpm) return nearest;
  return std::nextafter(nearest, static_cast<double>(nearest) < bpm ? HUGE_VALF : -HUGE_VALF);
}

}  // namespace lv2port
