/*
 * Hosts an LV2 plug-in through lilv behind the same render-target calls as the VST 2 target. open
 * builds a lilv world, finds the plug-in by URI or bundle folder, refuses required features not on
 * the offered list, reads ports, writable path properties and presets, and instantiates it with
 * URID, worker, options, log and bounded-block features. Each run reconnects all ports, writes one
 * atom sequence per atom input (time position, queued MIDI, a pending patch:Set), runs the
 * instance, does queued worker requests on the calling thread, reads atom outputs back into the
 * session and resets trigger ports. Control writes are kept apart by zero-frame runs, and file
 * commands go through such a run too.
 */
#include "host/lv2/Lv2Target.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "host/TextUtil.h"
#include "host/lv2/PortValue.h"
#include "host/lv2/UridMap.h"

namespace host::lv2 {
namespace {

// The same size is offered to the plug-in as its sequence size and marked as each output's
// capacity in writeAtomInputs.
constexpr size_t kAtomBufferBytes = 1 << 16;  // per atom port and block; far more than a block needs

// Releases a lilv node when it goes out of scope.
struct Node {
  LilvNode* node;
  explicit Node(LilvNode* n) : node(n) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node() { lilv_node_free(node); }
  // Converts implicitly so a Node can be passed wherever lilv takes a const node.
  operator const LilvNode*() const { return node; }
};

// Null nodes and nodes without text both give an empty string.
std::string nodeText(const LilvNode* node) {
  if (!node) return "";
  const char* text = lilv_node_as_string(node);
  return text ? text : "";
}

// Ports of any other kind, such as CV, stay Other and are only given scratch.
enum class PortKind { AudioIn, AudioOut, ControlIn, ControlOut, AtomIn, AtomOut, Other };

struct Port {
  PortKind kind = PortKind::Other;
  std::string symbol;
  std::string name;
  PortRange range;
  float defaultValue = 0.0f;
  bool toggled = false;
  bool trigger = false;  // pprops:trigger: back to its default after the block that used it
  // The float the plug-in reads or writes for a control port: connect hands it &value.
  float value = 0.0f;
  std::vector<uint64_t> atoms;  // 8-byte aligned, as atoms must be
  std::vector<float> scratch;   // for ports the render has no buffer for
};

struct PathParameter {
  // URID of the property URI, sent as patch:property by forgePatchSet.
  LV2_URID property = 0;
  std::string uri;
  std::string label;
};

// The URIDs the host writes and reads.
struct Uris {
  LV2_URID atomChunk, atomSequence, atomFloat, atomDouble, atomInt, atomLong, atomPath, atomObject;
  LV2_URID midiEvent;
  LV2_URID timePosition, timeFrame, timeSpeed, timeBar, timeBarBeat, timeBeat, timeBeatUnit, timeBeatsPerBar,
      timeBeatsPerMinute;
  LV2_URID patchSet, patchProperty, patchValue;
  LV2_URID sampleRate, maxBlock, minBlock, nominalBlock, sequenceSize;

  explicit Uris(UridMap& m)
      : atomChunk(m.map(LV2_ATOM__Chunk)),
        atomSequence(m.map(LV2_ATOM__Sequence)),
        atomFloat(m.map(LV2_ATOM__Float)),
        atomDouble(m.map(LV2_ATOM__Double)),
        atomInt(m.map(LV2_ATOM__Int)),
        atomLong(m.map(LV2_ATOM__Long)),
        atomPath(m.map(LV2_ATOM__Path)),
        atomObject(m.map(LV2_ATOM__Object)),
        midiEvent(m.map(LV2_MIDI__MidiEvent)),
        timePosition(m.map(LV2_TIME__Position)),
        timeFrame(m.map(LV2_TIME__frame)),
        timeSpeed(m.map(LV2_TIME__speed)),
        timeBar(m.map(LV2_TIME__bar)),
        timeBarBeat(m.map(LV2_TIME__barBeat)),
        timeBeat(m.map(LV2_TIME__beat)),
        timeBeatUnit(m.map(LV2_TIME__beatUnit)),
        timeBeatsPerBar(m.map(LV2_TIME__beatsPerBar)),
        timeBeatsPerMinute(m.map(LV2_TIME__beatsPerMinute)),
        patchSet(m.map(LV2_PATCH__Set)),
        patchProperty(m.map(LV2_PATCH__property)),
        patchValue(m.map(LV2_PATCH__value)),
        sampleRate(m.map(LV2_PARAMETERS__sampleRate)),
        maxBlock(m.map(LV2_BUF_SIZE__maxBlockLength)),
        minBlock(m.map(LV2_BUF_SIZE__minBlockLength)),
        nominalBlock(m.map(LV2_BUF_SIZE__nominalBlockLength)),
        sequenceSize(m.map(LV2_BUF_SIZE__sequenceSize)) {}
};

// A MIDI message queued by addMidi until the next run; offset is its frame within that block.
struct MidiMessageIn {
  int32_t offset;
  unsigned char bytes[3];
};

class Lv2Target : public RenderTarget {
 public:
  // uris(urids) relies on urids being declared before uris, so it is already constructed;
  // reordering those members would map through an unbuilt UridMap.
  explicit Lv2Target(HostSession& session) : host(session), uris(urids) {}
  ~Lv2Target() override;

