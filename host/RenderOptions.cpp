/*
 * Parses the `render` command line into RenderOptions in a single pass. The one word that does not
 * start with "--" is the plug-in. --midi-deltas is a flag without a value, and every other option
 * consumes the next word as its value. Values are range-checked as they are read. After the loop
 * the required pieces are checked: the plug-in, --out, and either --in or --seconds.
 */
#include "host/RenderOptions.h"

#include "host/TextUtil.h"

namespace host {

bool parseRenderOptions(const std::vector<std::string>& args, RenderOptions& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A second bare word is an error, so the plug-in may appear anywhere but only once.
    if (arg.rfind("--", 0) != 0) {
      if (!options.plugin.empty()) {
        error = "unexpected argument '" + arg + "'";
        return false;
      }
      options.plugin = arg;
      continue;
    }
    if (arg == "--midi-deltas") {
      options.midiDeltas = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    // The next word is taken as the value even if it starts with "--". For example, "--in --out"
    // makes "--out" the input path. Both numeric parses are tried up front, and each branch uses
    // the one it needs.
    const std::string& value = args[++i];
    auto number = parseNumber(value);
    auto integer = parseInteger(value);
    if (arg == "--in") options.inPath = value;
    else if (arg == "--out") options.outPath = value;
    else if (arg == "--script") options.scriptPath = value;
    else if (arg == "--log") options.logPath = value;
    else if (arg == "--rate") {
      if (!number || *number < 1000.0 || *number > 768000.0) {
        error = "--rate must be a sample rate from 1000 to 768000 Hz, not '" + value + "'";
        return false;
      }
      options.rate = *number;
    } else if (arg == "--block") {
      if (!integer || *integer < 1 || *integer > 65536) {
        error = "--block must be a whole number of samples from 1 to 65536, not '" + value + "'";
        return false;
      }
      options.block = static_cast<int32_t>(*integer);
    } else if (arg == "--program") {
      if (!integer || *integer < 0 || *integer > 1000000) {
        error = "--program must be a program number, not '" + value + "'";
        return false;
      }
      options.program = static_cast<int32_t>(*integer);
    } else if (arg == "--seconds") {
      if (!number || *number <= 0.0 || *number > 24 * 3600.0) {
        error = "--seconds must be a length above 0, not '" + value + "'";
        return false;
      }
      options.seconds = *number;
    } else if (arg == "--watch") {
      auto list = parseIndexList(value);
      if (!list) {
        error = "--watch wants parameter indexes such as 37-43 or 2,5,41, not '" + value + "'";
        return false;
      }
      options.watch = *list;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  // Only the first missing piece is reported, checked in this order: plug-in, --out, then --in or
  // --seconds.
  if (options.plugin.empty()) error = "which plug-in? (tapir-host render PLUGIN --in IN.wav --out OUT.wav ...)";
  else if (options.outPath.empty()) error = "--out OUT.wav is needed";
  else if (options.inPath.empty() && !options.seconds) error = "--in IN.wav is needed (or --seconds S for silence)";
  // Success is read from `error` being empty, so the caller must pass it in empty.
  return error.empty();
}

}  // namespace host
