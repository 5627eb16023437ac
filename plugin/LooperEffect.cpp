// The VST 2 effect: construction, identity and capabilities, and the translation between VST 2
// records and the looper's own.
#include "plugin/LooperEffect.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "plugin/FileSelection.h"
#include "plugin/PluginModule.h"
#include "plugin/VstMidiList.h"
#include "plugin/VstTimeLine.h"
#include "vst/AEffEditor.h"
#include "vst/VstStrings.h"

LooperEffect::LooperEffect(audioMasterCallback master)
    : AudioEffectX(master, kNumPrograms, kNumParameters), looper(*this) {
  canMono(true);
  canProcessReplacing(true);
  setNumInputs(2);
  setNumOutputs(3);
  setUniqueID(vstFourCC('C', 'u', 'T', 'a'));
  // Incomplete: the entry point refuses it. The entry point attaches the editor.
}

LooperEffect::~LooperEffect() {
  if (editor) editor->close();  // a window left open: its refresh timer reads this effect
}

void LooperEffect::setParameter(int32_t index, float value) {
  if ((index == kLoadCommand || index == kSaveCommand) && value > 0.5f) chooseFileAndRun(index);
  looper.setParameter(index, value);
}

void LooperEffect::setProgram(int32_t program) {
  looper.setProgram(program);
  curProgram = looper.program();
}

void LooperEffect::resume() {
  looper.changeSampleRate(getSampleRate());
  if (!beatSampleLoadTried) {
    loadWav(nullptr);
    beatSampleLoadTried = true;
  }
  looper.resume();
}

bool LooperEffect::loadWav(const char* path) {
  if (path) return looper.loadLoop(path);
  return looper.loadBeatSample((pluginModuleDirectory() + kBeatSampleFileName).c_str());
}

// [UI thread] The load and save commands: the user chooses a file, then it is read or written.
void LooperEffect::chooseFileAndRun(int32_t command) {
  const bool load = command == kLoadCommand;
  char path[1024] = {};
  if (!runFileSelector(this, load, path, sizeof(path))) return;
  if (load) loadWav(path);
  else writeWav(path);
}

int32_t LooperEffect::processEvents(VstEvents* events) {
  // Translated in batches on the stack: the audio thread allocates nothing.
  constexpr int32_t kBatch = 256;
  MidiMessage batch[kBatch];
  const bool readable = events && events->numEvents > 0 && events->numEvents <= kMaxEventsPerList;
  const int32_t count = readable ? events->numEvents : 0;
  int32_t filled = 0;
  bool handedOver = false;
  for (int32_t i = 0; i < count; ++i) {
    const VstMidiEvent* midi = midiEventAt(events, i);
    if (!midi) continue;
    MidiMessage& m = batch[filled++];
    m.offset = midi->deltaFrames;
    m.status = static_cast<uint8_t>(midi->midiData[0]);
    m.data1 = static_cast<uint8_t>(midi->midiData[1]);
    m.data2 = static_cast<uint8_t>(midi->midiData[2]);
    if (filled == kBatch) {
      looper.receiveMidi(batch, filled);
      filled = 0;
      handedOver = true;
    }
  }
  // Called at least once: the first call of a block marks the audio thread (see the processor).
  if (filled > 0 || !handedOver) looper.receiveMidi(batch, filled);
  return 1;
}

// --- What the looper asks of the host -----------------------------------------------------------

const TimeLine* LooperEffect::hostTimeLine() {
  const VstTimeInfo* host = getTimeInfo(0xffff);
  if (!host) return nullptr;
  hostTime = vst_time::fromVst(*host);
  return &hostTime;
}

void LooperEffect::publishTimeLine(const TimeLine& line) {
  VstTimeInfo record = vst_time::toVst(line);
  sendTimeInfo(&record);
}

void LooperEffect::sendMidi(const MidiMessage& message) {
  sendMidiEvent(message.status, message.data1, message.data2, 0);
}

// One MIDI event, built on the stack, handed to the host at the start of the block.
void LooperEffect::sendMidiEvent(int32_t status, int32_t data1, int32_t data2, int32_t data3) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = kVstMidiEventByteSize;
  event.deltaFrames = 0;
  event.midiData[0] = static_cast<char>(status & 0xFF);
  event.midiData[1] = static_cast<char>(data1 & 0xFF);
  event.midiData[2] = static_cast<char>(data2 & 0xFF);
  event.midiData[3] = static_cast<char>(data3 & 0xFF);

  VstEvents list{};
  list.numEvents = 1;
  list.reserved = 0;
  list.events[0] = reinterpret_cast<VstEvent*>(&event);
  sendVstEventsToHost(&list);
}

void LooperEffect::automate(int32_t index, float value) {
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void LooperEffect::parameterChanged(int32_t index, float value) {
  if (editor) editor->setParameter(index, value);
}

// --- Identity ---------------------------------------------------------------------------------

bool LooperEffect::getEffectName(char* name) {
  vstStringCopy(name, "Curly Tapir", kVstMaxEffectNameLen - 1);
  return true;
}

bool LooperEffect::getProductString(char* text) {
  vstStringCopy(text, "Curly Tapir", kVstMaxProductStrLen - 1);
  return true;
}

bool LooperEffect::getVendorString(char* text) {
  vstStringCopy(text, "https://curlytapir.example.org", kVstMaxVendorStrLen - 1);
  return true;
}

int32_t LooperEffect::canDo(char* text) {
  static constexpr const char* kCanDo[] = {"sendVstMidiEvent",    "sendVstEvents",
                                          "receiveVstEvents",    "receiveVstMidiEvent",
                                          "receiveVstTimeInfo",  "sendVstTimeInfo"};
  if (!text) return -1;
  for (const char* can : kCanDo)
    if (std::strcmp(text, can) == 0) return 1;
  return -1;
}