  bool open(const std::string& plugin, std::string& error);

  int32_t numInputs() const override { return static_cast<int32_t>(audioIns.size()); }
  int32_t numOutputs() const override { return static_cast<int32_t>(audioOuts.size()); }
  int32_t numPrograms() const override { return static_cast<int32_t>(presets.size()); }
  std::optional<int32_t> findParameter(const std::string& name, std::string& why) override;
  void setParameter(int32_t index, float value) override;
  void setPortValue(int32_t index, float value) override;
  void selectProgram(int32_t program) override;
  std::optional<float> readParameter(int32_t index) override;
  void addMidi(const unsigned char bytes[3], int32_t offset) override;
  bool fileCommand(bool load, int32_t index, const std::string& path) override;
  void start() override;
  void stop() override;
  void process(float** inputs, float** outputs, int32_t frames) override;

 private:
  const LilvPlugin* findPlugin(const std::string& plugin, std::string& error);
  bool checkFeatures(std::string& error);
  void keepLibraryLoaded();
  void readPorts();
  void readPathParameters();
  void readPresets();
  void buildFeatures();
  Port* controlInput(int32_t index);
  void connect(float** inputs, float** outputs);
  void writeAtomInputs();
  void forgePosition(LV2_Atom_Forge& forge);
  void forgePatchSet(LV2_Atom_Forge& forge);
  void run(float** inputs, float** outputs, int32_t frames);
  void keepWritesInOrder();
  void runWorker();
  void readAtomOutputs();
  void logPublishedPosition(const LV2_Atom_Object* object, int32_t offset);

  // LV2 callbacks.
  static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
  static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data);
  static int logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...);
  static int logVPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list args);

  HostSession& host;
  UridMap urids;
  Uris uris;
  LilvWorld* world = nullptr;
  const LilvPlugin* plugin = nullptr;
  LilvInstance* instance = nullptr;
  bool active = false;
  std::vector<Port> ports;
  std::vector<int32_t> audioIns, audioOuts;
  std::vector<PathParameter> pathParameters;
  std::vector<std::string> presets;  // preset URIs, sorted: `program N` restores the Nth
  std::vector<MidiMessageIn> midi;
  std::optional<std::pair<LV2_URID, std::string>> pendingPatch;  // property, path
  std::set<int32_t> unknownIndexesWarned;
  bool portWritesPending = false;  // control ports written since the last run
  bool workWhileStopped = false;   // a file command: the worker's work with the plug-in deactivated

  // Features offered to the plug-in.
  float rateOption = 0.0f;
  // options stores pointers to these members, not copies of their values.
  int32_t maxBlockOption = 0, minBlockOption = 0, sequenceSizeOption = 0;
  std::vector<LV2_Options_Option> options;
  LV2_Worker_Schedule schedule{};
  LV2_Log_Log logFeature{};
  LV2_Feature mapFeature{}, unmapFeature{}, scheduleFeature{}, optionsFeature{}, logFeatureEntry{},
      boundedBlockFeature{};
  std::vector<const LV2_Feature*> features;

  // The worker: requests made during run(), done on this thread after it returns, as an offline
  // host may; the answers reach the plug-in before its next block.
  const LV2_Worker_Interface* worker = nullptr;
  // Byte copies of what scheduleWork and respond received; the plug-in's own pointers are not
  // kept.
  std::vector<std::vector<uint8_t>> workRequests, workResponses;
};

// The instance is deactivated if running and freed before the world that described it.
Lv2Target::~Lv2Target() {
  if (instance) {
    if (active) lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
  }
  if (world) lilv_world_free(world);
}

const LilvPlugin* Lv2Target::findPlugin(const std::string& name, std::string& error) {
  const LilvPlugins* all = lilv_world_get_all_plugins(world);
  std::error_code ec;
  // A path that is not an existing directory, or whose check fails, is taken as a plug-in URI.
  if (std::filesystem::is_directory(name, ec)) {
    // A bundle folder: load it beside the installed ones and take the one plug-in it describes.
    std::string folder = std::filesystem::absolute(name).string();
    // lilv_node_equals below compares whole URIs, so the folder's form, trailing slash included,
    // must match a bundle URI exactly.
    if (folder.back() != '/') folder += '/';
    Node bundle(lilv_new_file_uri(world, nullptr, folder.c_str()));
    auto inBundle = [&] {
      std::vector<const LilvPlugin*> found;
      LILV_FOREACH(plugins, i, all) {
        const LilvPlugin* p = lilv_plugins_get(all, i);
        if (lilv_node_equals(lilv_plugin_get_bundle_uri(p), bundle)) found.push_back(p);
      }
      return found;
    };
    std::vector<const LilvPlugin*> found = inBundle();
    if (found.empty()) {  // not on the LV2 path: load it now
      lilv_world_load_bundle(world, bundle);
      found = inBundle();
    }
    // Exactly one plug-in is required: none or several leave the choice open and fail with a
    // message.
    if (found.size() == 1) return found.front();
    error = found.empty() ? "the bundle " + name + " describes no LV2 plug-in"
                          : "the bundle " + name + " describes several plug-ins: give the URI of one";
    return nullptr;
  }
  Node uri(lilv_new_uri(world, name.c_str()));
  // lilv_new_uri may give no node; then no lookup is made and the URI error follows.
  const LilvPlugin* p = uri.node ? lilv_plugins_get_by_uri(all, uri) : nullptr;
  if (!p) error = "no LV2 plug-in has the URI " + name + " (lv2ls lists those installed; LV2_PATH adds folders)";
  return p;
}

