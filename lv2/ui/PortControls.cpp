/*
 * Implements LooperControls for the LV2 UI, where the editor reaches the plug-in only through
 * ports. Float port events are stored in the ports array, and value, status and looperNow read
 * them back, converting parameter ports into parameter values. write and press go out through
 * writePort, which updates the array and then calls the host's write function. A pressed button is
 * written as 1 and queued in pressed until idle writes it back to 0. File loads and saves, and the
 * request for the last refusal, go out as patch atoms built by sendPatch; atomEvent keeps the
 * refusal text the plug-in sends back.
 */
#include "lv2/ui/PortControls.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/KeyboardCommands.h"
#include "gui/CFileSelector.h"
#include "lv2/BoundedAtoms.h"
#include "lv2/PortMapping.h"
#include "engine/ParameterRules.h"
#include "processor/ParameterTable.h"

namespace {

bool isParameter(int32_t index) { return index >= 0 && index < kNumParameters; }
bool isButton(int32_t index) {
  return isParameter(index) && lv2port::parameterPort(index).kind == lv2port::PortKind::Trigger;
}

}  // namespace

PortControls::PortControls(LV2UI_Write_Function writer, LV2UI_Controller owner, const LV2_URID_Map* urids,
                           double sampleRate)
    : writeFunction(writer), controller(owner), uris(urids), map(urids), rate(sampleRate) {}

void PortControls::portEvent(uint32_t port, float portValue) {
  // Port numbers outside the layout are ignored, so a host event for an unknown index never writes
  // past the array.
  if (port < lv2port::kNumPorts) ports[port].store(portValue, std::memory_order_relaxed);
}

void PortControls::atomEvent(uint32_t port, uint32_t format, uint32_t size, const void* buffer) {
  // Only atom events from the notify port are read. The size check lets the atom header be read,
  // and the total-size check below keeps the whole object within the bytes passed in.
  if (port != lv2port::kAtomOut || format != uris.atomEventTransfer || size < sizeof(LV2_Atom)) return;
  const auto* atom = static_cast<const LV2_Atom*>(buffer);
  if (atom->type != uris.atomObject || lv2_atom_total_size(atom) > size) return;
  const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
  // hasBody confirms that the object body fits before otype is read.
  if (!boundedatom::hasBody(atom, sizeof(LV2_Atom_Object_Body)) || object->body.otype != uris.patchSet) return;
  const LV2_Atom *property = nullptr, *value = nullptr;
  boundedatom::objectGet(*object, {{uris.patchProperty, &property}, {uris.patchValue, &value}});
  if (!property || property->type != uris.atomUrid || !boundedatom::hasBody(property, sizeof(LV2_URID))) return;
  if (!value || value->type != uris.atomString) return;
  if (reinterpret_cast<const LV2_Atom_URID*>(property)->body != uris.fileRefusal) return;
  const auto* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
  // Copies up to the first null, at most the atom's size and at most 255 bytes, then adds a
  // terminator; for example, a 300-byte text keeps its first 255 bytes. An empty text leaves
  // refusal empty, and fileRefusal then returns nullptr.
  const size_t length = strnlen(text, std::min<size_t>(value->size, sizeof refusal - 1));
  std::memcpy(refusal, text, length);
  refusal[length] = '\0';
}

// Passing no path makes sendPatch build a patch:Get of the refusal instead of a Set.
void PortControls::askForFileOutcome() { sendPatch(uris.fileRefusal, nullptr); }

void PortControls::sendPatch(LV2_URID property, const char* path) {
  uint8_t buffer[2048];
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(map));
  lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
  LV2_Atom_Forge_Frame frame;
  auto* message =
      reinterpret_cast<LV2_Atom*>(lv2_atom_forge_object(&forge, &frame, 0, path ? uris.patchSet : uris.patchGet));
  lv2_atom_forge_key(&forge, uris.patchProperty);
  lv2_atom_forge_urid(&forge, property);
  if (path) {
    lv2_atom_forge_key(&forge, uris.patchValue);
    // The length passed includes the terminating null.
    lv2_atom_forge_path(&forge, path, static_cast<uint32_t>(std::strlen(path) + 1));
  }
  // pop closes the object so that its size covers the keys written inside it.
  lv2_atom_forge_pop(&forge, &frame);
  if (!message) return;
  writeFunction(controller, lv2port::kAtomIn, lv2_atom_total_size(message), uris.atomEventTransfer, message);
}

