#include "host/WavFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace host {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 64;  // what the 32-bit RIFF sizes can describe

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

struct Format {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

bool parseFormat(const unsigned char* p, uint32_t size, Format& f, std::string& error) {
  if (size < 16) {
    error = "format chunk too short";
    return false;
  }
  f.tag = le16(p);
  f.channels = le16(p + 2);
  f.rate = le32(p + 4);
  f.blockAlign = le16(p + 12);
  f.bits = le16(p + 14);
  if (f.tag == kFormatExtensible) {
    if (size < 40) {
      error = "extensible format chunk too short";
      return false;
    }
    f.tag = le16(p + 24);  // the first two bytes of the sub-format GUID are the format tag
  }
  if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
    error = "unsupported sample format " + std::to_string(f.tag) + " (PCM or float only)";
    return false;
  }
  bool bitsOk = f.tag == kFormatPcm ? (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)
                                    : (f.bits == 32 || f.bits == 64);
  if (!bitsOk) {
    error = "unsupported sample size of " + std::to_string(f.bits) + " bits";
    return false;
  }
  if (f.channels == 0 || f.rate == 0 || f.blockAlign != f.channels * (f.bits / 8)) {
    error = "inconsistent format (channels, rate or block size)";
    return false;
  }
  return true;
}

float decodeSample(const unsigned char* p, const Format& f) {
  if (f.tag == kFormatFloat) {
    if (f.bits == 32) {
      uint32_t bits = le32(p);
      float v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    uint64_t bits = static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return static_cast<float>(v);
  }
  switch (f.bits) {
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<int16_t>(le16(p)) / 32768.0f;
    case 24: {
      int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                       (static_cast<uint32_t>(p[1]) << 16) |
                                       (static_cast<uint32_t>(p[2]) << 24)) >> 8;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
  }
}

}  // namespace

bool readWav(const std::string& path, WavAudio& audio, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  // The whole file in one read, into a vector of its size (an input may be gigabytes long).
  const std::streamoff fileSize = in.tellg();
  std::vector<unsigned char> bytes(fileSize > 0 ? static_cast<size_t>(fileSize) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = path + " is not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  Format format;
  bool haveFormat = false;
  const unsigned char* data = nullptr;
  uint64_t dataSize = 0;
  uint64_t at = 12;
  while (at + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + at;
    uint64_t size = le32(chunk + 4);
    uint64_t available = bytes.size() - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size > available || !parseFormat(chunk + 8, static_cast<uint32_t>(size), format, error)) {
        if (size > available) error = "format chunk runs past the end of the file";
        error = path + ": " + error;
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = size < available ? size : available;  // a truncated file keeps what it has
      break;
    }
    at += 8 + size + (size & 1);
  }
  if (!haveFormat || !data) {
    error = path + ": " + (haveFormat ? "no data chunk" : "no format chunk before the data");
    return false;
  }
  size_t frames = static_cast<size_t>(dataSize / format.blockAlign);
  size_t bytesPerSample = format.bits / 8;
  audio.sampleRate = format.rate;
  audio.channels.assign(format.channels, std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < format.channels; ++c)
      audio.channels[c][i] = decodeSample(data + i * format.blockAlign + c * bytesPerSample, format);
  return true;
}

WavWriter::~WavWriter() { discard(); }

void WavWriter::discard() {
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  if (!tempPath.empty()) {
    std::error_code ignored;
    std::filesystem::remove(tempPath, ignored);
    tempPath.clear();
  }
}

bool WavWriter::open(const std::string& path, uint32_t sampleRate, uint16_t channels, std::string& error) {
  discard();
  finalPath = path;
  tempPath = path + ".partial";
  rate = sampleRate;
  channelCount = channels;
  framesWritten = 0;
  file = std::fopen(tempPath.c_str(), "wb");
  if (!file) {
    tempPath.clear();
    error = "cannot write " + path;
    return false;
  }
  unsigned char header[58] = {};  // written again with the right sizes on commit
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) {
    error = "cannot write " + path;
    discard();
    return false;
  }
  return true;
}

bool WavWriter::write(const float* interleaved, size_t frames, std::string& error) {
  size_t values = frames * channelCount;
  scratch.resize(values * 4);
  for (size_t i = 0; i < values; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &interleaved[i], sizeof bits);
    put32(&scratch[i * 4], bits);  // little-endian whatever the machine
  }
  if ((framesWritten + frames) * channelCount * 4 > kMaxDataBytes) {
    error = "output too long for a WAV file";
    return false;
  }
  if (std::fwrite(scratch.data(), 1, scratch.size(), file) != scratch.size()) {
    error = "cannot write " + finalPath + " (disk full?)";
    return false;
  }
  framesWritten += frames;
  return true;
}

bool WavWriter::commit(std::string& error) {
  if (!file) {
    error = "no output open";
    return false;
  }
  uint32_t dataBytes = static_cast<uint32_t>(framesWritten * channelCount * 4);
  unsigned char h[58];
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 50 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 18);  // float formats carry the extension size field (0)
  put16(h + 20, kFormatFloat);
  put16(h + 22, channelCount);
  put32(h + 24, rate);
  put32(h + 28, rate * channelCount * 4);
  put16(h + 32, static_cast<uint16_t>(channelCount * 4));
  put16(h + 34, 32);
  put16(h + 36, 0);
  std::memcpy(h + 38, "fact", 4);
  put32(h + 42, 4);
  put32(h + 46, static_cast<uint32_t>(framesWritten));
  std::memcpy(h + 50, "data", 4);
  put32(h + 54, dataBytes);
  bool ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file) == sizeof h;
  ok = (std::fclose(file) == 0) && ok;
  file = nullptr;
  if (!ok) {
    error = "cannot write " + finalPath;
    discard();
    return false;
  }
  std::error_code ec;
#if defined(_WIN32)
  std::filesystem::remove(finalPath, ec);  // Windows does not rename over an existing file
#endif
  std::filesystem::rename(tempPath, finalPath, ec);
  if (ec) {
    error = "cannot move the output into place at " + finalPath + ": " + ec.message();
    discard();
    return false;
  }
  tempPath.clear();
  return true;
}

}  // namespace host