bool Lv2Target::open(const std::string& name, std::string& error) {
  world = lilv_world_new();
  // Installed plug-ins load first, so a bundle folder on the LV2 path is found among them before
  // findPlugin loads it on its own.
  lilv_world_load_all(world);
  plugin = findPlugin(name, error);
  if (!plugin) return false;
  if (!checkFeatures(error)) return false;
  keepLibraryLoaded();
  readPorts();
  readPathParameters();
  readPresets();
  buildFeatures();
  // features must be built before this: the plug-in receives features.data() and may keep pointers
  // into the option and feature members.
  instance = lilv_plugin_instantiate(plugin, host.sampleRate(), features.data());
  if (!instance) {
    error = "the LV2 plug-in " + name + " did not instantiate";
    return false;
  }
  // The worker interface is optional; with none, runWorker returns at once and scheduled requests
  // pile up unhandled.
  worker = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
  return true;
}

bool Lv2Target::checkFeatures(std::string& error) {
  // A required feature outside this list stops open before instantiation. The last two names have
  // no entry in the features buildFeatures passes; they are accepted as requirements all the same.
  static const char* const offered[] = {LV2_URID__map,           LV2_URID__unmap, LV2_WORKER__schedule,
                                        LV2_OPTIONS__options,    LV2_LOG__log,    LV2_BUF_SIZE__boundedBlockLength,
                                        LV2_CORE__hardRTCapable, LV2_CORE__inPlaceBroken};
  LilvNodes* required = lilv_plugin_get_required_features(plugin);
  bool ok = true;
  LILV_FOREACH(nodes, i, required) {
    std::string feature = nodeText(lilv_nodes_get(required, i));
    if (std::none_of(std::begin(offered), std::end(offered), [&](const char* f) { return feature == f; })) {
      error = "the LV2 plug-in needs the feature " + feature + ", which tapir-host does not offer";
      ok = false;
      // Only the first missing feature is reported.
      break;
    }
  }
  lilv_nodes_free(required);
  return ok;
}

// The plug-in's library stays loaded until the host exits, as in most hosts: what it and the
// libraries it brings allocate once per process is released with the process, not at the
// instance's end (where a leak checker would take it for a leak of the library's own).
void Lv2Target::keepLibraryLoaded() {
  const LilvNode* library = lilv_plugin_get_library_uri(plugin);
  char* path = library ? lilv_file_uri_parse(lilv_node_as_uri(library), nullptr) : nullptr;
  // The handle is not stored: this extra reference exists so that, with RTLD_NODELETE, the library
  // is not removed when lilv unloads it.
  if (path) dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  lilv_free(path);
}

