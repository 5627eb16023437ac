// The built bundle as lilv reads it, held against the VST 2 library's own parameters (loaded
// through its ABI): the same names at the same indexes, defaults that decode to the first
// program's values, the read-outs and the tap at the VST 2 indexes, and the programs as presets.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuiltBundle.h"
#include "lv2/PortLayout.h"
#include "lv2/PortMapping.h"
#include "lv2/Turtle.h"
#include "vst/VstAbi.h"

namespace {

// Answers the version query with 2400 and every other opcode with 0, which is enough for the
// effect to open outside a real host.
intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The VST 2 effect's parameter names and values, as a host sees them.
struct VstParameters {
  std::vector<std::string> names;
  std::vector<float> values;
  std::vector<std::string> programs;
};

// Opens the effect through its entry point, reads each parameter's name and value, then each
// program's name, and closes the effect before unloading the library. On a failed load or a null
// effect it records a failure and returns what it has, possibly empty vectors.
VstParameters readVstLibrary() {
  VstParameters out;
  void* library = dlopen(TAPIR_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  if (!library) return out;
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
  AEffect* fx = entry ? entry(quietHost) : nullptr;
  EXPECT_NE(fx, nullptr);
  if (fx) {
    // Read before any program is selected, so these are the values the effect has just after it is
    // opened.
    for (int32_t i = 0; i < fx->numParams; ++i) {
      char name[256] = {};
      fx->dispatcher(fx, effGetParamName, i, 0, name, 0.0f);
      out.names.push_back(name);
      out.values.push_back(fx->getParameter(fx, i));
    }
    for (int32_t p = 0; p < fx->numPrograms; ++p) {
      char name[256] = {};
      // The program is selected first because effGetProgramName names the current program.
      fx->dispatcher(fx, effSetProgram, 0, p, nullptr, 0.0f);
      fx->dispatcher(fx, effGetProgramName, 0, 0, name, 0.0f);
      out.programs.push_back(name);
    }
    // Closed before dlclose, since the effect's code lives in the library that dlclose may unmap.
    fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);
  }
  dlclose(library);
  return out;
}

// SetUp's ASSERT ends the test before its body runs when the bundle does not describe the plug-in,
// so the helpers below never see a null plugin.
class Bundle : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(plugin, nullptr) << "no " << lv2turtle::kPluginUri << " in " << TAPIR_LV2_BUNDLE; }

  const LilvPort* port(uint32_t index) const { return lilv_plugin_get_port_by_index(plugin, index); }
  // Each query makes its own class or property node and frees it, so no node outlives the call.
  bool is(uint32_t index, const char* classUri) const {
    LilvNode* node = lilv_new_uri(world, classUri);
    bool yes = lilv_port_is_a(plugin, port(index), node);
    lilv_node_free(node);
    return yes;
  }
  bool has(uint32_t index, const char* propertyUri) const {
    LilvNode* node = lilv_new_uri(world, propertyUri);
    bool yes = lilv_port_has_property(plugin, port(index), node);
    lilv_node_free(node);
    return yes;
  }
  std::string name(uint32_t index) const {
    LilvNode* node = lilv_port_get_name(plugin, port(index));
    // A port with no name gives an empty string, which then fails the comparison with the VST
    // name.
    std::string text = node ? lilv_node_as_string(node) : "";
    lilv_node_free(node);
    return text;
  }

  // Members are built in declaration order, so lv2 must stay before world and plugin, which copy
  // its members.
  BuiltBundle lv2;
  LilvWorld* world = lv2.world;
  const LilvPlugin* plugin = lv2.plugin;
};

