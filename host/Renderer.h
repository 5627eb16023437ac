// The block loop of a render: events at their exact sample, the plug-in's audio, the output file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostSession.h"
#include "host/RenderOptions.h"
#include "host/Script.h"
#include "host/WavFile.h"

namespace host {

// The MIDI events handed to the plug-in for one block; the storage outlives the block's audio,
// because a plug-in may keep the pointers until its process call returns.
class MidiBatch {
 public:
  void add(const unsigned char bytes[3], int32_t deltaFrames) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = static_cast<int32_t>(sizeof(VstMidiEvent));
    e.deltaFrames = deltaFrames;
    e.midiData[0] = static_cast<char>(bytes[0]);
    e.midiData[1] = static_cast<char>(bytes[1]);
    e.midiData[2] = static_cast<char>(bytes[2]);
    midi.push_back(e);
  }
  bool empty() const { return midi.empty(); }
  void clear() { midi.clear(); }

  VstEvents* list() {
    size_t pointers = midi.size() > 2 ? midi.size() - 2 : 0;
    storage.assign(sizeof(VstEvents) + pointers * sizeof(VstEvent*), 0);
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = static_cast<int32_t>(midi.size());
    for (size_t i = 0; i < midi.size(); ++i) events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    return events;
  }

 private:
  std::vector<VstMidiEvent> midi;
  std::vector<unsigned char> storage;
};

// Runs the input through the plug-in from the first sample to `length`, applying the script's
// events where they belong, and writes every output channel.
class Renderer {
 public:
  Renderer(const RenderOptions& options, HostSession& session, const WavAudio& input, int64_t length)
      : opts(options), host(session), fx(session.effect()), in(input), total(length) {}

  bool run(const std::vector<ScriptEvent>& events, WavWriter& out, std::string& error);
  // Largest magnitude of each output, and the count of NaN or infinite output samples.
  const std::vector<float>& peaks() const { return peak; }
  int64_t nonFiniteSamples() const { return nonFinite; }

 private:
  void prepareBuffers();
  void applyEvent(const ScriptEvent& e);
  int64_t blockEnd(int64_t position, size_t& next, const std::vector<ScriptEvent>& events);
  void fillInput(int64_t at, int32_t frames);
  void processBlock(int32_t frames);
  bool emitBlock(int32_t frames, WavWriter& out, std::string& error);
  void logWatch();
  void reportProgress(int64_t done);

  const RenderOptions& opts;
  HostSession& host;
  AEffect* fx;
  const WavAudio& in;
  int64_t total;
  MidiBatch midi;
  std::vector<std::vector<float>> inputs, outputs;
  std::vector<float*> inputPointers, outputPointers;
  std::vector<float> interleaved;
  std::vector<float> peak;
  int64_t nonFinite = 0;
  int lastProgressTenth = 0;
};

}  // namespace host
