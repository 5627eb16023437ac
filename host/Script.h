// The render script: one timed event per line. host/README.md describes the format.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class Action { Param, Port, Load, Save, Program, Midi, Tempo, Play, Stop, Locate };

struct ScriptEvent {
  int line = 0;
  int64_t sample = 0;  // the render sample the event happens at
  Action action = Action::Param;
  int32_t index = 0;   // parameter index or program number
  float value = 0.0f;  // parameter value
  double number = 0.0;  // tempo or locate position
  unsigned char midi[3] = {0, 0, 0};
  std::string path;  // load and save: absolute
  std::string text;  // the line as written, for the log
};

// What the parser needs to know of the render and of the plug-in.
struct ScriptContext {
  double sampleRate = 44100.0;
  int64_t lengthFrames = 0;
  int32_t numPrograms = 0;
  // Parameter index of a name; empty with the reason in `why` for an unknown or ambiguous name.
  std::function<std::optional<int32_t>(const std::string& name, std::string& why)> findParameter;
};

// Reads the script; on the first line it does not understand returns false with
// "FILE:LINE: reason" in `error`. Events come out in time order, beat times already turned into
// samples along the script's own tempo and transport changes.
bool parseScript(const std::string& path, const ScriptContext& context, std::vector<ScriptEvent>& events,
                 std::string& error);
bool parseScriptText(const std::string& text, const std::string& name, const ScriptContext& context,
                     std::vector<ScriptEvent>& events, std::string& error);

}  // namespace host