TEST_F(Bundle, ParameterPortsAreTheVstParametersInTheirUnits) {
  VstParameters vst = readVstLibrary();
  ASSERT_EQ(vst.names.size(), static_cast<size_t>(kNumParameters));
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin), lv2port::kNumPorts);
  // The arrays hold a value for every port, not only the parameters, because lilv fills one entry
  // per port.
  std::vector<float> minimum(lv2port::kNumPorts), maximum(lv2port::kNumPorts), defaults(lv2port::kNumPorts);
  lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
  for (int32_t i = 0; i < kNumParameters; ++i) {
    auto u = static_cast<uint32_t>(i);
    const lv2port::ParameterPort& table = lv2port::parameterPort(i);
    SCOPED_TRACE(vst.names[u]);
    EXPECT_TRUE(is(u, LV2_CORE__InputPort) && is(u, LV2_CORE__ControlPort));
    EXPECT_EQ(name(u), vst.names[u]);
    EXPECT_EQ(minimum[u], table.minimum);
    EXPECT_EQ(maximum[u], table.maximum);
    // The default is what the first program holds: the same value where the port can carry it,
    // the same count or choice where it carries whole numbers.
    float fromDefault = lv2port::valueOfPort(i, defaults[u]);
    switch (table.kind) {
      case lv2port::PortKind::Continuous:
        EXPECT_EQ(fromDefault, vst.values[u]);
        break;
      // Whole-number ports are compared by the port values both sides map to, and the default must
      // itself be whole.
      case lv2port::PortKind::Integer:
        EXPECT_EQ(lv2port::portOfValue(i, fromDefault), lv2port::portOfValue(i, vst.values[u]));
        EXPECT_EQ(defaults[u], std::floor(defaults[u]));
        break;
      case lv2port::PortKind::Enumeration:
        EXPECT_EQ(lv2port::portOfValue(i, fromDefault), lv2port::portOfValue(i, vst.values[u]));
        EXPECT_TRUE(has(u, LV2_CORE__enumeration));
        break;
      case lv2port::PortKind::Toggle:
      case lv2port::PortKind::Trigger:
        EXPECT_EQ(fromDefault, vst.values[u]);
        EXPECT_TRUE(has(u, LV2_CORE__toggled));
        break;
    }
    // The trigger property must appear exactly on the ports the table calls Trigger, and on no
    // other.
    EXPECT_EQ(table.kind == lv2port::PortKind::Trigger, has(u, LV2_PORT_PROPS__trigger));
  }
}

TEST_F(Bundle, ReadOutsAndTapKeepTheVstIndexesAndProgramsArePresets) {
  // The read-out ports run from kStatusRecordLight through kStatusTapCount inclusive, at the same
  // indexes as in the VST 2 effect.
  for (uint32_t i = kStatusRecordLight; i <= kStatusTapCount; ++i)
    EXPECT_TRUE(is(i, LV2_CORE__OutputPort) && is(i, LV2_CORE__ControlPort)) << i;
  EXPECT_TRUE(is(lv2port::kTap, LV2_CORE__InputPort) && has(lv2port::kTap, LV2_PORT_PROPS__trigger));
  LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
  EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, audio, nullptr), 5u);
  lilv_node_free(audio);

  VstParameters vst = readVstLibrary();
  LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
  LilvNode* label = lilv_new_uri(world, LILV_NS_RDFS "label");
  LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
  // One slot per VST program; a slot that no preset fills stays empty and makes the comparison
  // below fail.
  std::vector<std::string> names(vst.programs.size());
  LILV_FOREACH(nodes, i, presets) {
    const LilvNode* preset = lilv_nodes_get(presets, i);
    // Loads the preset's own description so that its label can be read.
    lilv_world_load_resource(world, preset);
    std::string uri = lilv_node_as_uri(preset);
    // The number follows "#program", which is 8 characters long: a URI ending in "#program3" fills
    // slot 3.
    size_t number = std::stoul(uri.substr(uri.find("#program") + 8));
    LilvNode* text = lilv_world_get(world, preset, label, nullptr);
    // Checked before the write, because a preset numbered beyond the VST programs would index past
    // the vector.
    ASSERT_LT(number, names.size());
    names[number] = lilv_node_as_string(text);
    lilv_node_free(text);
  }
  EXPECT_EQ(names, vst.programs);
  lilv_nodes_free(presets);
  lilv_node_free(label);
  lilv_node_free(presetClass);
}

}  // namespace
