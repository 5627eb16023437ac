// Curly Tapir rendered by tapir-host through the real library: a take heard one loop later, the
// metronome notes and the published tempo, and the two modes that follow the host's time line.
// Tempo 120 at 44100 Hz: a beat is 22050 samples; block sizes are chosen so that the beats fall
// on block starts, where the plug-in sends its notes (deltaFrames 0).
#include <map>

#include "HostRun.h"

namespace hosttest {
namespace {

class CurlyTapirRender : public HostTest {
 protected:
  RunResult render(const std::string& script, const std::string& options) {
    writeText(file("script.txt"), script);
    return run(std::string("render '") + TAPIR_PLUGIN_PATH + "' --out out.wav --script script.txt --log log.txt " +
               options);
  }

  // Render samples of the log lines that contain `word`.
  std::vector<long> samplesOf(const std::string& word) const {
    std::vector<long> samples;
    for (const auto& line : logLines(file("log.txt"), word)) samples.push_back(std::stol(line.substr(1)));
    return samples;
  }

  // The --watch value of `index` logged after the block that starts at each sample.
  std::map<long, float> watched(int index) const {
    std::map<long, float> values;
    std::string key = " " + std::to_string(index) + "=";
    for (const auto& line : logLines(file("log.txt"), " watch ")) {
      size_t at = line.find(key);
      if (at != std::string::npos) values[std::stol(line.substr(1))] = std::stof(line.substr(at + key.size()));
    }
    return values;
  }
};

TEST_F(CurlyTapirRender, ARecordedTakeIsHeardOneLoopLater) {
  // Two clicks in the input: one before the record press (taken from the capture of the input since
  // the beat) and one while recording.
  std::vector<float> input(3 * 44100, 0.0f);
  input[3000] = input[30000] = 0.5f;
  writeWav16(file("in.wav"), {input, input}, 44100);
  RunResult r = render(
      "0 param \"1st Loop sets #'o'beats\" 0\n"
      "0 param \"Length of a beat\" 120\n"
      "0 param Bars 0.027559\n"  // 4 beats: a loop of 88200 samples
      "0 param \"Fade Time\" 0\n"
      "0 param \"Dry Volume\" 0\n"  // only the loop in the output
      "6000 param Record 1\n"      // early in beat 1: the take starts at sample 0
      "60000 param Record 1\n",
      "--in in.wav");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Rendered out = readFloatWav(file("out.wav"));
  ASSERT_EQ(out.channels.size(), 3u);
  for (int c : {0, 1}) {
    const auto& channel = out.channels[c];
    for (size_t i = 0; i < 88200; ++i) ASSERT_LT(std::fabs(channel[i]), 1e-6f) << "first pass, sample " << i;
    EXPECT_FLOAT_EQ(channel[88200 + 3000], 0.5f);
    EXPECT_FLOAT_EQ(channel[88200 + 30000], 0.5f);
    for (size_t i = 88200; i < channel.size(); ++i) {
      if (i == 91200 || i == 118200) continue;
      ASSERT_LT(std::fabs(channel[i]), 1e-3f) << "second pass, sample " << i;
    }
  }
}

TEST_F(CurlyTapirRender, ALoopSavedInOneRenderPlaysInTheNext) {
  std::vector<float> input(3 * 44100, 0.0f);
  input[30000] = 0.5f;
  writeWav16(file("in.wav"), {input, input}, 44100);
  RunResult saved = render(
      "0 param \"1st Loop sets #'o'beats\" 0\n"
      "0 param \"Length of a beat\" 120\n"
      "0 param Bars 0.027559\n"
      "6000 param Record 1\n"
      "60000 param Record 1\n"
      "100000 save loop.wav\n",
      "--in in.wav");
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  ASSERT_TRUE(fs::exists(file("loop.wav"))) << readText(file("log.txt"));

  RunResult loaded = render("0 load loop.wav\n0 param \"Dry Volume\" 0\n", "--seconds 3");
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_EQ(logLines(file("log.txt"), "file-request load answered").size(), 1u);
  Rendered out = readFloatWav(file("out.wav"));
  // The loaded loop plays from its start at once: the click at 30000, again one loop later.
  EXPECT_FLOAT_EQ(out.channels[0][30000], 0.5f);
  EXPECT_FLOAT_EQ(out.channels[1][30000 + 88200], 0.5f);
  EXPECT_LT(std::fabs(out.channels[0][29999]), 1e-3f);
}

TEST_F(CurlyTapirRender, TapTempoPublishesItsTempoAndSendsMetronomeNotes) {
  RunResult r = render("0 param \"Length of a beat\" 120\n", "--seconds 2 --block 490");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(samplesOf("note-on"), (std::vector<long>{22050, 44100, 66150}));
  auto notes = logLines(file("log.txt"), "midi-out");
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0], "@22050 midi-out delta 0 90 54 53 note-on ch 1 84 83");  // "Metronome Note#" 84
  EXPECT_EQ(samplesOf("note-off").size(), 3u);
  // The plug-in is the tempo master: it publishes its tempo and its position in the loop every block.
  auto published = logLines(file("log.txt"), "time-in");
  EXPECT_EQ(published.size(), 180u);
  auto atBeatOne = logLines(file("log.txt"), "@22050 time-in");
  ASSERT_EQ(atBeatOne.size(), 1u);
  EXPECT_NE(atBeatOne[0].find("tempo 120.000000 ppq 1.000000"), std::string::npos) << atBeatOne[0];
  EXPECT_NE(atBeatOne[0].find(" playing tempo-valid"), std::string::npos) << atBeatOne[0];
  EXPECT_NE(r.out.find("last tempo 120.000 BPM"), std::string::npos) << r.out;
}

