/*
 * Reduces a golden render to hashes and explains where it departs from the expectation. readWav
 * splits a WAV into its header bytes and one byte string per channel. fingerprintWav hashes each
 * channel whole and in chunks of kChunkFrames frames, and fingerprintLog hashes log lines in
 * fixed-size groups. toText and fromText carry a Fingerprint to and from a line-based text form.
 * describeDifferences compares expected with actual, narrows the first difference by chunk or
 * group, and reads the last passing render, when it exists, to name the exact frame or line.
 */
#include "Fingerprint.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace golden {

namespace fs = std::filesystem;

// Each byte is XORed in and the result multiplied by the 64-bit FNV prime. Passing an earlier
// result as seed continues the same hash, so hashing A and then B from A's result equals hashing A
// and B joined. A size of 0 returns the seed unchanged.
uint64_t hashBytes(const void* data, size_t size, uint64_t seed) {
  // FNV-1a: simple, and the same on every platform.
  uint64_t hash = seed;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reads in host byte order, which is the file's little-endian order on a little-endian host.
// readWav checks that the bytes exist before each call.
uint32_t get32(const std::string& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, &bytes[at], 4);
  return v;
}

uint16_t get16(const std::string& bytes, size_t at) {
  uint16_t v;
  std::memcpy(&v, &bytes[at], 2);
  return v;
}

std::string hex(uint64_t v, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*" PRIx64, digits, v);
  return text;
}

}  // namespace

WavSamples readWav(const fs::path& path) {
  std::string bytes = readFile(path);
  auto fail = [&](const char* why) { return std::runtime_error(path.string() + ": " + why); };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    throw fail("not a RIFF WAVE file");
  WavSamples wav;
  size_t dataAt = 0, dataSize = 0;
  bool haveFormat = false;
  // Each pass needs a full 8-byte chunk header. When several fmt or data chunks appear, the last
  // one of each kind wins.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = get32(bytes, at + 4);
    // Written as a subtraction so that a huge size field cannot overflow at + 8 + size; at + 8 is
    // already known to fit.
    if (size > bytes.size() - at - 8) throw fail("a chunk runs past the end of the file");
    if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16) {
      wav.format = get16(bytes, at + 8);
      wav.channels = get16(bytes, at + 10);
      // The format tag is at +8 and the channels at +10. Bits per sample sits at +22, after the
      // rate, byte rate and block align.
      wav.bitsPerSample = get16(bytes, at + 22);
      haveFormat = true;
    } else if (bytes.compare(at, 4, "data") == 0) {
      dataAt = at + 8;
      dataSize = size;
    }
    // An odd chunk is followed by a pad byte, so a 9-byte chunk advances 8 + 9 + 1 = 18 bytes.
    at += 8 + size + (size & 1);
  }
  if (!haveFormat || dataAt == 0) throw fail("no format or data chunk");
  size_t sampleBytes = wav.bitsPerSample / 8;
  if (wav.channels == 0 || sampleBytes == 0 || wav.bitsPerSample % 8 != 0) throw fail("unsupported sample layout");
  size_t frameBytes = sampleBytes * wav.channels;
  // A trailing partial frame is dropped: 10 data bytes with 4-byte frames give 2 frames.
  wav.frames = static_cast<uint32_t>(dataSize / frameBytes);
  // The header is every byte outside the data body, including the data chunk's own tag and size
  // and any chunk after it. A change in any of them alters the header hash.
  wav.header = bytes.substr(0, dataAt) + bytes.substr(dataAt + dataSize);
  wav.channelBytes.assign(wav.channels, std::string());
  for (uint16_t c = 0; c < wav.channels; ++c) {
    std::string& out = wav.channelBytes[c];
    out.resize(wav.frames * sampleBytes);
    // Deinterleaves the samples: for 16-bit stereo, channel 1 of frame 3 starts at dataAt + 3 x 4
    // + 2 = dataAt + 14.
    for (uint32_t i = 0; i < wav.frames; ++i)
      std::memcpy(&out[i * sampleBytes], &bytes[dataAt + i * frameBytes + c * sampleBytes], sampleBytes);
  }
  return wav;
}