void Lv2Target::readPorts() {
  Node input(lilv_new_uri(world, LV2_CORE__InputPort));
  Node audio(lilv_new_uri(world, LV2_CORE__AudioPort)), control(lilv_new_uri(world, LV2_CORE__ControlPort));
  Node atom(lilv_new_uri(world, LV2_ATOM__AtomPort));
  Node toggled(lilv_new_uri(world, LV2_CORE__toggled)), trigger(lilv_new_uri(world, LV2_PORT_PROPS__trigger));
  Node logarithmic(lilv_new_uri(world, LV2_PORT_PROPS__logarithmic));
  uint32_t count = lilv_plugin_get_num_ports(plugin);
  std::vector<float> minimum(count), maximum(count), defaults(count);
  // Missing minimum, maximum or default come back as NaN and are replaced below by 0, 1 and the
  // minimum.
  lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
  ports.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const LilvPort* lp = lilv_plugin_get_port_by_index(plugin, i);
    Port& port = ports[i];
    port.symbol = nodeText(lilv_port_get_symbol(plugin, lp));
    LilvNode* name = lilv_port_get_name(plugin, lp);
    port.name = nodeText(name);
    lilv_node_free(name);
    bool isInput = lilv_port_is_a(plugin, lp, input);
    // audioIns and audioOuts hold port indexes in port order; the c-th render channel goes to the
    // c-th of them in connect.
    if (lilv_port_is_a(plugin, lp, audio)) {
      port.kind = isInput ? PortKind::AudioIn : PortKind::AudioOut;
      (isInput ? audioIns : audioOuts).push_back(static_cast<int32_t>(i));
    } else if (lilv_port_is_a(plugin, lp, control)) {
      port.kind = isInput ? PortKind::ControlIn : PortKind::ControlOut;
    } else if (lilv_port_is_a(plugin, lp, atom)) {
      port.kind = isInput ? PortKind::AtomIn : PortKind::AtomOut;
      // uint64_t elements give the 8-byte alignment; 65536 bytes make 8192 of them.
      port.atoms.assign(kAtomBufferBytes / sizeof(uint64_t), 0);
    }
    port.range.minimum = std::isnan(minimum[i]) ? 0.0f : minimum[i];
    port.range.maximum = std::isnan(maximum[i]) ? 1.0f : maximum[i];
    port.range.logarithmic = lilv_port_has_property(plugin, lp, logarithmic);
    port.toggled = lilv_port_has_property(plugin, lp, toggled);
    port.trigger = lilv_port_has_property(plugin, lp, trigger);
    // A port with no default starts at its minimum, or at 0 when that is missing too.
    port.defaultValue = std::isnan(defaults[i]) ? port.range.minimum : defaults[i];
    port.value = port.defaultValue;
    // Audio of other kinds (CV) and ports the render has no buffer for get one of their own.
    port.scratch.assign(static_cast<size_t>(std::max(host.blockSize(), 1)), 0.0f);
  }
}

// The plug-in's writable file paths (patch:writable properties with an atom:Path range): where the
// script's load and save lines go.
void Lv2Target::readPathParameters() {
  Node writable(lilv_new_uri(world, LV2_PATCH__writable)), label(lilv_new_uri(world, LILV_NS_RDFS "label"));
  Node range(lilv_new_uri(world, LILV_NS_RDFS "range")), path(lilv_new_uri(world, LV2_ATOM__Path));
  // Triples of the plug-in URI, patch:writable and any property; each property is then kept only
  // if its rdfs:range is atom:Path.
  LilvNodes* properties = lilv_world_find_nodes(world, lilv_plugin_get_uri(plugin), writable, nullptr);
  LILV_FOREACH(nodes, i, properties) {
    const LilvNode* property = lilv_nodes_get(properties, i);
    LilvNode* kind = lilv_world_get(world, property, range, nullptr);
    bool isPath = kind && lilv_node_equals(kind, path);
    lilv_node_free(kind);
    if (!isPath) continue;
    LilvNode* text = lilv_world_get(world, property, label, nullptr);
    PathParameter p;
    p.uri = nodeText(property);
    // The property URI is mapped once here; forgePatchSet sends this URID as patch:property.
    p.property = urids.map(p.uri.c_str());
    // The label, possibly empty, is what fileCommand matches load and save against.
    p.label = nodeText(text);
    lilv_node_free(text);
    pathParameters.push_back(p);
  }
  lilv_nodes_free(properties);
}

void Lv2Target::readPresets() {
  Node presetClass(lilv_new_uri(world, LV2_PRESETS__Preset));
  LilvNodes* related = lilv_plugin_get_related(plugin, presetClass);
  LILV_FOREACH(nodes, i, related) {
    const LilvNode* preset = lilv_nodes_get(related, i);
    // Loading each preset's description makes its port values available to
    // lilv_state_new_from_world in selectProgram.
    lilv_world_load_resource(world, preset);
    presets.push_back(nodeText(preset));
  }
  lilv_nodes_free(related);
  // Sorting fixes program numbers by URI rather than by lilv's listing order.
  std::sort(presets.begin(), presets.end());
}

// A program is the plug-in's preset: its port values (and its state, if it has any) restored
// before the next block, as a host's preset menu does.
void Lv2Target::selectProgram(int32_t program) {
  // An out-of-range program number is ignored without a log line.
  if (program < 0 || static_cast<size_t>(program) >= presets.size()) return;
  Node uri(lilv_new_uri(world, presets[static_cast<size_t>(program)].c_str()));
  LilvState* state = lilv_state_new_from_world(world, urids.mapFeature(), uri);
  if (!state) {
    host.logLine("program %d: the preset %s cannot be read", program, presets[static_cast<size_t>(program)].c_str());
    return;
  }
  // A port write still waiting gets its own block first, so the preset's values follow it instead
  // of merging with it.
  keepWritesInOrder();
  auto setPort = [](const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) {
    auto* target = static_cast<Lv2Target*>(self);
    // Only float values reach ports; a value for a symbol that is no control input is dropped.
    if (size != sizeof(float) || type != target->uris.atomFloat) return;
    for (Port& port : target->ports)
      if (port.kind == PortKind::ControlIn && port.symbol == symbol) port.value = *static_cast<const float*>(value);
  };
  // Port values land in Port::value through setPort and take effect at the next run, when connect
  // hands those floats to the plug-in.
  lilv_state_restore(state, instance, setPort, this, 0, features.data());
  lilv_state_free(state);
  host.logLine("program %d: preset %s", program, presets[static_cast<size_t>(program)].c_str());
}

