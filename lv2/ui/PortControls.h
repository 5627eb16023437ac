// The looper's controls as the LV2 UI sees them: no instance, only ports. Values and read-outs
// come in as port events; the user's writes go out through the host's port writes, and loop files
// as patch:Set messages on the plug-in's control port. The editor binds to this as it binds to the
// VST 2 effect.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "lv2/PortLayout.h"
#include "lv2/Uris.h"
#include "editor/LooperControls.h"

class PortControls : public LooperControls {
 public:
  PortControls(LV2UI_Write_Function writer, LV2UI_Controller owner, const LV2_URID_Map* urids, double sampleRate);

  // [UI thread] A port's value from the host (a control port's float).
  void portEvent(uint32_t port, float value);
  // [UI thread] An event the plug-in sent on its notify port (`format` atom:eventTransfer): a
  // patch:Set of its file refusal is kept for fileRefusal(); anything else is let be.
  void atomEvent(uint32_t port, uint32_t format, uint32_t size, const void* buffer);
  // [UI thread] Ends the button presses of the last idle: a button port goes back to 0 only after
  // the plug-in has had a block to see it pressed.
  void idle();

  float value(int32_t index) override;
  void displayText(int32_t index, char* text, size_t size) override;
  void labelText(int32_t index, char* text, size_t size) override;
  void write(int32_t index, float value) override;
  void command(int32_t index, float value) override;
  int32_t key(int32_t character) override;
  float status(int32_t readOut) override;
  double sampleRate() override { return rate; }
  // [UI thread] As the plug-in last told it on its notify port (nothing before it has told any).
  const char* fileRefusal() override { return refusal[0] ? refusal : nullptr; }
  // [UI thread] Asks the plug-in to tell the last outcome again (a patch:Get): a UI opened after
  // a refusal shows it without waiting for the next load or save.
  void askForFileOutcome();

 private:
  LooperNow looperNow();
  void writePort(uint32_t port, float portValue);
  void press(uint32_t port);
  void sendFile(bool save);
  // Writes a patch message about `property` to the plug-in's control port: a patch:Set of `path`,
  // or a patch:Get when there is none.
  void sendPatch(LV2_URID property, const char* path);

  LV2UI_Write_Function writeFunction;
  LV2UI_Controller controller;
  LooperUris uris;
  const LV2_URID_Map* map;
  double rate;
  std::array<std::atomic<float>, lv2port::kNumPorts> ports{};
  std::vector<uint32_t> pressed;  // button ports to release at the next idle
  char refusal[256] = {};         // "" when the last load or save went through
};
