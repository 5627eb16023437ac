// The block loop of a render: events at their exact sample, the plug-in's audio, the output file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostSession.h"
#include "host/RenderOptions.h"
#include "host/RenderTarget.h"
#include "host/Script.h"
#include "host/WavFile.h"

namespace host {

// Runs the input through the plug-in from the first sample to `length`, applying the script's
// events where they belong, and writes every output channel.
class Renderer {
 public:
  // The input is read from its start as the render goes.
  Renderer(const RenderOptions& options, HostSession& session, RenderTarget& plugin, WavInput& input,
           int64_t length)
      : opts(options), host(session), target(plugin), in(input), total(length) {}

  bool run(const std::vector<ScriptEvent>& events, WavWriter& out, std::string& error);
  // Largest magnitude of each output, and the count of NaN or infinite output samples.
  const std::vector<float>& peaks() const { return peak; }
  int64_t nonFiniteSamples() const { return nonFinite; }

 private:
  void prepareBuffers();
  void applyEvent(const ScriptEvent& e);
  int64_t blockEnd(int64_t position, size_t& next, const std::vector<ScriptEvent>& events);
  void fillInput(int32_t frames);
  void processBlock(int32_t frames);
  bool emitBlock(int32_t frames, WavWriter& out, std::string& error);
  void logWatch();
  void reportProgress(int64_t done);

  const RenderOptions& opts;
  HostSession& host;
  RenderTarget& target;
  WavInput& in;
  int64_t total;
  std::vector<std::vector<float>> fileBlock, inputs, outputs;  // fileBlock: the input file's channels
  std::vector<float*> filePointers, inputPointers, outputPointers;
  std::vector<float> interleaved;
  std::vector<float> peak;
  int64_t nonFinite = 0;
  int lastProgressTenth = 0;
};

}  // namespace host
