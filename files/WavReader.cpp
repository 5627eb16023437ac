#include "files/WavReader.h"

#include "files/FileAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool hasTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Sequential access to the file's bytes, from a file or from memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to count bytes and returns how many it got (fewer only at the end).
  virtual size_t read(uint8_t* out, size_t count) = 0;
  // Moves count bytes on. Moving past the end is allowed; the next read then gets nothing.
  virtual void skip(uint64_t count) = 0;
  // How many bytes are left to read, as far as can be told (0 when it cannot).
  virtual uint64_t remaining() = 0;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  size_t read(uint8_t* out, size_t count) override {
    size_t n = std::min(count, size_ - position_);
    if (n > 0) std::memcpy(out, bytes_ + position_, n);
    position_ += n;
    return n;
  }
  void skip(uint64_t count) override {
    position_ += static_cast<size_t>(std::min<uint64_t>(count, size_ - position_));
  }
  uint64_t remaining() override { return size_ - position_; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  ~FileSource() override { std::fclose(file_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  size_t read(uint8_t* out, size_t count) override { return std::fread(out, 1, count, file_); }
  void skip(uint64_t count) override {
    // fseek takes a long, which is 32 bits on Windows: go in steps a long always holds.
    constexpr uint64_t kStep = 1u << 30;
    while (count > 0) {
      uint64_t step = std::min(count, kStep);
      if (std::fseek(file_, static_cast<long>(step), SEEK_CUR) != 0) return;
      count -= step;
    }
  }
  uint64_t remaining() override {
    // ftell and fseek take a long (32 bits on Windows): a file they cannot describe says 0.
    const long at = std::ftell(file_);
    if (at < 0 || std::fseek(file_, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(file_);
    std::fseek(file_, at, SEEK_SET);
    return end > at ? static_cast<uint64_t>(end - at) : 0;
  }

 private:
  std::FILE* file_;
};

enum class SampleKind { unsigned8, signed16, signed24, signed32, float32, float64 };

struct SampleLayout {
  SampleKind kind = SampleKind::signed16;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;
  uint16_t blockAlign = 0;
  uint32_t bytesPerSample = 0;
};

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// The fixed tail of the sub-format identifiers of the extensible record; the first two bytes are
// the plain format tag.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Reads the format record (size bytes of body are valid) into layout.
WavReadStatus parseFormat(const uint8_t* body, uint32_t size, SampleLayout& layout) {
  if (size < 16) return WavReadStatus::unsupportedFormat;
  uint16_t tag = le16(body);
  layout.channels = le16(body + 2);
  layout.sampleRate = le32(body + 4);
  layout.blockAlign = le16(body + 12);
  layout.bitsPerSample = le16(body + 14);
  if (tag == kFormatExtensible) {
    if (size < 40 || std::memcmp(body + 26, kSubFormatTail, sizeof kSubFormatTail) != 0) {
      return WavReadStatus::unsupportedFormat;
    }
    tag = le16(body + 24);
  }
  const uint16_t bits = layout.bitsPerSample;
  if (tag == kFormatPcm && bits >= 1 && bits <= 32) {
    layout.bytesPerSample = (bits + 7u) / 8u;  // narrower samples sit left-justified in bytes
    static constexpr SampleKind kinds[] = {SampleKind::unsigned8, SampleKind::signed16,
                                           SampleKind::signed24, SampleKind::signed32};
    layout.kind = kinds[layout.bytesPerSample - 1];
  } else if (tag == kFormatFloat && (bits == 32 || bits == 64)) {
    layout.bytesPerSample = bits / 8u;
    layout.kind = bits == 32 ? SampleKind::float32 : SampleKind::float64;
  } else if (tag == kFormatPcm || tag == kFormatFloat) {
    return WavReadStatus::unsupportedFormat;
  } else {
    return WavReadStatus::compressedFormat;  // ADPCM, mu-law, MP3 and the like: not decoded here
  }
  if (layout.channels == 0 ||
      layout.blockAlign < static_cast<uint32_t>(layout.channels) * layout.bytesPerSample) {
    return WavReadStatus::badBlockAlign;
  }
  return WavReadStatus::ok;
}

// Float samples may hold anything. Non-finite values become silence; the rest keep their value,
// also above full scale (a loop whose overdubs piled up, kept by a host's session), as far as
// kFloatSampleLimit: a bound no music reaches, which keeps the looper's sums finite.
constexpr double kFloatSampleLimit = 32768.0;
float limitFloat(double value) {
  if (!std::isfinite(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -kFloatSampleLimit, kFloatSampleLimit));
}

float decodeSample(const uint8_t* p, SampleKind kind) {
  switch (kind) {
    case SampleKind::unsigned8:
      return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
    case SampleKind::signed16:
      return static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
    case SampleKind::signed24: {
      // The three bytes go to the top of a 32-bit word, so the sign comes with them.
      const uint32_t top = (static_cast<uint32_t>(p[0]) << 8) |
                           (static_cast<uint32_t>(p[1]) << 16) |
                           (static_cast<uint32_t>(p[2]) << 24);
      return static_cast<float>(static_cast<double>(static_cast<int32_t>(top)) / 2147483648.0);
    }
    case SampleKind::signed32:
      return static_cast<float>(static_cast<double>(static_cast<int32_t>(le32(p))) / 2147483648.0);
    case SampleKind::float32: {
      uint32_t bits = le32(p);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return limitFloat(value);
    }
    case SampleKind::float64: {
      uint64_t bits = le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return limitFloat(value);
    }
  }
  return 0.0f;
}

// Decodes `count` frames into left and right. The sample kind is settled once for all of them, not
// per sample: 16-bit, the width loops are saved in, gets a loop of its own.
void decodeFrames(const uint8_t* frames, uint32_t count, const SampleLayout& layout, uint32_t rightOffset,
                  float* left, float* right) {
  const size_t stride = layout.blockAlign;
  if (layout.kind == SampleKind::signed16) {
    for (uint32_t i = 0; i < count; ++i, frames += stride) {
      left[i] = static_cast<float>(static_cast<int16_t>(le16(frames))) / 32768.0f;
      right[i] = static_cast<float>(static_cast<int16_t>(le16(frames + rightOffset))) / 32768.0f;
    }
    return;
  }
  for (uint32_t i = 0; i < count; ++i, frames += stride) {
    left[i] = decodeSample(frames, layout.kind);
    right[i] = decodeSample(frames + rightOffset, layout.kind);
  }
}

// Reads the frames of a data chunk of dataSize bytes, as far as they really go, at most maxFrames.
WavReadResult readFrames(ByteSource& source, const SampleLayout& layout, uint32_t dataSize,
                         uint32_t maxFrames) {
  WavReadResult result;
  WavAudio& audio = result.audio;
  audio.channels = layout.channels;
  audio.sampleRate = layout.sampleRate;
  audio.bitsPerSample = layout.bitsPerSample;
  audio.isFloat = layout.kind == SampleKind::float32 || layout.kind == SampleKind::float64;

  const uint32_t wanted = std::min(dataSize / layout.blockAlign, maxFrames);
  const uint32_t framesPerPiece = std::max(1u, 65536u / layout.blockAlign);
  const uint32_t rightOffset = layout.channels >= 2 ? layout.bytesPerSample : 0;
  try {
    std::vector<uint8_t> piece(static_cast<size_t>(framesPerPiece) * layout.blockAlign);
    // Room for the frames the file really holds: a damaged size field must not cost memory by
    // itself. Where the source cannot tell, the arrays grow as the frames come.
    const uint64_t present = source.remaining() / layout.blockAlign;
    const auto expected = static_cast<uint32_t>(std::min<uint64_t>(wanted, present));
    audio.left.resize(expected);
    audio.right.resize(expected);
    uint32_t done = 0;
    while (done < wanted) {
      const size_t askedBytes = static_cast<size_t>(std::min(framesPerPiece, wanted - done)) *
                                layout.blockAlign;
      const size_t gotBytes = source.read(piece.data(), askedBytes);
      const uint32_t whole = static_cast<uint32_t>(gotBytes / layout.blockAlign);
      if (done + whole > audio.left.size()) {
        audio.left.resize(done + whole);
        audio.right.resize(done + whole);
      }
      decodeFrames(piece.data(), whole, layout, rightOffset, audio.left.data() + done, audio.right.data() + done);
      done += whole;
      if (gotBytes < askedBytes) break;  // the chunk is shorter than its size field
    }
    audio.left.resize(done);
    audio.right.resize(done);
  } catch (const std::bad_alloc&) {
    result.audio = WavAudio{};
    result.status = WavReadStatus::outOfMemory;
    return result;
  }
  result.status = WavReadStatus::ok;
  return result;
}

WavReadResult refuse(WavReadStatus status) {
  WavReadResult result;
  result.status = status;
  return result;
}

WavReadResult readWav(ByteSource& source, WavReadLimit limit) {
  uint8_t header[12];
  if (source.read(header, sizeof header) != sizeof header || !hasTag(header, "RIFF") ||
      !hasTag(header + 8, "WAVE")) {
    return refuse(WavReadStatus::notRiffWave);
  }
  const uint64_t riffEnd = 8u + static_cast<uint64_t>(le32(header + 4));
  uint64_t position = sizeof header;

  SampleLayout layout;
  WavReadStatus formatStatus = WavReadStatus::noFormatChunk;
  while (position + 8 <= riffEnd) {
    uint8_t chunk[8];
    if (source.read(chunk, sizeof chunk) != sizeof chunk) break;
    const uint32_t size = le32(chunk + 4);
    if (hasTag(chunk, "data")) {
      if (formatStatus != WavReadStatus::ok) return refuse(formatStatus);
      return readFrames(source, layout, size, limit.framesAt(layout.sampleRate));
    }
    uint32_t consumed = 0;
    if (hasTag(chunk, "fmt ")) {
      uint8_t body[40] = {};
      const uint32_t wantedBody = std::min<uint32_t>(size, sizeof body);
      consumed = static_cast<uint32_t>(source.read(body, wantedBody));
      if (consumed < wantedBody) break;
      formatStatus = parseFormat(body, consumed, layout);
    }
    const uint64_t padded = static_cast<uint64_t>(size) + (size & 1u);  // chunks keep even sizes
    source.skip(padded - consumed);
    position += 8 + padded;
  }
  return refuse(WavReadStatus::noDataChunk);
}

}  // namespace

const char* describeWavReadStatus(WavReadStatus status) {
  switch (status) {
    case WavReadStatus::ok: return "ok";
    case WavReadStatus::cannotOpen: return describeFileAccessStatus(FileAccessStatus::cannotOpen);
    case WavReadStatus::notRegularFile:
      return describeFileAccessStatus(FileAccessStatus::notRegularFile);
    case WavReadStatus::notRiffWave: return "not a WAV file";
    case WavReadStatus::noFormatChunk: return "damaged WAV: no format";
    case WavReadStatus::noDataChunk: return "damaged WAV: no audio data";
    case WavReadStatus::unsupportedFormat: return "unsupported sample width";
    case WavReadStatus::compressedFormat: return "compressed WAV";
    case WavReadStatus::badBlockAlign: return "damaged WAV: bad frame size";
    case WavReadStatus::outOfMemory: return "out of memory";
  }
  return "unknown";
}

uint32_t WavReadLimit::framesAt(uint32_t fileRate) const {
  if (!(seconds > 0.0) || fileRate == 0) return frames;
  const double atFileRate = std::ceil(seconds * fileRate);
  return atFileRate < 4294967295.0 ? static_cast<uint32_t>(atFileRate) : UINT32_MAX;
}

WavReadResult readWavFile(const char* path, WavReadLimit limit) {
  std::FILE* file = nullptr;
  const FileAccessStatus opened = openRegularFileForReading(path, file);
  if (opened == FileAccessStatus::notRegularFile) return refuse(WavReadStatus::notRegularFile);
  if (opened != FileAccessStatus::ok) return refuse(WavReadStatus::cannotOpen);
  FileSource source(file);
  return readWav(source, limit);
}

WavReadResult readWavFile(const char* path, uint32_t maxFrames) {
  return readWavFile(path, WavReadLimit{maxFrames});
}

WavReadResult readWavBytes(const uint8_t* bytes, size_t size, uint32_t maxFrames) {
  MemorySource source(bytes, bytes == nullptr ? 0 : size);
  return readWav(source, WavReadLimit{maxFrames});
}
