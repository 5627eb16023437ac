// tapir-host: an offline VST 2 host. `info` lists a plug-in, `render` runs audio and a timed script
// through it, `shot` paints its editor in an X11 window to a PNG.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/Commands.h"

namespace {

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "usage:\n"
               "  tapir-host info PLUGIN\n"
               "  tapir-host render PLUGIN --in IN.wav --out OUT.wav [--script FILE] [--rate HZ]\n"
               "                    [--block N] [--program N] [--seconds S] [--log FILE] [--watch LIST]\n"
               "                    [--midi-deltas]\n"
               "  tapir-host shot PLUGIN OUT.png [--param INDEX=VALUE ...] [--click X,Y ...] [--idle N]\n"
               "\n"
               "See host/README.md for the script format.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return host::kExitUsage;
  }
  std::string verb = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (verb == "info") return host::runInfo(args);
  if (verb == "render") return host::runRender(args);
  if (verb == "shot") return host::runShot(args);
  if (verb == "help" || verb == "--help" || verb == "-h") {
    printUsage(stdout);
    return host::kExitOk;
  }
  std::fprintf(stderr, "tapir-host: unknown command '%s'\n", verb.c_str());
  printUsage(stderr);
  return host::kExitUsage;
}