// Turns one stored sample into a double for the difference messages. Integers are divided by 2 to
// the power of bits minus 1, floats are returned as stored, and any other layout gives 0.
double WavSamples::value(uint16_t channel, uint32_t frame) const {
  const char* p = channelBytes[channel].data() + static_cast<size_t>(frame) * (bitsPerSample / 8);
  if (format == 3 && bitsPerSample == 32) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
  }
  if (format == 3 && bitsPerSample == 64) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
  }
  if (format == 1 && bitsPerSample == 16) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v / 32768.0;
  }
  if (format == 1 && bitsPerSample == 32) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v / 2147483648.0;
  }
  if (format == 1 && bitsPerSample == 24) {
    int32_t v = (static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8 |
                 static_cast<unsigned char>(p[2]) << 16);
    // Sign-extends the 24-bit value, so FF FF FF becomes 0xFFFFFF - 0x1000000 = -1.
    if (v & 0x800000) v -= 0x1000000;
    return v / 8388608.0;
  }
  return 0.0;
}

FileFingerprint fingerprintWav(const std::string& name, const WavSamples& wav) {
  FileFingerprint f;
  f.name = name;
  f.header = hashBytes(wav.header.data(), wav.header.size());
  f.channels = wav.channels;
  f.frames = wav.frames;
  // The chunk size in bytes of one channel; the last chunk of a channel may be shorter.
  size_t chunkBytes = static_cast<size_t>(kChunkFrames) * (wav.bitsPerSample / 8);
  // With size 0 this is just the seed, so the whole-sample hash chains through every channel in
  // order from there.
  f.samples = hashBytes(nullptr, 0);
  for (const std::string& bytes : wav.channelBytes) {
    std::vector<uint32_t> chunks;
    // Each chunk hash keeps only the low 32 bits of its 64-bit hash.
    for (size_t at = 0; at < bytes.size(); at += chunkBytes)
      chunks.push_back(static_cast<uint32_t>(hashBytes(bytes.data() + at, std::min(chunkBytes, bytes.size() - at))));
    f.chunks.push_back(chunks);
    f.samples = hashBytes(bytes.data(), bytes.size(), f.samples);
  }
  return f;
}

// Rounds up so there are at most kLogHashes groups, and never fewer than one line per group, even
// for an empty log.
size_t linesPerHashFor(size_t lineCount) { return std::max<size_t>(1, (lineCount + kLogHashes - 1) / kLogHashes); }

LogFingerprint fingerprintLog(const std::vector<std::string>& lines, size_t linesPerHash) {
  LogFingerprint log;
  log.lineCount = lines.size();
  log.linesPerHash = linesPerHash;
  for (size_t first = 0; first < lines.size(); first += linesPerHash) {
    // Each group starts from the FNV-1a offset basis, so a group's hash does not depend on earlier
    // lines and a change stays in its own group.
    uint64_t group = 14695981039346656037ull;
    for (size_t i = first; i < std::min(first + linesPerHash, lines.size()); ++i)
      group = hashBytes(lines[i].data(), lines[i].size() + 1, group);  // with its terminator: lines stay apart
    log.hashes.push_back(static_cast<uint32_t>(group));
  }
  for (const auto& line : lines) log.whole = hashBytes(line.data(), line.size() + 1, log.whole);
  return log;
}

std::vector<std::string> readLogLines(const fs::path& log, const fs::path& folder) {
  std::istringstream in(readFile(log));
  std::string prefix = folder.string();
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind('#', 0) == 0) continue;  // the host's heading: the library's path, the rate, the block
    // Every occurrence of the render folder's path becomes a dot, so logs written in different
    // folders compare line for line.
    for (size_t at; (at = line.find(prefix)) != std::string::npos;) line.replace(at, prefix.size(), ".");
    lines.push_back(line);
  }
  return lines;
}

// The text form, one record per line:
//   file NAME header HASH samples HASH channels C frames N
//   chunks CHANNEL FIRST HASH...     (sixteen chunk hashes per line)
//   log lines N per K whole HASH
//   lines FIRST HASH...              (sixteen hashes per line, each of K log lines)
std::string toText(const Fingerprint& fingerprint, const std::string& caseName) {
  std::ostringstream out;
  out << "# Golden render " << caseName << " (tests/golden/cases.txt). Written by TAPIR_UPDATE_GOLDEN=1; chunks of "
      << kChunkFrames << " frames.\n";
  for (const auto& f : fingerprint.files) {
    out << "file " << f.name << " header " << hex(f.header, 16) << " samples " << hex(f.samples, 16) << " channels "
        << f.channels << " frames " << f.frames << "\n";
    for (size_t c = 0; c < f.chunks.size(); ++c)
      for (size_t i = 0; i < f.chunks[c].size(); i += 16) {
        out << "chunks " << c << " " << i;
        for (size_t j = i; j < std::min(i + 16, f.chunks[c].size()); ++j) out << " " << hex(f.chunks[c][j], 8);
        out << "\n";
      }
  }
  const auto& log = fingerprint.log;
  out << "log lines " << log.lineCount << " per " << log.linesPerHash << " whole " << hex(log.whole, 16) << "\n";
  for (size_t i = 0; i < log.hashes.size(); i += 16) {
    out << "lines " << i;
    for (size_t j = i; j < std::min(i + 16, log.hashes.size()); ++j) out << " " << hex(log.hashes[j], 8);
    out << "\n";
  }
  return out.str();
}

