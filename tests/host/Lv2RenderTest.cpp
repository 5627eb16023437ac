// `tapir-host render` on third-party LV2 plug-ins from Debian, found through lilv by URI or by
// bundle folder: MIDI through the atom port at its sample, the host's tempo as a time:Position,
// script values on control ports (normalised, or in the port's own units), and clear faults.
#include <cmath>
#include <cstdlib>

#include "HostRun.h"

namespace hosttest {
namespace {

class Lv2Render : public HostTest {};

constexpr const char* kSynthUri = "https://community.ardour.org/node/7596";  // ardour-lv2-plugins
constexpr const char* kSynthBundle = "/usr/lib/lv2/reasonablesynth.lv2";
constexpr const char* kDelayUri = "urn:ardour:a-delay";

// The value of port `index` in the watch line logged after the block that starts at `sample`.
float watched(const fs::path& log, long sample, int index) {
  std::string prefix = "@" + std::to_string(sample) + " watch";
  for (const std::string& line : logLines(log, "watch")) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::string key = " " + std::to_string(index) + "=";
    size_t at = line.find(key);
    if (at != std::string::npos) return std::strtof(line.c_str() + at + key.size(), nullptr);
  }
  ADD_FAILURE() << "no watch of " << index << " at " << sample;
  return -1.0f;
}

TEST_F(Lv2Render, AThirdPartySynthHearsItsNotesAtTheirSampleByUriOrBundle) {
  ASSERT_TRUE(fs::exists(kSynthBundle)) << "install ardour-lv2-plugins (scripts/install-deps.sh)";
  writeText(file("script.txt"), "1000 note 1 60 100\n0.5s note 1 64 100\n30000 note-off 1 60\n");
  std::string args = " --seconds 1 --script script.txt --out ";
  RunResult byUri = run(std::string("render ") + kSynthUri + args + "uri.wav");
  ASSERT_EQ(byUri.exitCode, 0) << byUri.err;
  ASSERT_EQ(run(std::string("render ") + kSynthBundle + args + "bundle.wav").exitCode, 0);
  ASSERT_EQ(run(std::string("render ") + kSynthBundle + args + "deltas.wav --midi-deltas").exitCode, 0);
  EXPECT_TRUE(readText(file("uri.wav")) == readText(file("bundle.wav")));
  // Split blocks (the note at offset 0 of a new block) or the note inside its block at offset 488:
  // the synth starts it at sample 1000 either way. (Its later output depends on where blocks end.)
  for (const char* name : {"uri.wav", "deltas.wav"}) {
    Rendered out = readFloatWav(file(name));
    ASSERT_EQ(out.channels.size(), 2u);
    float before = 0, after = 0;
    for (size_t i = 0; i < 1000; ++i) before = std::fmax(before, std::fabs(out.channels[0][i]));
    for (size_t i = 1000; i < 3000; ++i) after = std::fmax(after, std::fabs(out.channels[0][i]));
    EXPECT_EQ(before, 0.0f) << name;
    EXPECT_GT(after, 0.01f) << name;
    EXPECT_NE(out.channels[0][1000] + out.channels[0][1001], 0.0f) << name;
  }
}

TEST_F(Lv2Render, ADelayFollowsTheHostTempoAndTakesValuesOnItsPorts) {
  ASSERT_TRUE(fs::exists("/usr/lib/lv2/a-delay.lv2")) << "install ardour-lv2-plugins (scripts/install-deps.sh)";
  writeText(file("script.txt"),
            "0 port sync 1\n"           // the port's own units, by symbol
            "0 param Dry/Wet 0.25\n"    // normalised, by name: 25 on a 0..100 port
            "0 param LPF 0.3\n"         // 20..20000 Hz on a logarithmic port: 20·1000^0.3
            "0 param \"Output Gain\" 0.3\n" // -60..20 dB: a value that maps back to exactly 0.3
            "22050 tempo 60\n");
  RunResult r = run(std::string("render ") + kDelayUri +
                    " --seconds 1 --script script.txt --out out.wav --log log.txt --watch 7,9,10,11");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Port 11 reads out the delay time: a quarter note at the host's 120, then 60 BPM.
  EXPECT_EQ(watched(file("log.txt"), 0, 11), 500.0f);
  EXPECT_EQ(watched(file("log.txt"), 21504, 11), 500.0f);
  EXPECT_EQ(watched(file("log.txt"), 22050, 11), 1000.0f);
  EXPECT_EQ(watched(file("log.txt"), 0, 7), 25.0f);
  EXPECT_NEAR(watched(file("log.txt"), 0, 9), 20.0 * std::pow(1000.0, 0.3), 1e-3);
  float gain = watched(file("log.txt"), 0, 10);
  EXPECT_EQ((gain + 60.0f) / 80.0f, 0.3f) << gain;
}

TEST_F(Lv2Render, FaultsAreExplainedBeforeAnythingRuns) {
  struct Case {
    const char* plugin;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"urn:nobody:no-such-plugin", "", "no LV2 plug-in has the URI urn:nobody:no-such-plugin"},
      {kDelayUri, "0 param Loudness 1\n", "script.txt:1: no parameter is named 'Loudness'"},
      {kDelayUri, "0 program 1\n", "script.txt:1: a program number must be a whole number from 0 to 0"},
  };
  for (const Case& c : cases) {
    writeText(file("script.txt"), c.script);
    RunResult r = run(std::string("render ") + c.plugin + " --seconds 0.1 --script script.txt --out out.wav");
    EXPECT_EQ(r.exitCode, 1) << c.plugin << " " << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(file("out.wav")));
  }
}

}  // namespace
}  // namespace hosttest
