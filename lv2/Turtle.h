// The bundle's Turtle: manifest.ttl and the plug-in's description, made at build time from the
// parameter table the VST 2 effect serves (processor/ParameterTable.h: names, defaults, ranges,
// kinds, units and choices), so that the two formats cannot drift apart.
#pragma once

#include <string>
#include <vector>

namespace lv2turtle {

constexpr const char* kPluginUri = "urn:curly-tapir:looper";
constexpr const char* kUiUri = "urn:curly-tapir:looper#ui";
// The plug-in's writable file paths (patch:Set on its control port), and its state keys.
constexpr const char* kLoadLoopUri = "urn:curly-tapir:looper#loadLoop";
constexpr const char* kSaveLoopUri = "urn:curly-tapir:looper#saveLoop";
constexpr const char* kStateLoopUri = "urn:curly-tapir:looper#loop";
constexpr const char* kStateValuesUri = "urn:curly-tapir:looper#parameterValues";
// Why the last load or save of a loop was refused ("" when it went through): told as a patch:Set
// on the notify port after each one, for the UI to show.
constexpr const char* kFileRefusalUri = "urn:curly-tapir:looper#fileRefusal";

constexpr const char* kBinary = "CurlyTapir.so";
constexpr const char* kUiBinary = "CurlyTapirUI.so";
constexpr const char* kDescription = "CurlyTapir.ttl";
constexpr const char* kPresets = "presets.ttl";

// The looper's programs become presets that select them (through the "program" port), so that a
// host's preset menu switches programs as a VST 2 host does.
std::string manifest(const std::vector<std::string>& programNames);
std::string presets(const std::vector<std::string>& programNames);
// The plug-in's ports: every button and setting of the parameter table, its read-outs, and the
// ports only the LV2 plug-in has.
std::string description(const std::vector<std::string>& programNames);

}  // namespace lv2turtle
