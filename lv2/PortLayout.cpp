#include "lv2/PortLayout.h"

namespace lv2port {

const ParameterPort& parameterPort(int32_t index) { return settingEntry(index)->port; }

// The read-outs as the parameter table has them, then the ports only the LV2 plug-in has.
OutputPort outputPort(int32_t n) {
  constexpr int32_t kReadOuts = kStatusTapCount - kStatusRecordLight + 1;
  if (n < kReadOuts) {
    const ParameterEntry& readOut = *parameterEntry(kStatusRecordLight + n);
    return {static_cast<uint32_t>(readOut.index), readOut.name, readOut.port};
  }
  if (n == kReadOuts) return {kBeatsOut, "Beats", {"beats", PortKind::Integer, 1, 300, "beat", nullptr, 0}};
  return {kTempoOut, "Tempo", {"bpm", PortKind::Continuous, 1, 300, "bpm", nullptr, 0}};
}

}  // namespace lv2port
