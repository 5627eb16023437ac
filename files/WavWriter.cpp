/*
 * Builds a stereo WAV file image in memory and puts it on disk. Each public writer picks a sample
 * format and hands its encoder to writeImage, which checks the path and frame count, runs the
 * encoder and passes the bytes to replaceFileSafely. encodeWav sizes the buffer, fills the 44-byte
 * header through writeHeader, then writes each frame's left and right samples with the format's
 * own putSample. Each sample is the loop value plus the optional take, summed in double by
 * sampleAt.
 */
#include "files/WavWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// "RIFF" header (12 bytes) + "fmt " chunk (24) + "data" chunk header (8).
constexpr uint32_t kHeaderBytes = 44;

// The two sample formats written: 16-bit integer PCM, and 32-bit IEEE float.
struct SampleFormat {
  uint16_t tag;
  uint16_t bits;
  // Two channels: 4 bytes per frame for 16-bit PCM, 8 for 32-bit float.
  uint32_t bytesPerFrame() const { return 2u * bits / 8u; }
  // Largest frame count whose data plus header fits a 32-bit size: (4294967295 - 44) / 4 =
  // 1073741812 frames for PCM, 536870906 for float.
  uint32_t mostFrames() const { return (UINT32_MAX - kHeaderBytes) / bytesPerFrame(); }
};
// Tag 1 is integer PCM and tag 3 is IEEE float in the WAV format record.
constexpr SampleFormat kPcm16{1, 16};
constexpr SampleFormat kFloat32{3, 32};

// Little-endian, low byte first; bits above the lowest 16 are dropped.
void put16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* p, uint32_t value) {
  put16(p, value);
  put16(p + 2, value >> 16);
}

// The RIFF size counts everything after its own field (36 + data bytes). frames * bytesPerFrame
// stays within 32 bits because both callers first check mostFrames, and encodeWav bounds rate so
// the byte rate fits too.
void writeHeader(uint8_t* p, uint32_t frames, uint32_t rate, SampleFormat format) {
  const uint32_t bytesPerFrame = format.bytesPerFrame();
  const uint32_t dataBytes = frames * bytesPerFrame;
  std::memcpy(p, "RIFF", 4);
  put32(p + 4, kHeaderBytes - 8 + dataBytes);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  put32(p + 16, 16);  // format record size
  put16(p + 20, format.tag);
  put16(p + 22, 2);   // channels
  put32(p + 24, rate);
  put32(p + 28, rate * bytesPerFrame);
  put16(p + 32, bytesPerFrame);
  put16(p + 34, format.bits);
  std::memcpy(p + 36, "data", 4);
  put32(p + 40, dataBytes);
}

// take, when given, is read at the same index as loop, so both must hold at least frames samples.
double sampleAt(SavedChannel channel, uint32_t i) {
  double value = channel.loop[i];
  if (channel.take != nullptr) value += static_cast<double>(channel.take[i]);
  return value;
}

}  // namespace

int16_t toPcm16(double value) {
  const double scaled = value * 32768.0;
  if (std::isnan(scaled)) return 0;
  if (scaled >= 32767.0) return 32767;
  if (scaled <= -32768.0) return -32768;
  // To the nearest step: the engine adds tiny offsets (its guard against denormal numbers) to
  // every sample of a playing loop, and truncation would turn them into a step's change on about
  // half the negative samples each time a loaded loop is saved again. Halves go away from zero.
  // The whole part and the fraction are exact in double, so this is lround without the call.
  auto whole = static_cast<int32_t>(scaled);
  // Example: scaled -3.6 truncates to -3, fraction -0.6, so the result is -4.
  const double fraction = scaled - whole;
  if (fraction >= 0.5) ++whole;
  else if (fraction <= -0.5) --whole;
  return static_cast<int16_t>(whole);
}

