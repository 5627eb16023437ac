// The VST 2 editor: a thin shell that attaches a toolkit editor panel (in no format) to the effect
// and forwards the host's editor calls to it, translating the VST 2 records (the rectangle, the
// key) into the toolkit's own. The LV2 UI does the same for LV2 hosts.
#pragma once

#include <memory>

#include "gui/FrameEditor.h"
#include "vst/AEffEditor.h"

class PanelEditor : public AEffEditor {
 public:
  // [UI thread] Attaches itself to the effect, which owns it (and with it the panel) from now on.
  PanelEditor(AudioEffect* effect, std::unique_ptr<FrameEditor> panel);

  bool getRect(ERect** rect) override;                     // [UI thread] the panel's size
  bool open(void* parentWindow) override;                  // [UI thread]
  void close() override;                                   // [UI thread]
  void idle() override;                                    // [UI thread]
  bool onKeyDown(VstKeyCode& key) override;                // [UI thread]
  void setParameter(int32_t index, float value) override;  // [any thread]

  FrameEditor& getPanel() const { return *panel; }

 private:
  std::unique_ptr<FrameEditor> panel;
  ERect rect{0, 0, 0, 0};
};
