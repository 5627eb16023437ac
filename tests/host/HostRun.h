// Helpers of the host tests: run the tapir-host binary in a scratch folder, write inputs, read the
// rendered output. The WAV code here is the tests' own, so that a fault in the host's cannot hide.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/TestWav.h"

namespace hosttest {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;  // -1: the program did not end normally (a crash)
  std::string out;
  std::string err;
};

inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A scratch folder per test, removed afterwards.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = fs::path(TAPIR_BINARY_DIR) / "tests" / "host-scratch" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  fs::path file(const std::string& name) const { return dir / name; }

  RunResult run(const std::string& arguments) const {
    fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    std::string command = "cd '" + dir.string() + "' && '" TAPIR_HOST_PATH "' " + arguments + " >'" +
                          out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    RunResult result;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = readText(out);
    result.err = readText(err);
    return result;
  }

  fs::path dir;
};

// 16-bit PCM, one array per channel.
using testwav::writeWav16;

struct Rendered {
  uint32_t rate = 0;
  std::vector<std::vector<float>> channels;
  size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Reads the host's output: 32-bit float, header of 58 bytes (fmt 18, fact, data).
inline Rendered readFloatWav(const fs::path& path) {
  std::string bytes = readText(path);
  Rendered r;
  if (bytes.size() < 58 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(50, 4, "data") != 0) {
    ADD_FAILURE() << path << " is not the float WAV the host writes";
    return r;
  }
  uint16_t format, count;
  uint32_t dataBytes;
  std::memcpy(&format, &bytes[20], 2);
  std::memcpy(&count, &bytes[22], 2);
  std::memcpy(&r.rate, &bytes[24], 4);
  std::memcpy(&dataBytes, &bytes[54], 4);
  EXPECT_EQ(format, 3);
  EXPECT_EQ(58u + dataBytes, bytes.size());
  size_t frames = dataBytes / (4u * count);
  r.channels.assign(count, std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < count; ++c) std::memcpy(&r.channels[c][i], &bytes[58 + (i * count + c) * 4], 4);
  return r;
}

// The log lines that contain `word`.
inline std::vector<std::string> logLines(const fs::path& path, const std::string& word) {
  std::vector<std::string> lines;
  std::istringstream in(readText(path));
  for (std::string line; std::getline(in, line);)
    if (line.find(word) != std::string::npos) lines.push_back(line);
  return lines;
}

}  // namespace hosttest
