// The host's own WAV files: a reader for the audio it feeds a plug-in and a streaming writer for
// what the plug-in gives back. Independent of the plug-in's file code on purpose: the host must be
// able to judge the plug-in, not share its faults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

// A WAV file read front to back, a block at a time: the host feeds a plug-in from it without
// holding the file (or a float copy of it) in memory, so an hour of input costs what the blocks
// cost. Reads 8/16/24/32-bit PCM and 32/64-bit float files (plain or extensible format) and never
// reads past the data the file holds.
class WavInput {
 public:
  WavInput() = default;  // no file: no channels, nothing to read
  WavInput(const WavInput&) = delete;
  WavInput& operator=(const WavInput&) = delete;
  ~WavInput();

  // Opens the file and checks its layout; false with a reason in `error` for anything it cannot read.
  bool open(const std::string& path, std::string& error);
  uint32_t sampleRate() const { return format.rate; }
  size_t channels() const { return format.channels; }
  size_t frames() const { return totalFrames; }
  // The next `count` frames into channels() arrays; frames past the end of the data are silence.
  void read(float* const* channelArrays, size_t count);

  struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
  };

 private:
  bool findData(const std::string& path, std::string& error);

  std::FILE* file = nullptr;
  Format format;
  size_t totalFrames = 0;
  size_t framesRead = 0;
  std::vector<unsigned char> piece;
};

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
  std::vector<unsigned char> scratch;  // the samples in little-endian order, on a big-endian machine
  std::vector<char> buffer;            // the file's buffer: it outlives the file
};

}  // namespace host