// Records must come in order: a file record comes before its chunks records. Each chunks or lines
// record must start at the count read so far, or the parse throws with the line's number. The
// keyword words between the values are read but not checked.
Fingerprint fromText(const std::string& text) {
  Fingerprint fingerprint;
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind, word;
    words >> kind;
    auto fail = [&] { return std::runtime_error("expectation line " + std::to_string(lineNumber) + ": " + line); };
    auto nextHex = [&](uint64_t& v) {
      if (!(words >> word)) return false;
      // strtoull gives 0 for a word with no hex digits, so such a word is read as a hash of 0
      // rather than failing.
      v = std::strtoull(word.c_str(), nullptr, 16);
      return true;
    };
    if (kind == "file") {
      FileFingerprint f;
      std::string headerWord, samplesWord, channelsWord, framesWord;
      if (!(words >> f.name >> headerWord) || !nextHex(f.header) || !(words >> samplesWord) || !nextHex(f.samples) ||
          !(words >> channelsWord >> f.channels >> framesWord >> f.frames))
        throw fail();
      // One empty chunk list per channel, so the chunks records that follow can index by channel.
      f.chunks.assign(f.channels, {});
      fingerprint.files.push_back(f);
    } else if (kind == "chunks") {
      size_t channel, first;
      if (fingerprint.files.empty() || !(words >> channel >> first) || channel >= fingerprint.files.back().channels)
        throw fail();
      auto& chunks = fingerprint.files.back().chunks[channel];
      if (first != chunks.size()) throw fail();
      for (uint64_t v; nextHex(v);) chunks.push_back(static_cast<uint32_t>(v));
    } else if (kind == "log") {
      auto& log = fingerprint.log;
      if (!(words >> word >> log.lineCount >> word >> log.linesPerHash >> word) || !nextHex(log.whole) ||
          log.linesPerHash == 0)
        throw fail();
    } else if (kind == "lines") {
      size_t first;
      if (!(words >> first) || first != fingerprint.log.hashes.size()) throw fail();
      for (uint64_t v; nextHex(v);) fingerprint.log.hashes.push_back(static_cast<uint32_t>(v));
    } else {
      throw fail();
    }
  }
  return fingerprint;
}

