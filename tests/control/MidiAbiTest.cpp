// A pedal board through the plug-in's binary interface, as a host drives it: the built library
// loaded with dlopen, MIDI lists through the dispatcher, audio through processReplacing, and the
// metronome's notes coming back through the host callback.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/MidiList.h"
#include "engine/ParameterIds.h"
#include "vst/VstAbi.h"

namespace {

struct SentNote {
  int32_t byteSize, deltaFrames;
  uint8_t status, data1, data2;
};
std::vector<SentNote> notesFromPlugin;

intptr_t VSTCALLBACK recordingHost(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterProcessEvents && ptr) {
    auto* list = static_cast<VstEvents*>(ptr);
    VstEvent** entries = list->events;
    for (int32_t i = 0; i < list->numEvents; ++i) {
      auto* e = reinterpret_cast<VstMidiEvent*>(entries[i]);
      if (e && e->type == kVstMidiType)
        notesFromPlugin.push_back({e->byteSize, e->deltaFrames, static_cast<uint8_t>(e->midiData[0]),
                                   static_cast<uint8_t>(e->midiData[1]),
                                   static_cast<uint8_t>(e->midiData[2])});
    }
    return 1;
  }
  return 0;
}

constexpr int32_t kBlock = 512;
constexpr uint8_t kRecordController = 40;  // the default program's record button, channel 1

struct PluginHost {
  void* library = dlopen(TAPIR_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  AEffect* effect = nullptr;
  std::vector<float> inL = std::vector<float>(kBlock), inR = inL, outL = inL, outR = inL,
                     outMet = inL;

  ~PluginHost() {
    if (effect) {
      dispatch(effMainsChanged, 0);
      dispatch(effClose);
    }
    if (library) dlclose(library);
  }
  intptr_t dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
  }
  bool open() {
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
    effect = entry ? entry(recordingHost) : nullptr;
    if (!effect) return false;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, kBlock);
    dispatch(effMainsChanged, 1);
    return true;
  }
  // One block with a constant input, after the block's events.
  void block(float input, VstEvents* events = nullptr) {
    if (events) {
      EXPECT_EQ(dispatch(effProcessEvents, 0, events), 1);
    }
    std::fill(inL.begin(), inL.end(), input);
    std::fill(inR.begin(), inR.end(), input);
    float* in[2] = {inL.data(), inR.data()};
    float* out[3] = {outL.data(), outR.data(), outMet.data()};
    effect->processReplacing(effect, in, out, kBlock);
  }
  float status(int32_t index) { return effect->getParameter(effect, index); }
};

TEST(MidiThroughTheInterface, APedalRecordsALoopAndTheMetronomeNotesComeBack) {
  notesFromPlugin.clear();
  PluginHost host;
  ASSERT_NE(host.library, nullptr) << dlerror();
  ASSERT_TRUE(host.open());
  MidiList press{{0xB0, kRecordController, 127}};
  MidiList release{{0xB0, kRecordController, 0}};

  int blocks = 0;
  auto run = [&](int count, float input, MidiList* events = nullptr) {
    for (int i = 0; i < count; ++i, ++blocks) host.block(input, i == 0 && events ? events->get() : nullptr);
  };
  run(20, 0.25f);
  run(1, 0.25f, &press);  // starts the first take on the beat that just passed
  EXPECT_EQ(host.status(kStatusRecordLight), 1.0f);
  run(1, 0.25f, &release);  // a foot switch's release does nothing
  run(190, 0.25f);          // about four and a quarter beats at 102.5 bpm
  run(1, 0.25f, &press);    // closes the loop at four beats; recording goes on as an overdub
  EXPECT_EQ(host.status(kStatusPlayLight), 1.0f);
  run(20, 0.25f);
  run(1, 0.0f, &press);  // ends the overdub
  EXPECT_EQ(host.status(kStatusRecordLight), 0.0f);

  float loudest = 0.0f;  // with silence going in, what comes out is the loop
  for (int i = 0; i < 600; ++i, ++blocks) {
    host.block(0.0f);
    for (float s : host.outL) loudest = std::max(loudest, std::fabs(s));
  }
  EXPECT_GT(loudest, 0.2f);

  // A click at every beat and its note-off half a beat later, on channel 1, note 84.
  const double beats = blocks * kBlock / (44100.0 * 60.0 / 102.5);
  int clicks = 0, releases = 0;
  for (const SentNote& n : notesFromPlugin) {
    EXPECT_EQ(n.status, 0x90);
    EXPECT_EQ(n.data1, 84);
    EXPECT_EQ(n.deltaFrames, 0);
    EXPECT_EQ(n.byteSize, 24);
    (n.data2 > 0 ? clicks : releases) += 1;
  }
  EXPECT_NEAR(clicks, beats, 2.0);
  EXPECT_NEAR(releases, clicks, 1.0);
}

}  // namespace
