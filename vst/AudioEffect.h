// The effect base class: owns the AEffect record a host sees and turns the host's calls through
// its function pointers into virtual calls. No looper logic lives here.
#pragma once

#include <atomic>
#include <cstdint>

#include "vst/VstAbi.h"

class AEffEditor;

// Bounds of the texts we copy into host buffers (terminator not counted). The interface's nominal
// limits are smaller, but every host in use gives larger buffers and our names are longer.
constexpr int32_t kTapirMaxParamTextLength = 63;
constexpr int32_t kTapirMaxProgramNameLength = 23;
constexpr int32_t kTapirMaxNameLength = 63;

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
  virtual ~AudioEffect();  // deletes the editor
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  AEffect* getAeffect() { return &cEffect; }
  AEffEditor* getEditor() const { return editor; }
  // [UI thread] Attaches the editor (owned from now on) and tells the host there is one.
  void setEditor(AEffEditor* newEditor);

  // [any thread] The host's dispatcher, after the trampoline; one switch over the opcodes.
  virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

  // [life cycle]
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { hostSampleRate = rate; }
  virtual void setBlockSize(int32_t size) { hostBlockSize = size; }

  // [any thread] Parameters.
  virtual void setParameter(int32_t, float) {}
  virtual float getParameter(int32_t) { return 0.0f; }
  // [any thread] Runs setParameter to completion, then tells the host (audioMasterAutomate).
  virtual void setParameterAutomated(int32_t index, float value);
  virtual void getParameterLabel(int32_t, char* label) { label[0] = '\0'; }
  virtual void getParameterDisplay(int32_t, char* text) { text[0] = '\0'; }
  virtual void getParameterName(int32_t, char* text) { text[0] = '\0'; }

  // Programs: [any thread] which one is current (a host may change it from its audio thread);
  // [UI thread] their names.
  virtual int32_t getProgram() { return curProgram; }
  virtual void setProgram(int32_t program) { curProgram = program; }
  virtual void setProgramName(char*) {}
  virtual void getProgramName(char* name) { name[0] = '\0'; }

  // [audio] Audio.
  virtual void process(float** inputs, float** outputs, int32_t sampleFrames);
  virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames);

  // Set-up helpers for the constructor.
  void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
  void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
  void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
  void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }
  void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

  float getSampleRate() const { return hostSampleRate; }
  int32_t getBlockSize() const { return hostBlockSize; }
  audioMasterCallback getAudioMaster() const { return audioMaster; }

  // [any thread] Calls the host, or answers 0 when there is none.
  intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);

 protected:
  void setFlag(int32_t flag, bool state) {
    cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
  }

  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  float hostSampleRate = 44100.0f;
  int32_t hostBlockSize = 1024;
  int32_t numPrograms;
  int32_t numParams;
  std::atomic<int32_t> curProgram{0};  // read and set by any thread
  AEffect cEffect{};
};