TEST_F(CurlyTapirRender, TempoSyncFollowsTheHostTempo) {
  RunResult r = render(
      "0 param \"Record Mode\" 0.5\n"
      "0 tempo 90\n"
      "2s tempo 150\n",
      "--seconds 4 --block 98 --watch 1");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A beat is 29400 samples at 90 BPM, 17640 at 150.
  EXPECT_EQ(samplesOf("note-on"), (std::vector<long>{29400, 58800, 88200, 105840, 123480, 141120, 158760}));
  // "Length of a beat" shows the host's beat between 0.1 s (0) and 1.2 s (1).
  auto beatLength = watched(1);
  EXPECT_NEAR(beatLength[0], 0.515152, 1e-5);
  EXPECT_NEAR(beatLength[88200], 0.272727, 1e-5);
  EXPECT_TRUE(logLines(file("log.txt"), "time-in").empty()) << "a follower publishes no time";
}

TEST_F(CurlyTapirRender, TransportLockFollowsTheHostsPositionAndTransport) {
  RunResult r = render(
      "0 param \"Record Mode\" 1\n"
      "0 param Bars 0.027559\n"  // 4 beats
      "0 tempo 120\n"
      "0.5s locate 2.5\n"
      "2s stop\n"
      "2.5s play\n",
      "--seconds 4 --block 441 --watch 5,41");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Clicks on the host's beats 3, 4 and 5, none while stopped at beat 5.5, then beat 6 half a beat
  // after playing resumes.
  EXPECT_EQ(samplesOf("note-on"), (std::vector<long>{33075, 55125, 77175, 121275, 143325, 165375}));
  auto pause = watched(5), position = watched(41);
  for (const auto& [sample, value] : pause)
    ASSERT_EQ(value, (sample >= 88200 && sample < 110250) ? 1.0f : 0.0f) << "Pause after the block at " << sample;
  // The loop's position is the host's beat within the loop: after the block at 22050 the host is
  // at beat 2.5 + 441 / 22050 of 4.
  EXPECT_NEAR(position[22050], (2.5 + 0.02) / 4, 1e-4);
  EXPECT_NEAR(position[88200], 1.5 / 4, 1e-4);   // stopped at beat 5.5
  EXPECT_NEAR(position[109809], 1.5 / 4, 1e-4);  // still there
}

}  // namespace
}  // namespace hosttest
