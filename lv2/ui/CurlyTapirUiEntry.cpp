// The LV2 X11 UI of CurlyTapirUI.so: the looper's own editor in the host's window, bound to the
// plug-in through port writes and port events (no instance access), run by the host's idle calls.
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>
#include <new>

#include "editor/LooperEditor.h"
#include "gui/platform/PlatformWindow.h"
#include "lv2/PortMapping.h"
#include "lv2/Turtle.h"
#include "lv2/ui/PortControls.h"

namespace {

struct LooperUi {
  PortControls* controls = nullptr;  // owned by the editor
  std::unique_ptr<LooperEditor> editor;
};

const void* feature(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i)
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  return nullptr;
}

// The host's sample rate among its options, for the fade length the editor shows; 48 kHz if none.
double sampleRateOf(const LV2_Feature* const* features, const LV2_URID_Map* map) {
  const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
  LV2_URID key = map->map(map->handle, LV2_PARAMETERS__sampleRate);
  LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
  for (const LV2_Options_Option* o = options; o && o->key; ++o)
    if (o->key == key && o->type == floatType && o->value) return *static_cast<const float*>(o->value);
  return 48000.0;
}

// [UI thread]
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
  void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
  if (!map || !parent) return nullptr;
  auto* ui = new (std::nothrow) LooperUi;
  if (!ui) return nullptr;
  auto controls = std::make_unique<PortControls>(write, controller, map, sampleRateOf(features, map));
  ui->controls = controls.get();
  controls->askForFileOutcome();
  ui->editor = std::make_unique<LooperEditor>(std::move(controls));
  if (!ui->editor->open(parent) || !ui->editor->getFrame() || !ui->editor->getFrame()->getPlatformWindow()) {
    delete ui;
    return nullptr;
  }
  *widget = ui->editor->getFrame()->getPlatformWindow()->nativeHandle();
  const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
  if (resize) resize->ui_resize(resize->handle, LooperEditor::kWidth, LooperEditor::kHeight);
  return ui;
}

// [UI thread]
void cleanup(LV2UI_Handle handle) {
  auto* ui = static_cast<LooperUi*>(handle);
  ui->editor->close();
  delete ui;
}

// [UI thread] A control port's value: kept for the controls, and a parameter shown by the editor
// as a write of the looper's value. The plug-in's notify events go to the controls.
void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  auto* ui = static_cast<LooperUi*>(handle);
  if (format != 0) {
    ui->controls->atomEvent(port, format, size, buffer);
    return;
  }
  if (size != sizeof(float)) return;
  float portValue = *static_cast<const float*>(buffer);
  ui->controls->portEvent(port, portValue);
  if (port < static_cast<uint32_t>(kNumParameters)) {
    auto index = static_cast<int32_t>(port);
    ui->editor->setParameter(index, lv2port::valueOfPort(index, portValue));
  }
}

// [UI thread] The host's idle call: button releases, then the editor's own idle.
int idle(LV2UI_Handle handle) {
  auto* ui = static_cast<LooperUi*>(handle);
  ui->controls->idle();
  ui->editor->idle();
  return 0;
}

const void* extensionData(const char* uri) {
  static const LV2UI_Idle_Interface idleInterface = {idle};
  if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
  return nullptr;
}

const LV2UI_Descriptor kDescriptor = {lv2turtle::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

// [any thread]
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
