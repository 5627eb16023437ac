/*
 * Gives each new URI the next number from 1, keeps its text in uris at index urid − 1 and finds
 * repeats through ids; both feature structs carry this object as the handle for their static
 * callbacks.
 */
#include "host/lv2/UridMap.h"

namespace host::lv2 {

UridMap::UridMap() {
  mapData.handle = this;
  mapData.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->map(uri); };
  unmapData.handle = this;
  unmapData.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    return static_cast<UridMap*>(handle)->unmap(urid);
  };
}

LV2_URID UridMap::map(const char* uri) {
  if (!uri) return 0;
  auto found = ids.find(uri);
  if (found != ids.end()) return found->second;
  uris.emplace_back(uri);
  auto id = static_cast<LV2_URID>(uris.size());
  ids.emplace(uri, id);
  return id;
}

const char* UridMap::unmap(LV2_URID urid) const {
  // 0 and numbers not yet handed out give null.
  if (urid == 0 || urid > uris.size()) return nullptr;
  return uris[urid - 1].c_str();
}

}  // namespace host::lv2
