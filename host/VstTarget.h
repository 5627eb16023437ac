// A VST 2 effect as a render target: parameters through setParameter, MIDI through
// effProcessEvents, files through the plug-in's own file request answered by the host.
#pragma once

#include <memory>
#include <vector>

#include "host/HostSession.h"
#include "host/RenderTarget.h"

namespace host {

// The MIDI events handed to the plug-in for one block; the storage outlives the block's audio,
// because a plug-in may keep the pointers until its process call returns.
class MidiBatch {
 public:
  void add(const unsigned char bytes[3], int32_t deltaFrames);
  bool empty() const { return midi.empty(); }
  void clear() { midi.clear(); }
  VstEvents* list();

 private:
  std::vector<VstMidiEvent> midi;
  std::vector<unsigned char> storage;
};

class VstTarget : public RenderTarget {
 public:
  explicit VstTarget(HostSession& session) : host(session), fx(session.effect()) {}

  int32_t numInputs() const override { return fx->numInputs; }
  int32_t numOutputs() const override { return fx->numOutputs; }
  int32_t numPrograms() const override { return fx->numPrograms; }
  std::optional<int32_t> findParameter(const std::string& name, std::string& why) override;
  void setParameter(int32_t index, float value) override;
  void selectProgram(int32_t program) override;
  std::optional<float> readParameter(int32_t index) override;
  void addMidi(const unsigned char bytes[3], int32_t offset) override { midi.add(bytes, offset); }
  bool fileCommand(bool load, int32_t index, const std::string& path) override;
  void start() override;
  void stop() override;
  void process(float** inputs, float** outputs, int32_t frames) override;

 private:
  HostSession& host;
  AEffect* fx;
  MidiBatch midi;
};

}  // namespace host