void PortControls::idle() {
  // Each port pressed since the last idle is written back to 0; a port pressed twice in that time
  // is released twice.
  for (uint32_t port : pressed) writePort(port, 0.0f);
  pressed.clear();
}

float PortControls::value(int32_t index) {
  if (!isParameter(index)) return 0.0f;
  // Non-parameter indices read as 0. valueOfPort turns the stored port value back into the
  // parameter value the editor uses.
  return lv2port::valueOfPort(index, ports[static_cast<size_t>(index)].load(std::memory_order_relaxed));
}

// What the parameter table's texts show beside the values, as far as the plug-in's ports tell it:
// the beats and tempo from its output ports, the fade from the value at the UI's rate, recording
// from the record lamp (which goes out while a reset skips the loop being recorded).
LooperNow PortControls::looperNow() {
  LooperNow now;
  now.sampleRate = rate;
  // A negative beat count is clamped to 0 first, because converting a negative float to uint32_t
  // is undefined.
  now.beats = static_cast<uint32_t>(std::fmax(0.0f, ports[lv2port::kBeatsOut].load(std::memory_order_relaxed)));
  now.bpm = ports[lv2port::kTempoOut].load(std::memory_order_relaxed);
  now.fadeLength = fadeLengthOf(value(kFadeTime), rate);
  now.isRecording = status(kStatusRecordLight) >= 0.5f;
  now.midiNotes = value(kMidiNotesOrCCs) >= 0.5f;
  return now;
}

void PortControls::displayText(int32_t index, char* text, size_t size) {
  if (size == 0) return;
  // size - 1 leaves room for the terminator; a zero size returns early, since size - 1 would wrap
  // around.
  parameterDisplay(index, value(index), looperNow(), text, static_cast<int32_t>(size - 1));
}

void PortControls::labelText(int32_t index, char* text, size_t size) {
  if (size == 0) return;
  parameterLabel(index, value(index), looperNow(), text, static_cast<int32_t>(size - 1));
}

void PortControls::write(int32_t index, float v) {
  if (!isParameter(index)) return;
  // A button write of 0.5 or less is dropped, so a button's only release is the one idle() writes.
  if (isButton(index)) {
    if (v > 0.5f) press(static_cast<uint32_t>(index));  // its release comes at the next idle
    return;
  }
  writePort(static_cast<uint32_t>(index), lv2port::portOfValue(index, v));
}

void PortControls::command(int32_t index, float v) {
  // Tap presses whatever v is, while load and save need v above 0.5 before they open the file
  // selector.
  if (index == kTapCommand) press(lv2port::kTap);
  else if ((index == kLoadCommand || index == kSaveCommand) && v > 0.5f) sendFile(index == kSaveCommand);
}

int32_t PortControls::key(int32_t character) {
  KeyCommand command = keyCommandFor(character);
  if (command.index < 0) return -1;
  // Pause is flipped from its current value: 0.5 or more writes 0, and anything below writes 1.
  if (command.togglesPause) write(kPause, value(kPause) >= 0.5f ? 0.0f : 1.0f);
  else if (command.index == kTapCommand) press(lv2port::kTap);
  else write(command.index, command.value);
  return command.index;
}

float PortControls::status(int32_t readOut) {
  // Valid read-outs run from kFirstReadOut through kStatusTapCount; anything else reads as 0.
  // Values come back as the port holds them, with no conversion.
  if (readOut < static_cast<int32_t>(lv2port::kFirstReadOut) || readOut > kStatusTapCount) return 0.0f;
  return ports[static_cast<size_t>(readOut)].load(std::memory_order_relaxed);
}

void PortControls::writePort(uint32_t port, float portValue) {
  // The stored copy is updated before the host write, so value() reflects a write even before the
  // host echoes it back.
  ports[port].store(portValue, std::memory_order_relaxed);
  writeFunction(controller, port, sizeof portValue, 0, &portValue);
}

void PortControls::press(uint32_t port) {
  writePort(port, 1.0f);
  pressed.push_back(port);
}

// The file chosen goes to the plug-in as a patch:Set of its "Load loop" or "Save loop" path; its
// worker reads or writes the file off the audio thread.
void PortControls::sendFile(bool save) {
  CFileRequest request;
  request.save = save;
  request.title = save ? "Save this loop to a .wav file" : "Load a loop from a .wav file";
  request.types = {{"Wave File", "wav"}};
  const std::string path = CFileSelector::run(request);
  // An empty path sends nothing.
  if (path.empty()) return;

  sendPatch(save ? uris.saveLoop : uris.loadLoop, path.c_str());
}
