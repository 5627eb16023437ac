// tapir-soak generate SEED SECONDS RATE INPUT.wav SCRIPT LOOP.wav
// tapir-soak check OUTPUT.wav LOG BOUND
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SoakTool.h"

// Each verb must come with exactly its argument count; anything else falls through to the usage
// text.
int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "generate" && argc == 8) {
    // The seed and rate are read in base 10, and text that does not parse becomes 0 without
    // complaint.
    return generateSoak(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)), std::atof(argv[3]),
                        static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)), argv[5], argv[6], argv[7]);
  }
  if (verb == "check" && argc == 5) return checkSoak(argv[2], argv[3], std::atof(argv[4]));
  std::fprintf(stderr,
               "usage: tapir-soak generate SEED SECONDS RATE INPUT.wav SCRIPT LOOP.wav\n"
               "       tapir-soak check OUTPUT.wav LOG BOUND\n");
  // 2 marks a usage error, apart from the 1 generateSoak returns when it cannot write a file.
  return 2;
}
