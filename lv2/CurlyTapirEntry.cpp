// The LV2 entry points of CurlyTapir.so: the descriptor, and the extension data (state and worker)
// forwarded to Lv2Looper.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <string>

#include "lv2/Lv2Looper.h"
#include "lv2/Turtle.h"

namespace {

Lv2Looper* looperOf(LV2_Handle instance) { return static_cast<Lv2Looper*>(instance); }

// [life cycle]
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char* bundlePath, const LV2_Feature* const* features) {
  return Lv2Looper::create(rate, bundlePath, features);
}

// [audio] or [life cycle], never beside run()
void connectPort(LV2_Handle instance, uint32_t port, void* data) { looperOf(instance)->connect(port, data); }

// [life cycle]
void activate(LV2_Handle instance) { looperOf(instance)->activate(); }

// [audio]
void run(LV2_Handle instance, uint32_t frames) { looperOf(instance)->run(frames); }

// [life cycle]
void deactivate(LV2_Handle instance) { looperOf(instance)->deactivate(); }

// [life cycle]
void cleanup(LV2_Handle instance) { delete looperOf(instance); }

// [not audio]: the host's worker thread
LV2_Worker_Status work(LV2_Handle instance, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                       uint32_t size, const void* data) {
  return looperOf(instance)->work(respond, handle, size, data);
}

// [audio]
LV2_Worker_Status workResponse(LV2_Handle instance, uint32_t size, const void* data) {
  return looperOf(instance)->workResponse(size, data);
}

// [not audio], also while run() goes on
LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const* features) {
  return looperOf(instance)->save(store, handle, features);
}

// [life cycle]
LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t, const LV2_Feature* const* features) {
  return looperOf(instance)->restore(retrieve, handle, features);
}

// [any thread]
const void* extensionData(const char* uri) {
  static const LV2_State_Interface state = {save, restore};
  static const LV2_Worker_Interface worker = {work, workResponse, nullptr};
  if (std::string(uri) == LV2_STATE__interface) return &state;
  if (std::string(uri) == LV2_WORKER__interface) return &worker;
  return nullptr;
}

const LV2_Descriptor kDescriptor = {lv2turtle::kPluginUri, instantiate, connectPort, activate, run, deactivate,
                                    cleanup, extensionData};

}  // namespace

// [any thread]
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &kDescriptor : nullptr;
}
