// The LV2 plug-in under a host that breaks the rules: ports connected late or to null, blocks of
// 0, 1 and 8192 frames, run before activate, atoms whose stated sizes run past their container,
// and state values that state more bytes than they hold. The plug-in is loaded with dlopen and
// driven through lv2_descriptor alone. Every malformed atom or value lies flush against a page
// that may not be read, so that any read past its container ends the test with SIGSEGV.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "lv2/PortLayout.h"
#include "lv2/Turtle.h"

namespace {

// Bytes placed just before a page that may not be read (or written): flush against it, or as
// near as an 8-byte boundary for their start allows (atoms start on one).
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::vector<uint8_t>& bytes, size_t alignment = 8) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    pages = (bytes.size() + alignment + page - 1) / page + 1;
    base = static_cast<uint8_t*>(mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base + (pages - 1) * page, page, PROT_NONE);
    const size_t room = (bytes.size() + alignment - 1) / alignment * alignment;
    start = base + (pages - 1) * page - room;
    std::memcpy(start, bytes.data(), bytes.size());
  }
  ~GuardedBytes() { munmap(base, pages * static_cast<size_t>(sysconf(_SC_PAGESIZE))); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  uint8_t* data() const { return start; }

 private:
  uint8_t* base = nullptr;
  uint8_t* start = nullptr;
  size_t pages = 0;
};

struct Host {
  std::map<std::string, LV2_URID> ids;
  std::deque<std::string> names;
  LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) {
                     auto* self = static_cast<Host*>(h);
                     auto [it, added] = self->ids.emplace(uri, static_cast<LV2_URID>(self->names.size() + 1));
                     if (added) self->names.emplace_back(uri);
                     return it->second;
                   }};
  LogCapture logged{map};  // after map, which it uses
  LV2_Feature mapFeature{LV2_URID__map, &map};
  const LV2_Feature* features[3] = {&mapFeature, &logged.feature, nullptr};

  LV2_URID urid(const char* uri) { return map.map(map.handle, uri); }
};

struct Plugin {
  explicit Plugin(Host& host) {
    library = dlopen(TAPIR_LV2_BUNDLE "/CurlyTapir.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
    descriptor = entry ? entry(0) : nullptr;
    if (descriptor) instance = descriptor->instantiate(descriptor, 48000.0, TAPIR_LV2_BUNDLE, host.features);
  }
  ~Plugin() {
    if (instance) descriptor->cleanup(instance);
    if (library) dlclose(library);
  }
  void connect(uint32_t port, void* data) { descriptor->connect_port(instance, port, data); }
  void run(uint32_t frames) { descriptor->run(instance, frames); }
  const LV2_State_Interface* state() const {
    return static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
  }

  void* library = nullptr;
  const LV2_Descriptor* descriptor = nullptr;
  LV2_Handle instance = nullptr;
};

// Room for every port, audio of up to 8192 frames.
struct Ports {
  std::vector<float> controls = std::vector<float>(lv2port::kNumPorts, 0.0f);
  std::vector<std::vector<float>> audio = std::vector<std::vector<float>>(5, std::vector<float>(8192, 0.25f));
  std::vector<uint64_t> notify = std::vector<uint64_t>(1024);