namespace {

// memcpy carries the float's bit pattern unchanged, then put32 stores it little-endian.
void putFloat(uint8_t* p, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  put32(p, bits);
}

// The header, then each frame's two samples as `putSample` writes them.
template <class PutSample>
std::vector<uint8_t> encodeWav(SavedChannel left, SavedChannel right, uint32_t frames, double sampleRate,
                               SampleFormat format, PutSample putSample) {
  // An empty image is the only failure signal the encoders give.
  if (frames > format.mostFrames()) return {};
  if (frames > 0 && (left.loop == nullptr || right.loop == nullptr)) return {};
  const uint32_t bytesPerFrame = format.bytesPerFrame();
  // Truncates, so 44100.7 becomes 44100; a rate below 1, above the bound or NaN is written as 0.
  // The bound keeps rate * bytesPerFrame within the 32-bit byte-rate field.
  const uint32_t rate = (sampleRate >= 1.0 && sampleRate < 4294967296.0 / bytesPerFrame)
                            ? static_cast<uint32_t>(sampleRate)
                            : 0;
  std::vector<uint8_t> image;
  try {
    // The size_t cast makes the product wide before multiplying; assign also zero-fills the
    // buffer.
    image.assign(kHeaderBytes + static_cast<size_t>(frames) * bytesPerFrame, 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  writeHeader(image.data(), frames, rate, format);
  uint8_t* out = image.data() + kHeaderBytes;
  // Half a frame: the right sample starts 2 bytes (PCM) or 4 bytes (float) after the left.
  const uint32_t sampleBytes = bytesPerFrame / 2;
  for (uint32_t i = 0; i < frames; ++i, out += bytesPerFrame) {
    putSample(out, sampleAt(left, i));
    putSample(out + sampleBytes, sampleAt(right, i));
  }
  return image;
}

// The encoder comes in as a function pointer, so both formats share the path, length and file
// handling.
WavWriteResult writeImage(const char* path, SavedChannel left, SavedChannel right, uint32_t frames,
                          double sampleRate, SampleFormat format,
                          std::vector<uint8_t> (*encode)(SavedChannel, SavedChannel, uint32_t, double)) {
  WavWriteResult result;
  if (path == nullptr || path[0] == '\0') {
    result.status = WavWriteStatus::file;
    result.fileStatus = FileAccessStatus::cannotCreate;
    return result;
  }
  // Checked here so an overlong loop reports tooLong rather than the encoder's empty image, which
  // this function reports as outOfMemory.
  if (frames > format.mostFrames()) {
    result.status = WavWriteStatus::tooLong;
    return result;
  }
  const std::vector<uint8_t> image = encode(left, right, frames, sampleRate);
  if (image.empty()) {
    result.status = WavWriteStatus::outOfMemory;
    return result;
  }
  result.fileStatus = replaceFileSafely(path, image.data(), image.size());
  // status stays ok only when the file was put in place.
  if (result.fileStatus != FileAccessStatus::ok) result.status = WavWriteStatus::file;
  return result;
}

}  // namespace

std::vector<uint8_t> encodeWav16(SavedChannel left, SavedChannel right, uint32_t frames,
                                 double sampleRate) {
  return encodeWav(left, right, frames, sampleRate, kPcm16, [](uint8_t* out, double value) {
    put16(out, static_cast<uint16_t>(toPcm16(value)));
  });
}

std::vector<uint8_t> encodeWavFloat(SavedChannel left, SavedChannel right, uint32_t frames,
                                    double sampleRate) {
  return encodeWav(left, right, frames, sampleRate, kFloat32, [](uint8_t* out, double value) {
    putFloat(out, static_cast<float>(value));
  });
}

const char* WavWriteResult::reason() const {
  switch (status) {
    case WavWriteStatus::ok: return "ok";
    case WavWriteStatus::tooLong: return "loop too long for a WAV file";
    case WavWriteStatus::outOfMemory: return "out of memory";
    case WavWriteStatus::file: return describeFileAccessStatus(fileStatus);
  }
  // Reached only for a value outside the enum.
  return "unknown";
}

WavWriteResult writeWav16(const char* path, SavedChannel left, SavedChannel right, uint32_t frames,
                          double sampleRate) {
  return writeImage(path, left, right, frames, sampleRate, kPcm16, encodeWav16);
}

WavWriteResult writeWavFloat(const char* path, SavedChannel left, SavedChannel right, uint32_t frames,
                             double sampleRate) {
  return writeImage(path, left, right, frames, sampleRate, kFloat32, encodeWavFloat);
}

// Plain channel pointers become SavedChannels with no take added.
WavWriteResult writeWav16(const char* path, const float* left, const float* right, uint32_t frames,
                          double sampleRate) {
  return writeWav16(path, SavedChannel{left, nullptr}, SavedChannel{right, nullptr}, frames,
                    sampleRate);
}
