// A host for in-process tests: answers the plug-in's callbacks and records what the plug-in sent.
// One FakeHost is current at a time (the callback has no other way to find its host during the
// effect's construction); make it the first member of a fixture.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/LooperEffect.h"
#include "support/HostRecords.h"
#include "vst/VstAbi.h"

struct FakeHost {
  using Automation = host_records::Automation;
  using Midi = host_records::Midi;

  intptr_t version = 2400;                 // answer to audioMasterVersion (0: a host too old)
  std::optional<VstTimeInfo> hostTime;      // answer to audioMasterGetTime (none: null)
  std::string fileToChoose;                 // answer to the file selector ("" cancels)
  bool offersFileSelector = true;

  std::vector<Automation> automation;
  std::vector<Midi> midi;
  std::vector<VstTimeInfo> publishedTimes;  // audioMasterSetTime records
  std::vector<std::string> fileSelectorTitles;
  uint32_t blocks = 0;

  FakeHost() { current() = this; }
  ~FakeHost() {
    if (current() == this) current() = nullptr;
  }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  static FakeHost*& current() {
    static FakeHost* host = nullptr;
    return host;
  }

  static intptr_t VSTCALLBACK callback(AEffect*, int32_t opcode, int32_t index, intptr_t value,
                                       void* ptr, float opt) {
    FakeHost* host = current();
    if (!host) return 0;
    return host->answer(opcode, index, value, ptr, opt);
  }

  intptr_t answer(int32_t opcode, int32_t index, intptr_t, void* ptr, float opt) {
    switch (opcode) {
      case audioMasterVersion: return version;
      case audioMasterAutomate: automation.push_back({index, opt}); return 1;
      case audioMasterGetTime: return hostTime ? reinterpret_cast<intptr_t>(&*hostTime) : 0;
      case audioMasterSetTime:
        if (ptr) publishedTimes.push_back(*static_cast<VstTimeInfo*>(ptr));
        return 1;
      case audioMasterProcessEvents: recordEvents(static_cast<VstEvents*>(ptr)); return 1;
      case audioMasterCanDo: {
        const char* what = static_cast<const char*>(ptr);
        bool selector = what && (std::strcmp(what, "openFileSelector") == 0 ||
                                 std::strcmp(what, "closeFileSelector") == 0);
        return selector && offersFileSelector ? 1 : 0;
      }
      case audioMasterOpenFileSelector: {
        auto* request = static_cast<VstFileSelect*>(ptr);
        fileSelectorTitles.emplace_back(request->title);
        if (fileToChoose.empty() || !request->returnPath) return 0;
        std::strncpy(request->returnPath, fileToChoose.c_str(),
                     static_cast<size_t>(request->sizeReturnPath) - 1);
        return 1;
      }
      case audioMasterCloseFileSelector: return 1;
      default: return 0;
    }
  }

  void recordEvents(VstEvents* events) {
    if (!events) return;
    for (int32_t i = 0; i < events->numEvents; ++i) {
      auto* e = reinterpret_cast<VstMidiEvent*>(events->events[i]);
      if (!e || e->type != kVstMidiType) continue;
      midi.push_back({static_cast<uint8_t>(e->midiData[0]), static_cast<uint8_t>(e->midiData[1]),
                      static_cast<uint8_t>(e->midiData[2]), static_cast<uint8_t>(e->midiData[3]),
                      e->deltaFrames, blocks});
    }
  }

  // A transport record for the synchronised modes.
  static VstTimeInfo timeAt(double tempo, double ppqPos, bool playing) {
    VstTimeInfo t{};
    t.sampleRate = 44100.0;
    t.tempo = tempo;
    t.ppqPos = ppqPos;
    t.timeSigNumerator = t.timeSigDenominator = 4;
    t.flags = kVstTempoValid | kVstPpqPosValid | (playing ? kVstTransportPlaying : 0);
    return t;
  }
};

// Runs blocks of audio through an effect with a constant stereo input; keeps the last outputs.
struct BlockRunner {
  LooperEffect& fx;
  FakeHost& host;
  std::vector<float> inL, inR, outL, outR, outMet;

  BlockRunner(LooperEffect& effect, FakeHost& fakeHost) : fx(effect), host(fakeHost) {}

  // Processes `frames` samples with input left = right = `level` (or the given signals).
  void run(int32_t frames, float level = 0.0f) {
    inL.assign(static_cast<size_t>(frames), level);
    inR.assign(static_cast<size_t>(frames), level);
    process(frames);
  }
  void process(int32_t frames) {
    outL.assign(static_cast<size_t>(frames), 0.0f);
    outR.assign(static_cast<size_t>(frames), 0.0f);
    outMet.assign(static_cast<size_t>(frames), 0.0f);
    float* in[2] = {inL.data(), inR.data()};
    float* out[3] = {outL.data(), outR.data(), outMet.data()};
    fx.processReplacing(in, out, frames);
    ++host.blocks;
  }
};
