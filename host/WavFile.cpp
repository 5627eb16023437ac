/*
 * Reads and writes WAV files with plain stdio and hand-made little-endian helpers. WavInput::open
 * resets the reader, then findData walks the RIFF chunks, fills the Format through parseFormat and
 * leaves the file at the first sample; read decodes pieces through decodeSample into per-channel
 * floats and pads with silence. WavWriter::open starts a temporary file with a zeroed 58-byte
 * header, write appends interleaved 32-bit floats, and commit rewrites the header with the real
 * sizes and renames the file into place.
 */
#include "host/WavFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>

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

using Format = WavInput::Format;

// Pieces of this many frames go from the file to the decoder: the input is read as it is played.
constexpr size_t kPieceFrames = 16384;

// Moves the file count bytes on; fseek takes a long, 32 bits on Windows, so in steps a long holds.
bool skipBytes(std::FILE* file, uint64_t count) {
  // Steps of 1 GiB fit a 32-bit long; skipping 5 GiB takes five seeks.
  constexpr uint64_t kStep = 1u << 30;
  for (; count > 0; count -= std::min(count, kStep)) {
    if (std::fseek(file, static_cast<long>(std::min(count, kStep)), SEEK_CUR) != 0) return false;
  }
  return true;
}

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
    // The sub-format read below sits at body bytes 24 and 25, inside the 40 bytes checked here.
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
  // blockAlign must be exactly one sample per channel, stereo 24-bit giving 6; this also makes it
  // non-zero, which the frame divisions in findData and read rely on.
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
    // 8-bit PCM is unsigned with 128 as zero: 0 gives -1.0, 255 gives about 0.992.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<int16_t>(le16(p)) / 32768.0f;
    case 24: {
      // The three bytes fill the top of a 32-bit word and the arithmetic shift brings the sign
      // down: FF FF FF becomes 0xFFFFFF00, then -1, so -1/8388608.
      int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                       (static_cast<uint32_t>(p[1]) << 16) |
                                       (static_cast<uint32_t>(p[2]) << 24)) >> 8;
      return static_cast<float>(v) / 8388608.0f;
    }
    // 32-bit PCM is scaled by 2^31 in double and only then narrowed to float.
    default: return static_cast<float>(static_cast<int32_t>(le32(p)) / 2147483648.0);
  }
}

}  // namespace

WavInput::~WavInput() {
  if (file) std::fclose(file);
}

bool WavInput::open(const std::string& path, std::string& error) {
  if (file) std::fclose(file);
  format = Format{};
  totalFrames = framesRead = 0;
  file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  if (findData(path, error)) return true;
  // On failure the reader goes back to the empty state, no channels and no frames, so a later read
  // writes nothing.
  std::fclose(file);
  file = nullptr;
  format = Format{};
  totalFrames = 0;
  return false;
}

