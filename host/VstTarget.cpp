/*
 * Drives a VST 2 effect through its AEffect function pointers and the session's dispatcher, behind
 * the common render-target calls. MIDI added during a block collects in a MidiBatch, goes to the
 * plug-in through effProcessEvents just before the audio call, and is cleared afterwards. start
 * comes before process calls and stop after them; fileCommand suspends and resumes the effect
 * around its own parameter write.
 */
#include "host/VstTarget.h"

namespace host {

void MidiBatch::add(const unsigned char bytes[3], int32_t deltaFrames) {
  VstMidiEvent e{};
  e.type = kVstMidiType;
  e.byteSize = static_cast<int32_t>(sizeof(VstMidiEvent));
  e.deltaFrames = deltaFrames;
  e.midiData[0] = static_cast<char>(bytes[0]);
  e.midiData[1] = static_cast<char>(bytes[1]);
  e.midiData[2] = static_cast<char>(bytes[2]);
  midi.push_back(e);
}

VstEvents* MidiBatch::list() {
  // The event list struct is taken to hold two pointers already, so only events past the second
  // need extra room: 5 events add 3 pointers.
  size_t pointers = midi.size() > 2 ? midi.size() - 2 : 0;
  storage.assign(sizeof(VstEvents) + pointers * sizeof(VstEvent*), 0);
  auto* events = reinterpret_cast<VstEvents*>(storage.data());
  events->numEvents = static_cast<int32_t>(midi.size());
  // The pointers aim into midi, so the list stays valid only until the next add or clear.
  for (size_t i = 0; i < midi.size(); ++i) events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
  return events;
}

std::optional<int32_t> VstTarget::findParameter(const std::string& name, std::string& why) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < fx->numParams; ++i) names.push_back(host.text(effGetParamName, i));
  return findByName(names, name, why);
}

void VstTarget::setParameter(int32_t index, float value) {
  if (fx->setParameter) fx->setParameter(fx, index, value);
}

void VstTarget::selectProgram(int32_t program) {
  host.dispatch(effBeginSetProgram);
  host.dispatch(effSetProgram, 0, program);
  host.dispatch(effEndSetProgram);
}

std::optional<float> VstTarget::readParameter(int32_t index) {
  if (!fx->getParameter) return std::nullopt;
  return fx->getParameter(fx, index);
}

// A person choosing a file works a dialog while the host stands still: the plug-in is suspended
// for the command, so that it does the file work at once, off its audio path, and the render stays
// the same from run to run.
bool VstTarget::fileCommand(bool load, int32_t index, const std::string& path) {
  host.offerFile(path, load ? kVstFileLoad : kVstFileSave);
  host.dispatch(effMainsChanged, 0, 0);
  // The write of 1.0 is the command itself; whether the plug-in took the offered path is read back
  // after it resumes.
  if (fx->setParameter) fx->setParameter(fx, index, 1.0f);
  host.dispatch(effMainsChanged, 0, 1);
  bool taken = host.fileOfferTaken();
  host.withdrawFile();
  return taken;
}

void VstTarget::start() {
  host.dispatch(effMainsChanged, 0, 1);  // resume
  host.dispatch(effStartProcess);
}

void VstTarget::stop() {
  host.dispatch(effStopProcess);
  host.dispatch(effMainsChanged, 0, 0);  // suspend
}

void VstTarget::process(float** inputs, float** outputs, int32_t frames) {
  if (!midi.empty()) host.dispatch(effProcessEvents, 0, 0, midi.list());
  host.setInsideProcess(true);
  // processReplacing is used only when the flag claims it and the pointer is set; otherwise
  // process, if present.
  bool replacing = (fx->flags & effFlagsCanReplacing) && fx->processReplacing;
  if (replacing) fx->processReplacing(fx, inputs, outputs, frames);
  else if (fx->process) fx->process(fx, inputs, outputs, frames);
  host.setInsideProcess(false);
  midi.clear();
}

}  // namespace host
