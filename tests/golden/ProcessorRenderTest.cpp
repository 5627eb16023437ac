// The golden cases rendered a second way: tapir-host's own render loop (script, time line, blocks,
// log) drives a LooperProcessor in this process, with no library, no entry point and no effect in
// between, and must give the bytes stored for the library's renders (tests/golden/expected).
//
// The target below answers the looper in the host session's own terms, as the VST 2 effect and the
// host do between them: the time line the host reports, MIDI out, automation, the published time
// line, and the file choice of the load and save commands. Every line of the log is one the library
// path writes too, so the whole log is compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GoldenCheck.h"
#include "GoldenTest.h"
#include "engine/ParameterIds.h"
#include "host/Commands.h"
#include "host/HostSession.h"
#include "host/RenderTarget.h"
#include "host/TextUtil.h"
#include "plugin/VstTimeLine.h"
#include "processor/LooperProcessor.h"

namespace golden {
namespace {

namespace fs = std::filesystem;

const fs::path kWorkDir = fs::path(TAPIR_BINARY_DIR) / "tests" / "golden-processor";

// A LooperProcessor as a render target. Calls come in the order the effect makes them when
// tapir-host drives the library: sample rate and block size before anything, the beat sample at
// the first resume, a file chosen before the command parameter is written.
class ProcessorTarget : public host::RenderTarget, private ProcessorHost {
 public:
  explicit ProcessorTarget(host::HostSession& session) : host(session), looper(*this) {}

  bool isComplete() const { return looper.isComplete(); }

  int32_t numInputs() const override { return 2; }
  int32_t numOutputs() const override { return 3; }
  int32_t numPrograms() const override { return kNumPrograms; }

  std::optional<int32_t> findParameter(const std::string& name, std::string& why) override {
    std::vector<std::string> names;
    for (int32_t i = 0; i < kNumParameters; ++i) {
      char text[1024] = {};
      looper.getParameterName(i, text);
      names.push_back(text);
    }
    return host::findByName(names, name, why);
  }

  void setParameter(int32_t index, float value) override {
    if ((index == kLoadCommand || index == kSaveCommand) && value > 0.5f) runFileCommand(index == kLoadCommand);
    looper.setParameter(index, value);
  }

  void selectProgram(int32_t program) override { looper.setProgram(program); }
  std::optional<float> readParameter(int32_t index) override { return looper.getParameter(index); }

  void addMidi(const unsigned char bytes[3], int32_t offset) override {
    MidiMessage m;
    m.offset = offset;
    m.status = bytes[0];
    m.data1 = bytes[1];
    m.data2 = bytes[2];
    midi.push_back(m);
  }

  // As the host does for the library: suspended while the command runs, the path on offer.
  bool fileCommand(bool load, int32_t index, const std::string& path) override {
    host.offerFile(path, load ? kVstFileLoad : kVstFileSave);
    looper.suspend();
    setParameter(index, 1.0f);
    resume();
    bool taken = host.fileOfferTaken();
    host.withdrawFile();
    return taken;
  }

  void start() override { resume(); }
  void stop() override { looper.suspend(); }

  void process(float** inputs, float** outputs, int32_t frames) override {
    if (!midi.empty()) looper.receiveMidi(midi.data(), static_cast<int32_t>(midi.size()));
    looper.processReplacing(inputs, outputs, frames);
    midi.clear();
  }

 private:
  void resume() {
    // The effect keeps the rate as the host's single-precision value.
    looper.changeSampleRate(static_cast<float>(host.sampleRate()));
    if (!beatSampleLoadTried) looper.loadBeatSample(TAPIR_BEAT_SAMPLE_PATH);
    beatSampleLoadTried = true;
    looper.resume();
  }

  // The file choice goes to the host's selector, which answers with the path on offer (logged).
  void runFileCommand(bool load) {
    char path[1024] = {};
    VstFileSelect request{};
    request.command = load ? kVstFileLoad : kVstFileSave;
    request.returnPath = path;
    request.sizeReturnPath = static_cast<int32_t>(sizeof path);
    bool chosen = host::HostSession::hostCallback(nullptr, audioMasterOpenFileSelector, 0, 0, &request, 0.0f) != 0;
    host::HostSession::hostCallback(nullptr, audioMasterCloseFileSelector, 0, 0, &request, 0.0f);
    path[sizeof path - 1] = '\0';
    if (!chosen || path[0] == '\0') return;
    if (load) looper.loadLoop(path);
    else looper.saveLoop(path);
  }

  // ProcessorHost
  const TimeLine* hostTimeLine() override {
    host.noteTimeAsked();
    hostTime = vst_time::fromVst(host.timeLine().snapshot(host.currentSample()));
    return &hostTime;
  }
  void publishTimeLine(const TimeLine& line) override { host.notePublishedTime(vst_time::toVst(line)); }
  void sendMidi(const MidiMessage& message) override {
    const unsigned char bytes[3] = {message.status, message.data1, message.data2};
    host.noteMidiOut(bytes, sizeof bytes, 0);
  }
  void automate(int32_t index, float value) override { host.noteAutomation(index, value); }
  void parameterChanged(int32_t, float) override {}  // no editor to show it
  int32_t maximumBlockSize() override { return host.blockSize(); }

  host::HostSession& host;
  LooperProcessor looper;
  std::vector<MidiMessage> midi;
  TimeLine hostTime;
  bool beatSampleLoadTried = false;
};

// Renders the case into `folder` (the working directory while it runs, as for tapir-host, so
// that the log names the files the script saves as tapir-host does).
int render(const GoldenCase& c, const fs::path& folder) {
  prepareRenderFolder(c, folder);
  std::vector<std::string> args = renderArguments(c);
  args.insert(args.begin(), "in-process");
  fs::path before = fs::current_path();
  fs::current_path(folder);
  int status = host::renderThrough(
      args, [](host::HostSession& session, const std::string&, std::string& error) {
        auto target = std::make_unique<ProcessorTarget>(session);
        if (target->isComplete()) return std::unique_ptr<host::RenderTarget>(std::move(target));
        error = "the processor could not allocate its buffers";
        return std::unique_ptr<host::RenderTarget>();
      });
  fs::current_path(before);
  return status;
}

class ProcessorRender : public ::testing::TestWithParam<GoldenCase> {};

// Compared with the library's expectations only: this renderer never writes them.
TEST_P(ProcessorRender, GivesTheLibrarysBytes) {
  const GoldenCase& c = GetParam();
  fs::path folder = kWorkDir / "run" / c.name;
  ASSERT_EQ(render(c, folder), host::kExitOk);
  std::string report = checkRender(c, folder, goldenDir() / "expected", kWorkDir / "last" / c.name, false);
  if (!report.empty()) ADD_FAILURE() << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessorRender, ::testing::ValuesIn(goldenCases()), testNameOf);

}  // namespace
}  // namespace golden