void Lv2Target::buildFeatures() {
  rateOption = static_cast<float>(host.sampleRate());
  maxBlockOption = host.blockSize();
  minBlockOption = 0;
  sequenceSizeOption = static_cast<int32_t>(kAtomBufferBytes);
  auto option = [&](LV2_URID key, LV2_URID type, const void* value, uint32_t size) {
    options.push_back(LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, key, size, type, value});
  };
  option(uris.sampleRate, uris.atomFloat, &rateOption, sizeof rateOption);
  option(uris.maxBlock, uris.atomInt, &maxBlockOption, sizeof maxBlockOption);
  option(uris.minBlock, uris.atomInt, &minBlockOption, sizeof minBlockOption);
  // The nominal block length points at the same value as the maximum.
  option(uris.nominalBlock, uris.atomInt, &maxBlockOption, sizeof maxBlockOption);
  option(uris.sequenceSize, uris.atomInt, &sequenceSizeOption, sizeof sequenceSizeOption);
  options.push_back(LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

  schedule.handle = this;
  schedule.schedule_work = &Lv2Target::scheduleWork;
  logFeature.handle = this;
  logFeature.printf = &Lv2Target::logPrintf;
  logFeature.vprintf = &Lv2Target::logVPrintf;
  mapFeature = {LV2_URID__map, urids.mapFeature()};
  unmapFeature = {LV2_URID__unmap, urids.unmapFeature()};
  scheduleFeature = {LV2_WORKER__schedule, &schedule};
  // options is complete here and not resized later, so the pointer handed out stays valid.
  optionsFeature = {LV2_OPTIONS__options, options.data()};
  logFeatureEntry = {LV2_LOG__log, &logFeature};
  boundedBlockFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
  // The null entry ends the list lilv passes to the plug-in.
  features = {&mapFeature,     &unmapFeature,    &scheduleFeature, &optionsFeature,
              &logFeatureEntry, &boundedBlockFeature, nullptr};
}

std::optional<int32_t> Lv2Target::findParameter(const std::string& name, std::string& why) {
  // A control input's name first, then its symbol; other ports take no names.
  std::vector<std::string> names, symbols;
  // Non-control ports get empty strings so a list position stays a port index.
  for (const Port& port : ports) {
    bool control = port.kind == PortKind::ControlIn;
    names.push_back(control ? port.name : "");
    symbols.push_back(control ? port.symbol : "");
  }
  std::string whyNotName;
  // A name match wins over a symbol match; if both fail, the reason given is the one from the name
  // search.
  if (auto index = findByName(names, name, whyNotName)) return index;
  if (auto index = findByName(symbols, name, why)) return index;
  why = whyNotName;
  return std::nullopt;
}

Port* Lv2Target::controlInput(int32_t index) {
  if (index >= 0 && static_cast<size_t>(index) < ports.size() && ports[index].kind == PortKind::ControlIn)
    return &ports[index];
  // insert returns false for an index already in the set, so each bad index is warned about once.
  if (unknownIndexesWarned.insert(index).second) {
    std::fprintf(stderr, "tapir-host: warning: port %d of the LV2 plug-in is no control input; writes to it are "
                 "ignored\n", index);
    host.logLine("port %d is no control input: ignored", index);
  }
  return nullptr;
}

// A plug-in sees a control port's value at the start of a block, so several writes at one sample
// would reach it as one, in port order. Each write after the first goes in a block of no audio of
// its own, so that the plug-in sees every write, in the order of the script, as a VST 2 effect does.
void Lv2Target::keepWritesInOrder() {
  // Two writes at one sample, to port 3 then port 1: the first only marks pending; the second runs
  // a zero-frame block so the plug-in takes port 3's value before port 1 changes.
  if (portWritesPending) run(nullptr, nullptr, 0);
  portWritesPending = true;
}

void Lv2Target::setParameter(int32_t index, float value) {
  Port* port = controlInput(index);
  if (!port) return;
  keepWritesInOrder();
  // Toggled ports take the value as given; others go through portValueFor with the port's range.
  port->value = port->toggled ? value : portValueFor(value, port->range);
}

void Lv2Target::setPortValue(int32_t index, float value) {
  Port* port = controlInput(index);
  if (!port) return;
  keepWritesInOrder();
  // Stores the value unchanged, with no range mapping.
  port->value = value;
}

std::optional<float> Lv2Target::readParameter(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= ports.size()) return std::nullopt;
  const Port& port = ports[index];
  // An output control's value is what the plug-in wrote into it during the last run.
  if (port.kind != PortKind::ControlIn && port.kind != PortKind::ControlOut) return std::nullopt;
  return port.value;
}

