// The host's URID map and unmap features: every URI a plug-in or the host names gets a small
// number, the same one for the life of the process.
#pragma once

#include <lv2/urid/urid.h>

#include <string>
#include <unordered_map>
#include <deque>

namespace host::lv2 {

class UridMap {
 public:
  UridMap();
  UridMap(const UridMap&) = delete;
  UridMap& operator=(const UridMap&) = delete;

  LV2_URID map(const char* uri);
  const char* unmap(LV2_URID urid) const;

  LV2_URID_Map* mapFeature() { return &mapData; }
  LV2_URID_Unmap* unmapFeature() { return &unmapData; }

 private:
  std::unordered_map<std::string, LV2_URID> ids;
  std::deque<std::string> uris;  // index urid - 1; a deque keeps the texts where they are
  LV2_URID_Map mapData{};
  LV2_URID_Unmap unmapData{};
};

}  // namespace host::lv2
