// The host's own WAV files: a reader for the audio it feeds a plug-in and a streaming writer for
// what the plug-in gives back. Independent of the plug-in's file code on purpose: the host must be
// able to judge the plug-in, not share its faults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

struct WavAudio {
  uint32_t sampleRate = 0;
  std::vector<std::vector<float>> channels;  // one array per channel, all the same length

  size_t frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

// Reads 8/16/24/32-bit PCM and 32/64-bit float files (plain or extensible format). Returns false
// with a reason in `error` for anything it cannot read; never reads past the data it was given.
bool readWav(const std::string& path, WavAudio& audio, std::string& error);

// Writes 32-bit float frames to a temporary file beside the target and renames it into place on
// `commit`; a writer destroyed without `commit` removes its temporary file, so a failed render
// leaves nothing half-written behind. The bytes depend only on the samples: same input, same file.
class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  bool open(const std::string& path, uint32_t sampleRate, uint16_t channels, std::string& error);
  // Interleaved frames: channels × frames values.
  bool write(const float* interleaved, size_t frames, std::string& error);
  bool commit(std::string& error);

 private:
  void discard();

  std::FILE* file = nullptr;
  std::string finalPath;
  std::string tempPath;
  uint32_t rate = 0;
  uint16_t channelCount = 0;
  uint64_t framesWritten = 0;
  std::vector<unsigned char> scratch;
};

}  // namespace host
