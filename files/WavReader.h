// Reading WAV files into float audio, off the audio thread.
//
// The reader walks the RIFF chunks ("fmt " anywhere before "data", any other chunk skipped, odd
// sizes padded), checks every size it takes from the file, and either converts the samples or says
// plainly why it will not. Accepted sample formats:
//   integer PCM of 8 (unsigned), 16, 24 or 32 bits, and IEEE float of 32 or 64 bits, plain or in
//   the extensible format record. Integers are scaled by their full range (16-bit s -> s / 32768);
//   float samples that are not finite become 0 and the rest keep their value (louder than full
//   scale too), bit for bit, within +-32768.
// Channels: a mono file gives the same samples on both sides; with more than two channels the
// first two are left and right and the others are ignored.
// A data chunk shorter than its size field is read as far as it really goes (whole frames only).
// Everything else (compressed formats, other widths, a zero block align, no "data" chunk within the
// RIFF size, anything at the path that is not a regular file) is refused with a reason and no audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class WavReadStatus {
  ok,
  cannotOpen,          // no such file, or it cannot be read
  notRegularFile,      // a folder, FIFO or device: refused without reading (or waiting on) it
  notRiffWave,         // no "RIFF" ... "WAVE" header
  noFormatChunk,       // the "data" chunk comes without a usable "fmt " chunk before it
  noDataChunk,         // no "data" chunk starts within the RIFF size
  unsupportedFormat,   // PCM or float of a sample width we do not convert
  compressedFormat,    // any other format tag (ADPCM, mu-law, ...)
  badBlockAlign,       // zero channels, or a block align too small for the samples it must hold
  outOfMemory,
};

// A short English reason for the user ("not a WAV file", "compressed WAV", ...).
const char* describeWavReadStatus(WavReadStatus status);

struct WavAudio {
  uint16_t channels = 0;       // as the file says
  uint32_t sampleRate = 0;     // as the file says; the engine plays samples one for one anyway
  uint16_t bitsPerSample = 0;  // as the file says
  bool isFloat = false;
  uint64_t framesInFile = 0;   // whole frames the data chunk really holds (before any limit)
  std::vector<float> left;     // frames() samples each
  std::vector<float> right;

  uint32_t frames() const { return static_cast<uint32_t>(left.size()); }
};

struct WavReadResult {
  WavReadStatus status = WavReadStatus::cannotOpen;
  WavAudio audio;  // empty unless status is ok

  bool ok() const { return status == WavReadStatus::ok; }
};

// How much of a file to read: where seconds is above 0 and the file names its rate, that many
// seconds at the file's own rate (a minute at 96 kHz is more than twice as many frames as a minute
// at 44.1 kHz); otherwise frames frames.
struct WavReadLimit {
  uint32_t frames = 0;
  double seconds = 0.0;

  uint32_t framesAt(uint32_t fileRate) const;
};

// [not audio] Reads what the limit allows of the file at path (the rest is
// left unread). A file with a valid layout and no frames is ok with empty audio.
WavReadResult readWavFile(const char* path, WavReadLimit limit);
WavReadResult readWavFile(const char* path, uint32_t maxFrames);

// [not audio] The same from a file image in memory.
WavReadResult readWavBytes(const uint8_t* bytes, size_t size, uint32_t maxFrames);