void Lv2Target::addMidi(const unsigned char bytes[3], int32_t offset) {
  // Only queued here; writeAtomInputs sorts and sends the queue at the next run.
  MidiMessageIn message{offset, {bytes[0], bytes[1], bytes[2]}};
  midi.push_back(message);
}

// A person choosing a file works a dialog while the host stands still. The path goes to the
// plug-in in a block of no audio, and the file work its worker was asked for is done with the
// plug-in deactivated, as tapir-host suspends a VST 2 effect for its file commands: the plug-in
// takes the loop at once, not over the blocks that follow, and the render repeats exactly.
bool Lv2Target::fileCommand(bool load, int32_t, const std::string& path) {
  const char* word = load ? "load" : "save";
  auto found = std::find_if(pathParameters.begin(), pathParameters.end(), [&](const PathParameter& p) {
    // Case is ignored and only a prefix counts: a label 'Load Sample' matches load. The first
    // match in pathParameters wins, and the index argument plays no part.
    return lowerCase(p.label).rfind(word, 0) == 0;
  });
  if (found == pathParameters.end()) {
    host.logLine("file-request %s: the plug-in has no writable path whose label starts with '%s'", word, word);
    return false;
  }
  // The path goes out once: writeAtomInputs forges it into the next block and then clears it.
  pendingPatch = std::make_pair(found->property, path);
  host.logLine("file-request %s answered %s (patch:Set %s)", word, path.c_str(), found->uri.c_str());
  workWhileStopped = true;
  // The zero-frame run delivers the patch:Set; the work it schedules runs in runWorker, which
  // deactivates the instance around it. The result is true once the path was sent, whatever the
  // plug-in then does with it.
  run(nullptr, nullptr, 0);
  workWhileStopped = false;
  return true;
}

void Lv2Target::start() {
  // active lets stop, runWorker and the destructor tell whether a deactivation is due.
  lilv_instance_activate(instance);
  active = true;
}

void Lv2Target::stop() {
  if (active) lilv_instance_deactivate(instance);
  active = false;
}

// process is a full run with the render's buffers; the zero-frame runs call run directly.
void Lv2Target::process(float** inputs, float** outputs, int32_t frames) { run(inputs, outputs, frames); }

void Lv2Target::connect(float** inputs, float** outputs) {
  for (size_t i = 0; i < ports.size(); ++i) {
    Port& port = ports[i];
    // Reconnecting every port each run means that null inputs or outputs leave audio ports on
    // their scratch buffers, as the zero-frame runs need.
    void* where = port.scratch.data();
    if (port.kind == PortKind::ControlIn || port.kind == PortKind::ControlOut) where = &port.value;
    if (port.kind == PortKind::AtomIn || port.kind == PortKind::AtomOut) where = port.atoms.data();
    lilv_instance_connect_port(instance, static_cast<uint32_t>(i), where);
  }
  for (size_t c = 0; inputs && c < audioIns.size(); ++c)
    lilv_instance_connect_port(instance, static_cast<uint32_t>(audioIns[c]), inputs[c]);
  for (size_t c = 0; outputs && c < audioOuts.size(); ++c)
    lilv_instance_connect_port(instance, static_cast<uint32_t>(audioOuts[c]), outputs[c]);
}

// Every atom input gets the same sequence: the host's position at the block start, then the
// block's MIDI in time order, then a file path when a load or save line sent one.
void Lv2Target::writeAtomInputs() {
  // stable_sort keeps messages at the same offset in the order they were added.
  std::stable_sort(midi.begin(), midi.end(),
                   [](const MidiMessageIn& a, const MidiMessageIn& b) { return a.offset < b.offset; });
  for (Port& port : ports) {
    if (port.kind == PortKind::AtomOut) {
      auto* sequence = reinterpret_cast<LV2_Atom*>(port.atoms.data());
      // An output's buffer is marked as a Chunk sized to its free capacity, telling the plug-in
      // how much it may write.
      sequence->type = uris.atomChunk;
      sequence->size = static_cast<uint32_t>(kAtomBufferBytes - sizeof(LV2_Atom));
    }
    if (port.kind != PortKind::AtomIn) continue;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids.mapFeature());
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(port.atoms.data()), kAtomBufferBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    forgePosition(forge);
    for (const MidiMessageIn& m : midi) {
      lv2_atom_forge_frame_time(&forge, m.offset);
      // Program change (0xC0) and channel pressure (0xD0) carry one data byte, so 2 bytes: status
      // 0xC3 gives 2, 0x90 gives 3.
      uint32_t size = (m.bytes[0] & 0xF0) == 0xC0 || (m.bytes[0] & 0xF0) == 0xD0 ? 2 : 3;
      lv2_atom_forge_atom(&forge, size, uris.midiEvent);
      lv2_atom_forge_write(&forge, m.bytes, size);
    }
    forgePatchSet(forge);
    lv2_atom_forge_pop(&forge, &sequence);
  }
  // The queue and path are cleared only after every atom input got them, so each input receives
  // the same events.
  midi.clear();
  pendingPatch.reset();
}

