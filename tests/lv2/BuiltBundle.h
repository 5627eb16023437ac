// The built bundle as lilv reads it, and the looper in it (null when the bundle does not describe
// it). Every instance made from it must go first: the world is freed with it.
#pragma once

#include <lilv/lilv.h>

#include "lv2/Turtle.h"

struct BuiltBundle {
  LilvWorld* world = lilv_world_new();
  const LilvPlugin* plugin = nullptr;

  BuiltBundle() {
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, TAPIR_LV2_BUNDLE "/");
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world, lv2turtle::kPluginUri);
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
  }
  ~BuiltBundle() { lilv_world_free(world); }
  BuiltBundle(const BuiltBundle&) = delete;
  BuiltBundle& operator=(const BuiltBundle&) = delete;
};
