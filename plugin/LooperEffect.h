// Curly Tapir as a VST 2 effect: one per plug-in instance. It translates between the VST 2
// interface and the LooperProcessor it wraps (processor/), and does nothing else: every operation
// below forwards. The processor's comments say what each one does and on which thread it acts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "processor/LooperProcessor.h"
#include "vst/AudioEffectX.h"

class LooperEffect : public AudioEffectX, private ProcessorHost {
 public:
  explicit LooperEffect(audioMasterCallback audioMaster);
  ~LooperEffect() override;

  // True when every buffer could be allocated; the entry point refuses an instance that is not.
  bool isComplete() const { return looper.isComplete(); }
  // The looper this effect wraps.
  LooperProcessor& processor() { return looper; }
  const LooperProcessor& processor() const { return looper; }

  // --- VST operations ---------------------------------------------------------------------
  void setParameter(int32_t index, float value) override;  // [any thread]
  float getParameter(int32_t index) override { return looper.getParameter(index); }  // [any thread]
  void process(float** inputs, float** outputs, int32_t sampleFrames) override {  // [audio]
    looper.process(inputs, outputs, sampleFrames);
  }
  void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override {  // [audio]
    looper.processReplacing(inputs, outputs, sampleFrames);
  }
  int32_t getProgram() override { return looper.program(); }                // [any thread]
  void setProgram(int32_t program) override;                                // [any thread]
  void setProgramName(char* name) override { looper.setProgramName(name); }  // [UI thread]
  void getProgramName(char* name) override { looper.getProgramName(name); }  // [UI thread]
  void getParameterLabel(int32_t index, char* label) override { looper.getParameterLabel(index, label); }  // [any thread]
  void getParameterDisplay(int32_t index, char* text) override { looper.getParameterDisplay(index, text); }  // [any thread]
  void getParameterName(int32_t index, char* text) override { looper.getParameterName(index, text); }  // [any thread]
  void resume() override;                             // [life cycle]
  void suspend() override { looper.suspend(); }       // [life cycle]
  int32_t processEvents(VstEvents* events) override;  // [audio]
  int32_t getPlugCategory() override { return kPlugCategEffect; }
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  int32_t getVendorVersion() override { return 1000; }
  int32_t canDo(char* text) override;

  // --- Own operations (not reachable by the host directly) ---------------------------------
  virtual void tap(float value) { looper.tap(value); }  // [any thread] tap tempo
  // [not audio] Appends text and (labelOnly 0) the engine state to this
  // instance's debug file; the "Record Mode" text is left in text, cut to textSize.
  virtual void debugDump(char* text, size_t textSize, int32_t labelOnly) {
    looper.debugDump(text, textSize, labelOnly);
  }
  // [engine owner] Hands a time record to the host.
  virtual intptr_t sendTimeInfo(VstTimeInfo* record) { return callHost(audioMasterSetTime, 0, 0, record); }
  virtual void resetLoop(int32_t mode) { looper.resetLoop(mode); }          // [any thread] 2 deferred, else full
  virtual void recordPress(float value) { looper.recordPress(value); }      // [any thread]
  // [engine owner] One MIDI event to the host.
  virtual void sendMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t data3);
  virtual bool loadWav(const char* path);  // [not audio] null: the beat sample
  virtual bool writeWav(const char* path) { return looper.saveLoop(path); }  // [not audio]

 private:
  // ProcessorHost: what the looper asks of the VST host.
  const TimeLine* hostTimeLine() override;
  void publishTimeLine(const TimeLine& line) override;
  void sendMidi(const MidiMessage& message) override;
  void automate(int32_t index, float value) override;
  void parameterChanged(int32_t index, float value) override;
  int32_t maximumBlockSize() override { return getBlockSize(); }

  void chooseFileAndRun(int32_t command);

  LooperProcessor looper;
  TimeLine hostTime;  // the host's last time record, translated (engine owner only)
  bool beatSampleLoadTried = false;
};