namespace {

const FileFingerprint* findFile(const Fingerprint& fingerprint, const std::string& name) {
  for (const auto& f : fingerprint.files)
    if (f.name == name) return &f;
  return nullptr;
}

std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// The first frame of `channel` at or after `from` whose bytes differ between the render and the
// last passing render of the same file, with both values; or a note why it cannot be told.
std::string exactSampleDifference(const fs::path& now, const fs::path& last, uint16_t channel, uint32_t from) {
  // Returns an empty note when there is no last passing file or when the two renders differ in
  // channels or sample width.
  if (!fs::exists(last)) return "";
  try {
    WavSamples a = readWav(now), b = readWav(last);
    if (channel >= a.channels || channel >= b.channels || a.bitsPerSample != b.bitsPerSample) return "";
    size_t size = a.bitsPerSample / 8;
    uint32_t frames = std::min(a.frames, b.frames);
    // Compares whole samples byte for byte from the first frame of the differing chunk, over the
    // frames both files hold.
    for (uint32_t i = from; i < frames; ++i)
      if (std::memcmp(&a.channelBytes[channel][i * size], &b.channelBytes[channel][i * size], size) != 0)
        return "\n    first differing frame " + std::to_string(i) + ": now " + number(a.value(channel, i)) +
               ", last pass " + number(b.value(channel, i)) + " (last passing file: " + last.string() + ")";
    return "\n    the last passing render (" + last.string() +
           ") has no difference here: it is older than the expectation";
  } catch (const std::exception& e) {
    return std::string("\n    ") + e.what();
  }
}

std::string describeFile(const FileFingerprint& want, const FileFingerprint& got, const fs::path& renderFolder,
                         const fs::path& lastPass) {
  std::string where = got.name + ": ";
  // The checks run in this order, and the first one that finds a difference gives the message:
  // channels, each channel's chunks, frame count, the whole-sample hash, and last the header.
  if (want.channels != got.channels)
    return where + std::to_string(got.channels) + " channels, expected " + std::to_string(want.channels);
  for (uint32_t c = 0; c < got.channels; ++c) {
    // Indexing want.chunks[c] stays in range because the channel counts are equal here, and both
    // fingerprintWav and fromText give one chunk list per channel.
    size_t chunks = std::min(want.chunks[c].size(), got.chunks[c].size());
    for (size_t i = 0; i < chunks; ++i)
      if (want.chunks[c][i] != got.chunks[c][i]) {
        uint32_t first = static_cast<uint32_t>(i * kChunkFrames);
        // A mismatch in chunk i covers frames from i x kChunkFrames to just before the next
        // chunk's start, cut at the render's last frame.
        return where + "channel " + std::to_string(c) + " first differs in frames " + std::to_string(first) + ".." +
               std::to_string(std::min(first + kChunkFrames, got.frames) - 1) +
               exactSampleDifference(renderFolder / got.name, lastPass / got.name, static_cast<uint16_t>(c), first);
      }
  }
  if (want.frames != got.frames)
    return where + std::to_string(got.frames) + " frames, expected " + std::to_string(want.frames) +
           " (the frames they share agree)";
  // Reached only when the channels, every shared chunk hash and the frame count agree.
  if (want.samples != got.samples) return where + "the samples differ, but in no chunk's hash";
  return where + "the header differs (format, rate or size fields)";
}

std::string lineOf(const std::vector<std::string>& lines, size_t i) {
  return i < lines.size() ? lines[i] : "(end of log)";
}

std::string describeLog(const LogFingerprint& want, const LogFingerprint& got, const fs::path& renderFolder,
                        const fs::path& lastPass, const std::string& logName) {
  // group ends at the first group hash that differs, or at shared if none of the common ones does.
  size_t shared = std::min(want.hashes.size(), got.hashes.size()), group = 0;
  while (group < shared && want.hashes[group] == got.hashes[group]) ++group;
  std::string text =
      logName + ": " + std::to_string(got.lineCount) + " lines, expected " + std::to_string(want.lineCount) + "; ";
  if (group == shared && want.hashes.size() == got.hashes.size())
    return text + "the groups agree but the whole differs";
  size_t first = group * want.linesPerHash, last = std::min(first + want.linesPerHash, got.lineCount);
  if (want.linesPerHash == 1)
    text += "first differing line " + std::to_string(first + 1);
  else
    text += "first difference in lines " + std::to_string(first + 1) + ".." + std::to_string(last);
  std::vector<std::string> now = readLogLines(renderFolder / logName, renderFolder);
  // Without a last passing log, up to eight lines of the group are shown, and at least one even
  // when the group lies past the end.
  if (!fs::exists(lastPass / logName)) {
    // Nothing to compare with: the lines as they are now (the first few of a group).
    for (size_t i = first; i < std::max(first + 1, std::min(last, first + 8)); ++i)
      text += "\n    line " + std::to_string(i + 1) + " now: " + lineOf(now, i);
    return text;
  }
  // The last passing log tells the exact line and what it said.
  std::vector<std::string> then = readLogLines(lastPass / logName, renderFolder);
  // Both logs were normalised against the render folder's path. The scan stops at the first line
  // that differs or at the end of either log, which lineOf shows as (end of log).
  size_t i = first;
  while (i < now.size() && i < then.size() && now[i] == then[i]) ++i;
  std::string line = "\n    line " + std::to_string(i + 1);
  return text + line + " now:       " + lineOf(now, i) + line + " last pass: " + lineOf(then, i) + " (" +
         (lastPass / logName).string() + ")";
}

}  // namespace

// Gives one message per expected file that is missing or differs, one per unexpected file, and one
// for the log; an empty result means the render matches.
std::vector<std::string> describeDifferences(const Fingerprint& expected, const Fingerprint& actual,
                                             const fs::path& renderFolder, const fs::path& lastPass,
                                             const std::string& logName) {
  std::vector<std::string> differences;
  for (const auto& want : expected.files) {
    const FileFingerprint* got = findFile(actual, want.name);
    if (!got)
      differences.push_back(want.name + ": expected but not written");
    else if (!(*got == want))
      differences.push_back(describeFile(want, *got, renderFolder, lastPass));
  }
  for (const auto& got : actual.files)
    if (!findFile(expected, got.name)) differences.push_back(got.name + ": written but not expected");
  if (!(expected.log == actual.log))
    differences.push_back(describeLog(expected.log, actual.log, renderFolder, lastPass, logName));
  return differences;
}

}  // namespace golden