// The host's time line as LV2 says it: frame, speed, bar and beat in the bar (4/4), the running
// beat (double, the exact position), and the tempo.
void Lv2Target::forgePosition(LV2_Atom_Forge& forge) {
  // Taken again for each atom input, at the session's current sample.
  VstTimeInfo t = host.timeLine().snapshot(host.currentSample());
  host.noteTimeAsked();
  // Fixed 4/4: beat 9.5 gives bar 2 and barBeat 1.5.
  double bar = std::floor(t.ppqPos / 4.0);
  lv2_atom_forge_frame_time(&forge, 0);
  LV2_Atom_Forge_Frame object;
  lv2_atom_forge_object(&forge, &object, 0, uris.timePosition);
  lv2_atom_forge_key(&forge, uris.timeFrame);
  lv2_atom_forge_long(&forge, static_cast<int64_t>(t.samplePos));
  lv2_atom_forge_key(&forge, uris.timeSpeed);
  // Speed is only ever 1 or 0, from the playing flag.
  lv2_atom_forge_float(&forge, (t.flags & kVstTransportPlaying) ? 1.0f : 0.0f);
  lv2_atom_forge_key(&forge, uris.timeBar);
  lv2_atom_forge_long(&forge, static_cast<int64_t>(bar));
  lv2_atom_forge_key(&forge, uris.timeBarBeat);
  lv2_atom_forge_float(&forge, static_cast<float>(t.ppqPos - bar * 4.0));
  lv2_atom_forge_key(&forge, uris.timeBeat);
  lv2_atom_forge_double(&forge, t.ppqPos);
  lv2_atom_forge_key(&forge, uris.timeBeatUnit);
  lv2_atom_forge_int(&forge, 4);
  lv2_atom_forge_key(&forge, uris.timeBeatsPerBar);
  lv2_atom_forge_float(&forge, 4.0f);
  lv2_atom_forge_key(&forge, uris.timeBeatsPerMinute);
  lv2_atom_forge_float(&forge, static_cast<float>(t.tempo));
  lv2_atom_forge_pop(&forge, &object);
}

void Lv2Target::forgePatchSet(LV2_Atom_Forge& forge) {
  if (!pendingPatch) return;
  const std::string& path = pendingPatch->second;
  lv2_atom_forge_frame_time(&forge, 0);
  LV2_Atom_Forge_Frame object;
  lv2_atom_forge_object(&forge, &object, 0, uris.patchSet);
  lv2_atom_forge_key(&forge, uris.patchProperty);
  lv2_atom_forge_urid(&forge, pendingPatch->first);
  lv2_atom_forge_key(&forge, uris.patchValue);
  // The size includes the terminating null.
  lv2_atom_forge_path(&forge, path.c_str(), static_cast<uint32_t>(path.size() + 1));
  lv2_atom_forge_pop(&forge, &object);
}

void Lv2Target::run(float** inputs, float** outputs, int32_t frames) {
  // Cleared first, because this block carries every control write made so far.
  portWritesPending = false;
  connect(inputs, outputs);
  writeAtomInputs();
  // setInsideProcess brackets only the plug-in's run; the worker runs afterwards with the flag
  // off.
  host.setInsideProcess(true);
  lilv_instance_run(instance, static_cast<uint32_t>(frames));
  host.setInsideProcess(false);
  // Worker answers are delivered before the outputs are read and before the next block.
  runWorker();
  readAtomOutputs();
  // Resetting after the run means a trigger written once is seen for exactly one block.
  for (Port& port : ports)
    if (port.kind == PortKind::ControlIn && port.trigger) port.value = port.defaultValue;
}

void Lv2Target::runWorker() {
  if (!worker) return;
  // Only a file command's run with requests pending deactivates the instance around the work; an
  // inactive instance is not started here.
  bool restart = workWhileStopped && active && !workRequests.empty();
  if (restart) stop();
  // Requests may come from work() itself; take them until none are left.
  while (!workRequests.empty()) {
    // Moving the queue out lets work() schedule more into the emptied workRequests; the loop
    // repeats until a pass schedules nothing.
    auto requests = std::move(workRequests);
    workRequests.clear();
    for (const auto& request : requests)
      worker->work(lilv_instance_get_handle(instance), &Lv2Target::respond, this,
                   static_cast<uint32_t>(request.size()), request.data());
  }
  if (restart) start();
  // Requests scheduled from work_response stay in workRequests until the next run.
  auto responses = std::move(workResponses);
  workResponses.clear();
  for (const auto& response : responses)
    if (worker->work_response)
      worker->work_response(lilv_instance_get_handle(instance), static_cast<uint32_t>(response.size()),
                            response.data());
  // end_run is called after every run when the plug-in provides it.
  if (worker->end_run) worker->end_run(lilv_instance_get_handle(instance));
}

