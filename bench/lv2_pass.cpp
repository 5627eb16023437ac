// The LV2 plug-in's audio pass, instantiated through lilv from its bundle and driven as a host
// drives it (its ports connected to buffers of their own, the atom output's room given back every
// block), against the streaming kernels compiled into this program: the counterpart of
// library_pass for the other format. Prints ns per frame and the ratios, all from one run.
//
// Time is this thread's processor time. Each case is timed in rounds, the cases taking turns, and
// the fastest round counts. The instances are made before any timing: a new instance (its buffers
// made present, in a fresh process the noise tables too) is no part of the pass.
//
// Usage: lv2_pass BUNDLE_DIR [SECONDS_PER_ROUND] [ROUNDS]
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/TimedCases.h"
#include "host/lv2/UridMap.h"
#include "lv2/PortLayout.h"
#include "lv2/PortMapping.h"

namespace {

using bench::kKernelBlock;
using bench::Signal;

using bench::Case;
using bench::threadSeconds;

constexpr uint32_t kAtomRoom = 8192;

// One instance of the plug-in in one situation: at 44.1 kHz, the click sounding, a loop of 8 beats
// at 120 bpm, on the changing input; the same settings as library_pass gives the VST 2 library.
class LooperInSituation {
 public:
  LooperInSituation(LilvWorld* world, const LilvPlugin* plugin, host::lv2::UridMap& urids, bool overdub,
                    int32_t blockFrames)
      : frames(blockFrames) {
    const LV2_Feature map{LV2_URID__map, urids.mapFeature()};
    const LV2_Feature unmap{LV2_URID__unmap, urids.unmapFeature()};
    const LV2_Feature* features[] = {&map, &unmap, nullptr};
    instance = lilv_plugin_instantiate(plugin, 44100.0, features);
    if (!instance) {
      std::fprintf(stderr, "lv2_pass: the plug-in did not instantiate\n");
      std::exit(1);
    }
    sequenceType = urids.map(LV2_ATOM__Sequence);
    connectPorts(world, plugin);
    set(kMetronomeVolume, 0.8f);
    setPortValue(kLengthOfBeat, 120.0f);  // the tempo port, in BPM
    set(kBars, 7.5f / 127.0f);  // 8 beats
    set(kFirstLoopSetsBeats, 0.0f);
    set(kLowPassFreq, 0.7f);
    set(kLowPassSlope, 0.25f);
    set(kFeedBack, 0.9f);
    lilv_instance_activate(instance);
    runFor(bench::kLoopSize);
    if (!overdub) return;
    press(kRecord);
    runFor(bench::kLoopSize + kKernelBlock);  // the first take is closed by the wrap; overdubbing on
  }
  ~LooperInSituation() {
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
  }
  LooperInSituation(const LooperInSituation&) = delete;
  LooperInSituation& operator=(const LooperInSituation&) = delete;

  // `blocks` blocks, timed; returns the processor seconds they took.
  double timeBlocks(int64_t blocks) {
    const double start = threadSeconds();
    for (int64_t b = 0; b < blocks; ++b) runBlock(frames);
    const double took = threadSeconds() - start;
    bench::keptSample = outputs[0][0];
    return took;
  }

 private:
  LilvInstance* instance = nullptr;
  int32_t frames;
  LV2_URID sequenceType = 0;
  Signal signal;
  std::array<float, lv2port::kNumPorts> controls{};
  std::vector<float> outputs[3];
  alignas(8) uint8_t atomIn[sizeof(LV2_Atom_Sequence)]{};
  alignas(8) uint8_t atomOut[kAtomRoom]{};