  void connectAll(Plugin& p) {
    for (uint32_t port = 0; port < lv2port::kNumPorts; ++port) p.connect(port, &controls[port]);
    const uint32_t audioPorts[] = {lv2port::kAudioInLeft, lv2port::kAudioInRight, lv2port::kAudioOutLeft,
                                   lv2port::kAudioOutRight, lv2port::kAudioOutClick};
    for (size_t c = 0; c < 5; ++c) p.connect(audioPorts[c], audio[c].data());
    p.connect(lv2port::kAtomOut, notify.data());
    p.connect(lv2port::kAtomIn, nullptr);
  }
  void resetNotify(Host& host) {
    auto* atom = reinterpret_cast<LV2_Atom*>(notify.data());
    atom->type = host.urid(LV2_ATOM__Chunk);
    atom->size = static_cast<uint32_t>(notify.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
  }
};

// Little-endian words appended to a byte image.
struct Image {
  std::vector<uint8_t> bytes;
  Image& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Image& i64(int64_t v) {
    u32(static_cast<uint32_t>(v));
    return u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
  }
  Image& raw(const void* p, size_t n) {
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    return *this;
  }
};

// A sequence (frames) of stated body size `statedSize` whose events are `events`, as given.
std::vector<uint8_t> sequence(Host& host, uint32_t statedSize, const std::vector<uint8_t>& events) {
  Image s;
  s.u32(statedSize).u32(host.urid(LV2_ATOM__Sequence)).u32(0).u32(0);
  return s.raw(events.data(), events.size()).bytes;
}

// One event header: its time and the atom header that states its body's size and type.
Image event(int64_t frames, uint32_t size, uint32_t type) {
  Image e;
  e.i64(frames).u32(size).u32(type);
  return e;
}

TEST(HostileHost, PortsLateOrNullOddBlocksAndRunBeforeActivate) {
  Host host;
  Plugin p(host);
  ASSERT_NE(p.instance, nullptr);
  Ports ports;
  for (uint32_t frames : {0u, 1u, 8192u}) p.run(frames);  // nothing connected, not activated
  ports.connectAll(p);
  for (uint32_t frames : {0u, 1u, 8192u, 1u, 0u}) {
    ports.resetNotify(host);
    p.run(frames);  // still before activate
  }
  p.descriptor->activate(p.instance);
  ports.controls[kRecord] = 1.0f;
  for (uint32_t frames : {8192u, 0u, 1u, 8192u}) {
    ports.resetNotify(host);
    p.run(frames);
  }
  // Ports taken away one by one while running, then given back.
  for (uint32_t port = 0; port < lv2port::kNumPorts; ++port) {
    p.connect(port, nullptr);
    ports.resetNotify(host);
    p.run(port % 2 ? 1 : 8192);
  }
  ports.connectAll(p);
  ports.resetNotify(host);
  p.run(8192);
  p.descriptor->deactivate(p.instance);
  p.run(512);  // after deactivate
}

// Each atom states more than its container holds, and lies flush against the unreadable page.
TEST(HostileHost, AtomsAreReadOnlyWithinTheirContainers) {
  Host host;
  Plugin p(host);
  ASSERT_NE(p.instance, nullptr);
  Ports ports;
  ports.connectAll(p);
  p.descriptor->activate(p.instance);
  const uint32_t object = host.urid(LV2_ATOM__Object), midi = host.urid(LV2_MIDI__MidiEvent);
  const uint32_t position = host.urid(LV2_TIME__Position), patchSet = host.urid(LV2_PATCH__Set);
  const uint32_t floatType = host.urid(LV2_ATOM__Float), uridType = host.urid(LV2_ATOM__URID);
  const uint32_t pathType = host.urid(LV2_ATOM__Path);

  struct Case {
    const char* name;
    std::vector<uint8_t> events;  // what follows the sequence header
  };
  std::vector<Case> cases;
  // An object event whose size runs past the end of the sequence (the event loop's crash).
  cases.push_back({"object event past the sequence",
                   event(0, 0x100000, object).u32(0).u32(position).u32(host.urid(LV2_TIME__speed)).u32(0).bytes});
  cases.push_back({"MIDI event past the sequence", event(0, 0xFFFFFFF0u, midi).u32(0x90).bytes});
  cases.push_back({"event header cut by the sequence's end", event(0, 3, midi).bytes});
  // Properties and values that run past their object.
  cases.push_back({"property value past its object",
                   event(0, 24, object).u32(0).u32(position).u32(host.urid(LV2_TIME__speed)).u32(0).u32(0x7FFFFFF0u).u32(floatType).bytes,
                   });
  cases.push_back({"number with no body at the end",
                   event(0, 24, object).u32(0).u32(position).u32(host.urid(LV2_TIME__beatsPerMinute)).u32(0).u32(0).u32(floatType).bytes,
                   });
  cases.push_back({"object with no body", event(0, 0, object).bytes});
  cases.push_back({"patch:Set with an empty URID and path",
                   event(0, 40, object).u32(0).u32(patchSet).u32(host.urid(LV2_PATCH__property)).u32(0).u32(0).u32(uridType)
                       .u32(host.urid(LV2_PATCH__value)).u32(0).u32(0).u32(pathType).bytes,
                   });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = sequence(host, 0, c.events);
    const auto stated = static_cast<uint32_t>(image.size() - sizeof(LV2_Atom));  // what it holds
    std::memcpy(image.data(), &stated, sizeof stated);
    GuardedBytes guarded(image);
    p.connect(lv2port::kAtomIn, guarded.data());
    ports.resetNotify(host);
    p.run(256);
  }
  p.connect(lv2port::kAtomIn, nullptr);
  ports.resetNotify(host);
  p.run(256);
  p.descriptor->deactivate(p.instance);
}

// State values whose stated size runs past their data: the loop's path (a zero ends it well
// before), and a path with no zero in it at all, which is no path.
TEST(HostileHost, StateValuesAreReadOnlyWithinTheirData) {
  Host host;
  Plugin p(host);
  ASSERT_NE(p.instance, nullptr);
  const LV2_State_Interface* state = p.state();
  ASSERT_NE(state, nullptr);
  struct Stored {
    Host* host;
    const void* loop;
    size_t loopSize;
    uint32_t loopType;
  };
  const std::string missing = "/nonexistent/curly-tapir/loop.wav";
  std::vector<uint8_t> terminated(missing.begin(), missing.end());
  terminated.push_back(0);
  const std::vector<uint8_t> unterminated(missing.begin(), missing.end());
  GuardedBytes shortPath(terminated, 1), noZero(unterminated, 1);
  struct Case {
    const char* name;
    const void* loop;
    size_t statedSize;
  };
  const Case cases[] = {
      {"a path stating more bytes than it holds", shortPath.data(), terminated.size() + 100},
      {"a path with no zero", noZero.data(), unterminated.size()},
      {"a path of no bytes", noZero.data(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stored stored{&host, c.loop, c.statedSize, host.urid(LV2_ATOM__Path)};
    host.logged.errors.clear();
    state->restore(
        p.instance,
        [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
          auto* s = static_cast<Stored*>(h);
          if (key != s->host->urid(lv2turtle::kStateLoopUri)) return nullptr;
          *size = s->loopSize;
          *type = s->loopType;
          *flags = LV2_STATE_IS_POD;
          return s->loop;
        },
        &stored, 0, nullptr);
    EXPECT_EQ(host.logged.errors.size(), 1u) << "the lost loop is logged as an error";
  }
}

}  // namespace