// Walks the chunks up to the data, checking every size against what the file really holds, and
// leaves the file at the first sample.
bool WavInput::findData(const std::string& path, std::string& error) {
  std::error_code sizeError;
  // The size on disk bounds every chunk below; a failing file_size counts as not a WAV file.
  const uintmax_t fileSize = std::filesystem::file_size(path, sizeError);
  unsigned char header[12];
  if (sizeError || fileSize < sizeof header || std::fread(header, 1, sizeof header, file) != sizeof header ||
      std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) {
    error = path + " is not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  bool haveFormat = false;
  // at is the offset of the next chunk header; the loop ends once fewer than 8 bytes remain for
  // one, which also keeps available from wrapping below zero.
  for (uint64_t at = sizeof header; at + 8 <= fileSize;) {
    unsigned char chunk[8];
    if (std::fread(chunk, 1, sizeof chunk, file) != sizeof chunk) break;
    const uint64_t size = le32(chunk + 4);
    const uint64_t available = fileSize - at - 8;
    uint64_t consumed = 0;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char body[40] = {};  // what parseFormat looks at; the rest of a longer record is skipped
      // Only the first 40 bytes are read; consumed tells the skip below how much of the chunk is
      // already behind the file position.
      consumed = std::min<uint64_t>(size, sizeof body);
      if (size > available || std::fread(body, 1, consumed, file) != consumed ||
          !parseFormat(body, static_cast<uint32_t>(consumed), format, error)) {
        // When the size runs past the end, neither the read nor parseFormat happened, so this is
        // the only reason given.
        if (size > available) error = "format chunk runs past the end of the file";
        error = path + ": " + error;
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk before any fmt chunk ends the walk, as its samples could not be decoded.
      if (!haveFormat) break;
      // A file cut short keeps the frames it has.
      totalFrames = static_cast<size_t>(std::min(size, available) / format.blockAlign);
      // The file is already at the first sample. A declared size of 4000000 bytes with 1002 bytes
      // left and blockAlign 4 gives 250 frames; the last 2 bytes are never read.
      return true;
    }
    // Chunks are padded to an even length: a 7-byte chunk occupies 8, and the pad byte is skipped
    // with it.
    if (!skipBytes(file, size + (size & 1) - consumed)) break;
    at += 8 + size + (size & 1);
  }
  error = path + ": " + (haveFormat ? "no data chunk" : "no format chunk before the data");
  return false;
}

void WavInput::read(float* const* channelArrays, size_t count) {
  const size_t bytesPerSample = format.bits / 8u;
  size_t done = 0;
  while (done < count && framesRead < totalFrames) {
    // A piece is bounded by the request, by what the data still holds and by kPieceFrames, so
    // piece never grows past 16384 frames.
    const size_t wanted = std::min({count - done, totalFrames - framesRead, kPieceFrames});
    piece.resize(wanted * format.blockAlign);
    // A short read keeps only whole frames: 10 bytes at blockAlign 4 give 2.
    const size_t got = std::fread(piece.data(), 1, piece.size(), file) / format.blockAlign;
    for (size_t c = 0; c < format.channels; ++c) {
      // Samples of a frame sit side by side, so channel c starts c samples in and each step jumps
      // a whole frame.
      const unsigned char* sample = piece.data() + c * bytesPerSample;
      float* out = channelArrays[c] + done;
      for (size_t i = 0; i < got; ++i, sample += format.blockAlign) out[i] = decodeSample(sample, format);
    }
    done += got;
    framesRead += got;
    if (got < wanted) totalFrames = framesRead;  // the file was cut short under us: the rest is silence
  }
  // Whatever was not filled, by a short file or by reading past the end, is zeroed, so each
  // channel array gets count values.
  for (size_t c = 0; c < format.channels; ++c) std::fill(channelArrays[c] + done, channelArrays[c] + count, 0.0f);
}

WavWriter::~WavWriter() { discard(); }

void WavWriter::discard() {
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  // commit clears tempPath once the rename succeeded, so this removal only ever hits an unfinished
  // output.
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
  // The blocks are small and many: gather a megabyte of them per write to the file.
  buffer.resize(1u << 20);
  // setvbuf is only valid before the first I/O on the stream, hence its place straight after
  // fopen.
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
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
  // Bounded by the 32-bit data size: stereo allows about 536.87 million frames, a little over
  // three hours at 48 kHz.
  if ((framesWritten + frames) * channelCount * 4 > kMaxDataBytes) {
    error = "output too long for a WAV file";
    return false;
  }
  const void* bytes = interleaved;
  // On a big-endian machine each float's bits are rewritten low byte first; on a little-endian one
  // the caller's array is written as it is.
  if constexpr (std::endian::native != std::endian::little) {
    scratch.resize(values * 4);
    for (size_t i = 0; i < values; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &interleaved[i], sizeof bits);
      put32(&scratch[i * 4], bits);
    }
    bytes = scratch.data();
  }
  if (std::fwrite(bytes, 4, values, file) != values) {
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
  // The RIFF size counts everything after its own 8 bytes: the 50 remaining header bytes plus the
  // samples.
  put32(h + 4, 50 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  // Layout: fmt body at 20 to 37, fact chunk with the frame count at 38, data header at 50,
  // samples from 58, the size of the placeholder open wrote.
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
  // The file is closed even when the header write failed, and a failed close also fails the
  // commit.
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
  // Clearing tempPath keeps the destructor's discard from deleting the file just moved into place.
  tempPath.clear();
  return true;
}

}  // namespace host
