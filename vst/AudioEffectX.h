// The extended effect base: events, time information, names, capabilities.
#pragma once

#include "vst/AudioEffect.h"

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);

  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

  // [audio] The block's events; answer 1 when taken.
  virtual int32_t processEvents(VstEvents*) { return 0; }
  // [UI thread] Identity and capabilities.
  virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
  virtual bool getEffectName(char*) { return false; }
  virtual bool getVendorString(char*) { return false; }
  virtual bool getProductString(char*) { return false; }
  virtual int32_t getVendorVersion() { return 0; }
  virtual int32_t canDo(char*) { return 0; }
  virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }

  // [any thread] Host services.
  VstTimeInfo* getTimeInfo(int32_t filter);
  bool sendVstEventsToHost(VstEvents* events);
  bool canHostDo(const char* text);
};
