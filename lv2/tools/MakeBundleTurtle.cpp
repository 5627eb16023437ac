// Writes the bundle's manifest.ttl, CurlyTapir.ttl and presets.ttl at build time, from the
// parameter table and the looper's program names: make-bundle-turtle BUNDLE_FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lv2/Turtle.h"
#include "processor/LooperProcessor.h"

namespace {

// The looper is only asked for its program names here: no audio, no host.
class NoHost : public ProcessorHost {
  const TimeLine* hostTimeLine() override { return nullptr; }
  void publishTimeLine(const TimeLine&) override {}
  void sendMidi(const MidiMessage&) override {}
  void automate(int32_t, float) override {}
  void parameterChanged(int32_t, float) override {}
  int32_t maximumBlockSize() override { return 0; }
};

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "make-bundle-turtle: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-bundle-turtle BUNDLE_FOLDER\n");
    return 2;
  }
  NoHost host;
  LooperProcessor looper(host);
  std::vector<std::string> programs;
  for (int32_t p = 0; p < kNumPrograms; ++p) {
    char name[32] = {};
    looper.setProgram(p);
    looper.getProgramName(name);
    programs.push_back(name);
  }
  std::string folder = argv[1];
  bool ok = writeFile(folder + "/manifest.ttl", lv2turtle::manifest(programs)) &&
            writeFile(folder + "/" + lv2turtle::kDescription, lv2turtle::description(programs)) &&
            writeFile(folder + "/" + lv2turtle::kPresets, lv2turtle::presets(programs));
  return ok ? 0 : 1;
}