  void connectPorts(LilvWorld* world, const LilvPlugin* plugin) {
    LilvNode* controlPort = lilv_new_uri(world, LV2_CORE__ControlPort);
    std::vector<float> minimum(lv2port::kNumPorts), maximum(lv2port::kNumPorts), defaults(lv2port::kNumPorts);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    for (uint32_t port = 0; port < lv2port::kNumPorts; ++port) {
      const LilvPort* p = lilv_plugin_get_port_by_index(plugin, port);
      if (p && lilv_port_is_a(plugin, p, controlPort)) {
        controls[port] = defaults[port] == defaults[port] ? defaults[port] : 0.0f;  // NaN: none given
        lilv_instance_connect_port(instance, port, &controls[port]);
      }
    }
    lilv_node_free(controlPort);
    auto* in = reinterpret_cast<LV2_Atom_Sequence*>(atomIn);
    in->atom.size = sizeof(LV2_Atom_Sequence_Body);
    in->atom.type = sequenceType;
    lilv_instance_connect_port(instance, lv2port::kAtomIn, atomIn);
    lilv_instance_connect_port(instance, lv2port::kAtomOut, atomOut);
    for (auto& output : outputs) output.assign(bench::kLargestBlock, 0.0f);
    lilv_instance_connect_port(instance, lv2port::kAudioOutLeft, outputs[0].data());
    lilv_instance_connect_port(instance, lv2port::kAudioOutRight, outputs[1].data());
    lilv_instance_connect_port(instance, lv2port::kAudioOutClick, outputs[2].data());
  }

  void set(int32_t index, float value) { controls[static_cast<size_t>(index)] = lv2port::portOfValue(index, value); }
  void setPortValue(int32_t index, float value) { controls[static_cast<size_t>(index)] = value; }
  // A button: up for one block, then down again (its fall is no write).
  void press(int32_t index) {
    setPortValue(index, 1.0f);
    runBlock(kKernelBlock);
    setPortValue(index, 0.0f);
  }

  void runBlock(int32_t blockFrames) {
    float** in = signal.next(blockFrames);
    lilv_instance_connect_port(instance, lv2port::kAudioInLeft, in[0]);
    lilv_instance_connect_port(instance, lv2port::kAudioInRight, in[1]);
    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(atomOut);
    out->atom.size = kAtomRoom - sizeof(LV2_Atom);  // the room, given back before every block
    out->atom.type = 0;
    lilv_instance_run(instance, static_cast<uint32_t>(blockFrames));
  }
  void runFor(uint32_t total) {
    for (uint32_t done = 0; done < total; done += kKernelBlock) runBlock(kKernelBlock);
  }
};

const LilvPlugin* findPlugin(LilvWorld* world, const std::string& bundle) {
  std::string folder = bundle;
  if (folder.empty() || folder.back() != '/') folder += '/';
  LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, folder.c_str());
  lilv_world_load_bundle(world, bundleUri);
  lilv_node_free(bundleUri);
  LilvNode* uri = lilv_new_uri(world, "urn:curly-tapir:looper");
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
  lilv_node_free(uri);
  return plugin;
}

}  // namespace

int main(int argc, char** argv) {
  bench::RoundsOptions options;
  if (!options.read(argc, argv, "lv2_pass BUNDLE_DIR [SECONDS_PER_ROUND] [ROUNDS]")) return 2;
  LilvWorld* world = lilv_world_new();
  const LilvPlugin* plugin = findPlugin(world, options.plugin);
  if (!plugin) {
    std::fprintf(stderr, "lv2_pass: no Curly Tapir plug-in in %s\n", options.plugin);
    return 1;
  }
  host::lv2::UridMap urids;

  bench::KernelCases kernels;
  std::vector<std::unique_ptr<LooperInSituation>> loopers;
  std::vector<Case> cases = kernels.cases();
  const struct {
    const char* name;
    bool overdub;
    int32_t frames;
  } situations[] = {{"idle/512", false, 512},
                    {"overdub/512", true, 512},
                    {"overdub/64", true, 64},
                    {"overdub/32", true, 32}};
  for (const auto& s : situations) {
    loopers.push_back(std::make_unique<LooperInSituation>(world, plugin, urids, s.overdub, s.frames));
    LooperInSituation* looper = loopers.back().get();
    cases.push_back({s.name, s.frames, [looper](int64_t n) { return looper->timeBlocks(n); }});
  }

  bench::timeInRounds(cases, options.secondsOfAudio, options.rounds);
  bench::printCases(cases, options.plugin, options.secondsOfAudio, options.rounds);
  loopers.clear();
  lilv_world_free(world);
  return 0;
}