void Lv2Target::readAtomOutputs() {
  for (Port& port : ports) {
    if (port.kind != PortKind::AtomOut) continue;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(port.atoms.data());
    // An output left as the host's Chunk marker, or with a size past the buffer, is skipped.
    if (sequence->atom.type != uris.atomSequence ||
        sequence->atom.size > kAtomBufferBytes - sizeof(LV2_Atom))  // a plug-in that wrote nothing valid
      continue;
    // Event times are read as frames, the unit the input sequences are forged in.
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
      auto offset = static_cast<int32_t>(event->time.frames);
      if (event->body.type == uris.midiEvent) {
        // MIDI bodies are passed on raw, with their size and frame offset.
        host.noteMidiOut(static_cast<const unsigned char*>(LV2_ATOM_BODY_CONST(&event->body)), event->body.size,
                         offset);
      } else if (event->body.type == uris.atomObject &&
                 reinterpret_cast<const LV2_Atom_Object*>(&event->body)->body.otype == uris.timePosition) {
        logPublishedPosition(reinterpret_cast<const LV2_Atom_Object*>(&event->body), offset);
      } else {
        // Any other event is reported by its type URI, or '?' when the URID does not unmap.
        const char* type = urids.unmap(event->body.type);
        host.noteOtherEvent(type ? type : "?", offset);
      }
    }
  }
}

// A plug-in that keeps its own tempo may say so with a time:Position on its output, as a VST 2
// effect does with audioMasterSetTime: logged the same way.
void Lv2Target::logPublishedPosition(const LV2_Atom_Object* object, int32_t) {
  const LV2_Atom *tempo = nullptr, *beat = nullptr, *frame = nullptr, *speed = nullptr;
  lv2_atom_object_get(object, uris.timeBeatsPerMinute, &tempo, uris.timeBeat, &beat, uris.timeFrame, &frame,
                      uris.timeSpeed, &speed, 0);
  VstTimeInfo info{};
  // Only fields present with the expected atom type are copied; a tempo of another type leaves
  // kVstTempoValid unset.
  if (tempo && tempo->type == uris.atomFloat) {
    info.tempo = reinterpret_cast<const LV2_Atom_Float*>(tempo)->body;
    info.flags |= kVstTempoValid;
  }
  if (beat && beat->type == uris.atomDouble) {
    info.ppqPos = reinterpret_cast<const LV2_Atom_Double*>(beat)->body;
    info.flags |= kVstPpqPosValid;
  }
  // The frame sets samplePos but no validity flag.
  if (frame && frame->type == uris.atomLong)
    info.samplePos = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(frame)->body);
  // Any non-zero speed counts as playing.
  if (speed && speed->type == uris.atomFloat && reinterpret_cast<const LV2_Atom_Float*>(speed)->body != 0.0f)
    info.flags |= kVstTransportPlaying;
  host.notePublishedTime(info);
}

LV2_Worker_Status Lv2Target::scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
  auto* self = static_cast<Lv2Target*>(handle);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The request is copied at once; the plug-in's data pointer is not kept past this call.
  self->workRequests.emplace_back(bytes, bytes + size);
  // Always reports success; the request itself is handled in runWorker after the block.
  return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status Lv2Target::respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
  auto* self = static_cast<Lv2Target*>(handle);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Responses wait in workResponses until runWorker hands them to work_response.
  self->workResponses.emplace_back(bytes, bytes + size);
  return LV2_WORKER_SUCCESS;
}

int Lv2Target::logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int written = logVPrintf(handle, type, format, args);
  va_end(args);
  return written;
}

int Lv2Target::logVPrintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list args) {
  auto* self = static_cast<Lv2Target*>(handle);
  char text[1024];
  // Longer messages are cut at 1023 characters, while the return value stays vsnprintf's full
  // length.
  int written = std::vsnprintf(text, sizeof text, format, args);
  std::string line = trim(text);
  std::fprintf(stderr, "tapir-host: plug-in says: %s\n", line.c_str());
  self->host.logLine("plugin-log %s", line.c_str());
  return written;
}

}  // namespace

bool namesLv2Plugin(const std::string& plugin) {
  // A urn: prefix or a scheme separator is taken as a plug-in URI.
  if (plugin.rfind("urn:", 0) == 0 || plugin.find("://") != std::string::npos) return true;
  std::string folder = plugin;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  // Otherwise a name counts only if it ends in .lv2 once trailing slashes are gone: 'synth.lv2/'
  // does, '.lv2' alone does not.
  return folder.size() > 4 && folder.compare(folder.size() - 4, 4, ".lv2") == 0;
}

std::unique_ptr<RenderTarget> openLv2Target(HostSession& session, const std::string& plugin, std::string& error) {
  auto target = std::make_unique<Lv2Target>(session);
  // On failure the half-opened target is destroyed and error carries the reason.
  if (!target->open(plugin, error)) return nullptr;
  return target;
}

}  // namespace host::lv2
