// The click sound: installed from a file, found beside the library whatever the library is called.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/LoopState.h"
#include "processor/LoopHandOvers.h"
#include "plugin/PluginModule.h"
#include "files/WavReader.h"
#include "files/WavWriter.h"
#include "vst/VstAbi.h"

namespace fs = std::filesystem;

TEST(BeatSample, InstallSetsTheIdleClickAndAnEmptyOnePlaysNothing) {
  LoopState engine;
  FileTransfers transfers;
  BeatSampleInstall click({0.5f, 0.25f, 0.125f}, {-0.5f, -0.25f, -0.125f});
  click.apply(engine, transfers);
  ASSERT_EQ(click.current(), HandOver::done);
  EXPECT_EQ(engine.metsize, 2u);  // frames 0 .. 1 play after a beat
  EXPECT_EQ(engine.metPos, 2u);   // idle until then
  EXPECT_EQ(engine.beatSample[1][2], -0.125f);

  BeatSampleInstall empty({}, {});
  empty.apply(engine, transfers);
  EXPECT_EQ(engine.metsize, 0u);
  EXPECT_EQ(engine.metPos, 0u);
  EXPECT_EQ(engine.beatSample[0], nullptr);
  EXPECT_EQ(engine.beatSample[1], nullptr);
  // The replaced arrays went back with the hand-over, which frees them.
}

TEST(BeatSample, TheBuiltClickLiesBesideTheLibrary) {
  const fs::path click = fs::path(TAPIR_PLUGIN_PATH).parent_path() / kBeatSampleFileName;
  WavReadResult r = readWavFile(click.string().c_str(), 1u << 20);
  ASSERT_TRUE(r.ok()) << click << ": " << describeWavReadStatus(r.status);
  EXPECT_EQ(r.audio.bitsPerSample, 16);
  EXPECT_GT(r.audio.frames(), 441u);    // longer than 10 ms
  EXPECT_LT(r.audio.frames(), 4410u);   // and a short click, not a tone
  float peak = 0.0f;
  for (float s : r.audio.left) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.3f);
  EXPECT_LT(peak, 1.0f);
  EXPECT_LT(std::fabs(r.audio.left.front()), 0.01f);  // soft start and end: no snap
  EXPECT_LT(std::fabs(r.audio.left.back()), 0.01f);
}

TEST(BeatSample, CodeFindsItsOwnFolder) {
  // Here the code is linked into this test program, so its folder is the program's.
  const std::string folder = pluginModuleDirectory();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == '/' || folder.back() == '\\');
  EXPECT_TRUE(fs::exists(fs::path(folder) / "test_files") ||
              fs::exists(fs::path(folder) / "test_files.exe"))
      << folder;
}

namespace {

intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// Copies the built library under another name into a folder of its own, with the given click,
// loads it as a host does, switches it on and runs two beats of silence through it: returns the
// metronome output.
std::vector<float> metronomeOutputOfRenamedLibrary(const std::string& folderName,
                                                   const std::vector<float>& click) {
  const fs::path folder = fs::path(testing::TempDir()) / folderName;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path library = folder / ("SomeOtherName" + fs::path(TAPIR_PLUGIN_PATH).extension().string());
  fs::copy_file(TAPIR_PLUGIN_PATH, library);
  EXPECT_TRUE(writeWav16((folder / "tapirbeat.wav").string().c_str(), click.data(), click.data(),
                         static_cast<uint32_t>(click.size()), 44100.0));

  std::vector<float> metronome;
  void* handle = dlopen(library.string().c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  if (!handle) return metronome;
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
  AEffect* effect = entry ? entry(quietHost) : nullptr;
  EXPECT_NE(effect, nullptr);
  if (effect) {
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);  // resume: finds the click
    const int32_t frames = 2 * 25814 + 4096;  // two beats at the default 102.5 bpm, and a bit
    std::vector<float> in(frames, 0.0f), outL(frames), outR(frames), outM(frames);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[3] = {outL.data(), outR.data(), outM.data()};
    effect->processReplacing(effect, inputs, outputs, frames);
    metronome = outM;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
  dlclose(handle);
  return metronome;
}

}  // namespace

TEST(BeatSample, IsFoundBesideTheLibraryWhateverItsName) {
  const std::vector<float> click = {0.5f, -0.25f, 0.75f, -1.0f, 0.125f, 0.0625f};
  const std::vector<float> out = metronomeOutputOfRenamedLibrary("renamed", click);
  ASSERT_FALSE(out.empty());
  size_t start = 0;
  while (start < out.size() && out[start] == 0.0f) ++start;
  ASSERT_LT(start, out.size()) << "no click was heard";
  const float volume = 0.65625f;  // "Metronome Volume" of the default program
  for (size_t j = 0; j + 1 < click.size(); ++j) {  // the last frame is not played
    EXPECT_EQ(out[start + j], click[j] * volume) << j;
  }
  EXPECT_EQ(out[start + click.size() - 1], 0.0f);
}

TEST(BeatSample, AnEmptyClickFilePlaysNothing) {
  const std::vector<float> out = metronomeOutputOfRenamedLibrary("empty-click", {});
  ASSERT_FALSE(out.empty());
  for (float s : out) ASSERT_EQ(s, 0.0f);
}
