// The command line of `tapir-host render`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct RenderOptions {
  std::string plugin;
  std::string inPath;  // empty: silence (then --seconds gives the length)
  std::string outPath;
  std::string scriptPath;
  std::string logPath;
  std::optional<double> rate;
  int32_t block = 512;
  std::optional<int32_t> program;
  std::optional<double> seconds;
  std::vector<int> watch;
  bool midiDeltas = false;  // MIDI inside blocks at their deltaFrames instead of splitting blocks
};

// Returns false with a message for anything missing, unknown or out of range.
bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error);

}  // namespace host
