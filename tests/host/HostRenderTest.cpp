// `tapir-host render` driving the probe fixture (which shows on its outputs what the host gave it)
// and a real third-party plug-in: events at their exact sample, the host's time line, the file
// handed over for a save, repeatable output, and script errors that leave nothing behind.
#include "HostRun.h"

namespace hosttest {
namespace {

// This fixture adds nothing of its own. It uses HostTest's run, file and the WAV and log helpers.
class HostRender : public HostTest {};

// These are indexes into Rendered::channels, one for each output of the probe.
constexpr int kInput = 0, kLevel = 1, kPpq = 2, kNote = 3;  // the probe's outputs

TEST_F(HostRender, EventsActAtTheirExactSampleInsideABlock) {
  std::vector<float> ramp(8000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i % 100) / 200.0f;
  writeWav16(file("in.wav"), {ramp}, 44100);
  writeText(file("script.txt"),
            "# block 512: none of these samples starts a block\n"
            "1000 param Level 0.25\n"
            "1000 note 1 60 100\n"
            "3333 param 0 0.75\n"
            "5000 note 1 62 90\n");
  // Split blocks (MIDI at deltaFrames 0 of a new block) or MIDI inside the block at its offset: a
  // plug-in that honours deltaFrames, as the probe does, hears every event at the same sample.
  for (const char* midiMode : {"", " --midi-deltas"}) {
    // The same script runs in both MIDI modes. The second mode string begins with a space so it
    // joins the argument list.
    RunResult r = run(std::string("render ") + FIXTURE_PROBE +
                      " --in in.wav --out out.wav --script script.txt --block 512 --log log.txt" + midiMode);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Rendered out = readFloatWav(file("out.wav"));
    ASSERT_EQ(out.channels.size(), 4u);
    // With --in given, the render is exactly as long as the input, 8000 frames.
    ASSERT_EQ(out.frames(), 8000u);
    EXPECT_EQ(out.rate, 44100u);
    for (size_t i : {0u, 99u, 1234u, 7999u}) EXPECT_NEAR(out.channels[kInput][i], ramp[i], 1.0 / 32767) << i;
    struct Expect {
      int channel;
      size_t sample;
      float value;
    };
    // Level is set by name at 1000 and by index 0 at 3333. Both land on the same output, so index
    // 0 is Level. The note output is -1 before any note. Note 62 replaces 60 at 5000 with no
    // note-off.
    for (const Expect& e : {Expect{kLevel, 999, 0.0f}, Expect{kLevel, 1000, 0.25f}, Expect{kLevel, 3332, 0.25f},
                            Expect{kLevel, 3333, 0.75f}, Expect{kNote, 999, -1.0f}, Expect{kNote, 1000, 60.0f},
                            Expect{kNote, 4999, 60.0f}, Expect{kNote, 5000, 62.0f}})
      EXPECT_EQ(out.channels[e.channel][e.sample], e.value)
          << "output " << e.channel << " at " << e.sample << midiMode;
    // Log lines take the form "@SAMPLE script N: TEXT". N counts the comment line too, so the
    // fifth line is the 5000 note.
    EXPECT_EQ(logLines(file("log.txt"), "script 5:"), std::vector<std::string>{"@5000 script 5: 5000 note 1 62 90"})
        << midiMode;
  }
}

// At 48000 Hz and 120 BPM a beat is 24000 samples, so ppq reaches 1 at 24000. At 60 BPM a beat is
// 48000 samples, so 1.25b falls at 24000 + 0.25 × 48000 = 36000.
TEST_F(HostRender, TimeLineFollowsTempoTransportAndLocate) {
  writeText(file("script.txt"),
            "0 tempo 120\n"
            "24000 tempo 60\n"
            "1.25b param Level 0.5\n"  // 0.25 beats at 60 BPM after beat 1: sample 36000
            "48000 stop\n"
            "72000 play\n"
            "1.75b param Level 1\n"  // stood at 1.5 while stopped: sample 84000
            "96000 locate 8\n");
  RunResult r = run(std::string("render ") + FIXTURE_PROBE +
                    " --seconds 2.5 --rate 48000 --block 100 --out out.wav --script script.txt --log log.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Rendered out = readFloatWav(file("out.wav"));
  // 2.5 s at 48000 Hz is 120000 frames.
  ASSERT_EQ(out.frames(), 120000u);
  // ppq at block starts: start + samples played / rate × tempo / 60, standing while stopped.
  const std::pair<size_t, float> ppq[] = {{12000, 0.5f},  {24000, 1.0f}, {36000, 1.25f}, {48000, 1.5f},
                                          {60000, 1.5f},  {72000, 1.5f}, {84000, 1.75f}, {96000, 8.0f},
                                          {108000, 8.25f}};
  for (const auto& [sample, beat] : ppq) EXPECT_FLOAT_EQ(out.channels[kPpq][sample], beat) << "at " << sample;
  // Level changes exactly at the samples its beat times resolve to, and not a sample earlier.
  EXPECT_EQ(out.channels[kLevel][35999], 0.0f);
  EXPECT_EQ(out.channels[kLevel][36000], 0.5f);
  EXPECT_EQ(out.channels[kLevel][83999], 0.5f);
  EXPECT_EQ(out.channels[kLevel][84000], 1.0f);
  // The log names each script line where it acted.
  auto applied = logLines(file("log.txt"), "script 4:");
  ASSERT_EQ(applied.size(), 1u);
  // The fourth script line, "48000 stop", acted at its own sample.
  EXPECT_EQ(applied[0], "@48000 script 4: 48000 stop");
}

TEST_F(HostRender, SaveHandsTheScriptsPathToThePluginsFileRequest) {
  writeText(file("script.txt"),
            "500 save saved.txt\n"
            "900 load elsewhere.wav\n");
  // 0.1 s at the default rate covers both script times, 500 and 900.
  RunResult r = run(std::string("render ") + FIXTURE_PROBE + " --seconds 0.1 --out out.wav --script script.txt --log log.txt");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readText(file("saved.txt")), "probe");
  auto answered = logLines(file("log.txt"), "file-request");
  ASSERT_EQ(answered.size(), 1u);
  // The script gives a relative name, but the log records the absolute path the host answered
  // with.
  EXPECT_EQ(answered[0], "@500 file-request save answered " + fs::absolute(file("saved.txt")).string());
  // The probe never asks for a file to load: the host says so instead of pretending it loaded.
  EXPECT_NE(r.err.find("script line 2: the plug-in did not ask for a file"), std::string::npos) << r.err;
  // The load line counts as no request, so one request is counted and it was answered.
  EXPECT_NE(r.out.find("file requests 1 (1 answered)"), std::string::npos) << r.out;
}

TEST_F(HostRender, RendersAThirdPartyPluginTheSameWayTwice) {
  const char* plugin = "/usr/lib/vst/3BandEQ-vst.so";
  ASSERT_TRUE(fs::exists(plugin)) << "install dpf-plugins-vst (scripts/install-deps.sh)";
  std::vector<float> left(44100), right(44100);
  for (size_t i = 0; i < left.size(); ++i) {
    // The two channels carry different sine waves, so the channels can be told apart.
    left[i] = 0.5f * std::sin(static_cast<float>(i) * 0.0627f);
    right[i] = 0.5f * std::sin(static_cast<float>(i) * 0.0313f);
  }
  writeWav16(file("in.wav"), {left, right}, 44100);
  // At 44100 Hz, 0.5 s is sample 22050.
  writeText(file("script.txt"), "0.5s param Master 0\n");  // the master level to its lowest
  std::string args = std::string(plugin) + " --in in.wav --script script.txt --block 256 --out ";
  RunResult first = run("render " + args + "a.wav");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(run("render " + args + "b.wav").exitCode, 0);
  // The two outputs are compared as whole files, byte for byte. This shows rendering the same
  // input and script twice gives identical output.
  EXPECT_EQ(readText(file("a.wav")), readText(file("b.wav")));
  Rendered out = readFloatWav(file("a.wav"));
  ASSERT_EQ(out.channels.size(), 2u);
  ASSERT_EQ(out.frames(), 44100u);
  auto peak = [&](size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to; ++i) p = std::fmax(p, std::fabs(out.channels[0][i]));
    return p;
  };
  // Before the change the signal is loud. From 24000 on it must fall below a tenth of that,
  // leaving room after 22050 for the level to settle.
  EXPECT_GT(peak(0, 22050), 0.3f);
  EXPECT_LT(peak(24000, 44100), 0.1f * peak(0, 22050));
  // The run summary reports a peak for the second output.
  EXPECT_NE(first.out.find("output 2: peak"), std::string::npos) << first.out;
}

TEST_F(HostRender, AThirdPartySynthHearsItsNotesAtTheSameSampleEitherWay) {
  // 0.5 s is sample 22050. The note-off at 30000 comes after it in time order.
  const char* synth = "/usr/lib/vst/Kars-vst.so";  // dpf-plugins-vst: no inputs, honours deltaFrames
  ASSERT_TRUE(fs::exists(synth)) << "install dpf-plugins-vst (scripts/install-deps.sh)";
  writeText(file("script.txt"), "1000 note 1 60 100\n0.5s note 1 64 100\n30000 note-off 1 60\n");
  std::string args = std::string("render ") + synth + " --seconds 1 --script script.txt --out ";
  RunResult split = run(args + "split.wav");
  ASSERT_EQ(split.exitCode, 0) << split.err;
  ASSERT_EQ(run(args + "deltas.wav --midi-deltas").exitCode, 0);
  // Split blocks and in-block deltas must give byte-identical files.
  EXPECT_EQ(readText(file("split.wav")), readText(file("deltas.wav")));
  Rendered out = readFloatWav(file("split.wav"));
  ASSERT_EQ(out.channels.size(), 1u);
  float before = 0, after = 0;
  for (size_t i = 0; i < 1000; ++i) before = std::fmax(before, std::fabs(out.channels[0][i]));
  for (size_t i = 1000; i < 3000; ++i) after = std::fmax(after, std::fabs(out.channels[0][i]));
  // Silence before sample 1000 shows the note did not sound early. Sound from 1000 on shows it
  // started there.
  EXPECT_EQ(before, 0.0f);
  EXPECT_GT(after, 0.1f);
}

// Each fault gives the script text, the FILE:LINE that must open the message, and part of its
// reason.
struct ScriptFault {
  const char* script;
  const char* where;   // FILE:LINE
  const char* reason;  // part of the message
};

TEST_F(HostRender, AScriptFaultNamesFileAndLineAndWritesNothing) {
  const ScriptFault faults[] = {
      {"0 param Level 0.5\n1000 jump 3\n", "script.txt:2:", "unknown command 'jump'"},
      {"0 param Level 0.5\n\n# comment\nsoon param 0 1\n", "script.txt:4:", "'soon' is not a time"},
      {"2000 param 0 1\n1000 param 0 0\n", "script.txt:2:", "time goes backwards"},
      {"9999999 param 0 1\n", "script.txt:1:", "beyond the end of the render"},
      {"0 note 17 60 100\n", "script.txt:1:", "a MIDI channel must be a whole number from 1 to 16"},
      {"0 param Nothing 1\n", "script.txt:1:", "no parameter is named 'Nothing'"},
      {"0 param \"Level 1\n", "script.txt:1:", "a quote is not closed"},
      {"0 stop\n1b param 0 1\n", "script.txt:2:", "never reached"},
      {"0 param 0 nan\n", "script.txt:1:", "a parameter value must be a number"},
      {"0 program 0\n", "script.txt:1:", "the plug-in has no programs"},
      {"0 cc 1 7\n", "script.txt:1:", "expected 'TIME cc CHANNEL CONTROLLER VALUE'"},
  };
  for (const auto& f : faults) {
    writeText(file("script.txt"), f.script);
    // A stale out.wav is seeded so the test can show a failed render leaves it untouched.
    writeText(file("out.wav"), "an earlier render");
    RunResult r = run(std::string("render ") + FIXTURE_PROBE + " --seconds 0.1 --out out.wav --script script.txt");
    EXPECT_EQ(r.exitCode, 1) << f.script;
    // rfind at position 0 tests that stderr starts with the prefix, the FILE:LINE and a space.
    EXPECT_EQ(r.err.rfind(std::string("tapir-host: error: ") + f.where + " ", 0), 0u) << f.script << "\n" << r.err;
    EXPECT_NE(r.err.find(f.reason), std::string::npos) << f.script << "\n" << r.err;
    EXPECT_EQ(readText(file("out.wav")), "an earlier render") << f.script;
    // No leftover file with a .partial suffix may remain beside the output either.
    EXPECT_FALSE(fs::exists(file("out.wav.partial"))) << f.script;
  }
}

// A WAV header of our own making: fmt chunk with the given fields, then `data` bytes.
std::string wavBytes(uint16_t format, uint16_t channels, uint16_t bits, uint32_t fmtSize, uint32_t dataSize,
                     size_t dataPresent) {
  // The RIFF size field is four dots, not a number. The cases depend only on the fmt and data
  // fields.
  std::string b = "RIFF....WAVEfmt ";
  // This writes v little-endian in n bytes. For example, put(0x0102, 2) appends 0x02 and then
  // 0x01.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(fmtSize, 4);
  put(format, 2);
  put(channels, 2);
  put(44100, 4);
  // The byte rate is 44100 × channels × bits / 8. For 2 channels of 16 bits that is 176400.
  put(44100u * channels * bits / 8, 4);
  put(static_cast<uint32_t>(channels * bits / 8), 2);
  put(bits, 2);
  b += "data";
  put(dataSize, 4);
  // Only dataPresent bytes follow, whatever dataSize claims, so the header can promise more data
  // than the file holds.
  b += std::string(dataPresent, '\x10');
  return b;
}

TEST_F(HostRender, ReadsOnlyWhatAnInputFileHolds) {
  struct Case {
    const char* label;
    std::string bytes;
    int exitCode;
    const char* message;
  };
  // The cut-short header stops at byte 30, inside the fmt fields that end at byte 36. The
  // data-first string has an explicit length because it holds zero bytes. The last case claims
  // 2^30 bytes, but its 400 bytes of 2 channels × 2 bytes give 100 frames. Its empty message
  // matches any stderr.
  const Case cases[] = {
      {"12-bit samples", wavBytes(1, 1, 12, 16, 4, 4), 1, "unsupported sample size of 12 bits"},
      {"A-law", wavBytes(6, 1, 8, 16, 4, 4), 1, "unsupported sample format 6"},
      {"no channels", wavBytes(1, 0, 16, 16, 4, 4), 1, "inconsistent format"},
      {"format chunk past the end", wavBytes(1, 1, 16, 4000, 4, 4), 1, "format chunk runs past the end"},
      {"header cut short", wavBytes(1, 1, 16, 16, 4, 4).substr(0, 30), 1, "format chunk runs past the end"},
      {"data before the format", std::string("RIFF....WAVEdata\x04\0\0\0abcd", 24), 1, "no format chunk before the data"},
      {"data longer than the file", wavBytes(1, 2, 16, 16, 1 << 30, 400), 0, ""},  // keeps the 100 frames there
  };
  for (const auto& c : cases) {
    writeText(file("in.wav"), c.bytes);
    RunResult r = run(std::string("render ") + FIXTURE_PROBE + " --in in.wav --out out.wav");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.label << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << "\n" << r.err;
  }
  // This checks the output of the last, successful case.
  EXPECT_EQ(readFloatWav(file("out.wav")).frames(), 100u);
}

struct CommandFault {
  const char* arguments;
  int exitCode;
  const char* message;
};

TEST_F(HostRender, ACommandLineFaultIsExplainedBeforeAnythingRuns) {
  writeWav16(file("in48k.wav"), {std::vector<float>(4800, 0.0f)}, 48000);
  writeText(file("notes.txt"), "not audio\n");
  const std::string probe = std::string("render ") + FIXTURE_PROBE;
  // Usage faults exit with 2. Faults found in files or in the plug-in exit with 1.
  const CommandFault faults[] = {
      {" --seconds 1", 2, "--out OUT.wav is needed"},
      {" --out out.wav", 2, "--in IN.wav is needed (or --seconds S for silence)"},
      {" --seconds 1 --out out.wav --block 0", 2, "--block must be a whole number of samples from 1 to 65536"},
      {" --seconds 1 --out out.wav --watch 43-37", 2, "--watch wants parameter indexes"},
      {" --seconds 1 --out out.wav --speed 2", 2, "unknown option --speed"},
      {" --in in48k.wav --rate 44100 --out out.wav", 1, "in48k.wav is at 48000 Hz but --rate asks for 44100 Hz"},
      {" --in notes.txt --out out.wav", 1, "notes.txt is not a WAV file"},
      {" --in absent.wav --out out.wav", 1, "cannot open absent.wav"},
      {" --seconds 1 --out out.wav --program 0", 1, "--program 0: the plug-in has no programs"},
      {" --seconds 1 --out out.wav --script absent.txt", 1, "cannot read the script absent.txt"},
  };
  for (const auto& f : faults) {
    RunResult r = run(probe + f.arguments);
    EXPECT_EQ(r.exitCode, f.exitCode) << f.arguments;
    EXPECT_NE(r.err.find(f.message), std::string::npos) << f.arguments << "\n" << r.err;
    // No out.wav exists before the loop, so any fault that created one would fail here.
    EXPECT_FALSE(fs::exists(file("out.wav"))) << f.arguments;
  }
}

}  // namespace
}  // namespace hosttest
