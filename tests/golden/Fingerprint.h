// What a golden render is compared by: for every WAV file, a hash of its header and, per channel,
// a hash of each chunk of frames; for the log, a hash of each line. Stored as a small text file per
// case, so a difference can be placed (file, channel, chunk of frames, log line) without keeping
// any audio in the repository.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace golden {

constexpr uint32_t kChunkFrames = 4096;

uint64_t hashBytes(const void* data, size_t size, uint64_t seed = 14695981039346656037ull);

// A WAV file's samples, kept as raw bytes per channel so that every bit counts.
struct WavSamples {
  uint16_t format = 0;  // 1 PCM, 3 float
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint32_t frames = 0;
  std::string header;                     // every byte of the file outside the sample data
  std::vector<std::string> channelBytes;  // channel c: its samples back to back

  double value(uint16_t channel, uint32_t frame) const;  // a sample as a number, for messages
};

// Reads a WAV file; throws std::runtime_error when it is not one.
WavSamples readWav(const std::filesystem::path& path);

struct FileFingerprint {
  std::string name;  // relative to the render folder
  uint64_t header = 0;
  uint64_t samples = 0;  // all of them: what the short chunk hashes might miss
  uint32_t channels = 0;
  uint32_t frames = 0;
  std::vector<std::vector<uint32_t>> chunks;  // [channel][chunk of kChunkFrames frames]
  bool operator==(const FileFingerprint&) const = default;
};

// A hash per group of lines: one line each for logs of up to kLogHashes lines, more for longer
// ones (a block of 1 sample logs the published time of every sample), so that no expectation grows
// with the log.
constexpr size_t kLogHashes = 1024;

struct LogFingerprint {
  size_t lineCount = 0;
  size_t linesPerHash = 1;
  uint64_t whole = 0;
  std::vector<uint32_t> hashes;
  bool operator==(const LogFingerprint&) const = default;
};

struct Fingerprint {
  std::vector<FileFingerprint> files;  // sorted by name
  LogFingerprint log;
  bool operator==(const Fingerprint&) const = default;
};

FileFingerprint fingerprintWav(const std::string& name, const WavSamples& wav);
size_t linesPerHashFor(size_t lineCount);
LogFingerprint fingerprintLog(const std::vector<std::string>& lines, size_t linesPerHash);

std::string toText(const Fingerprint& fingerprint, const std::string& caseName);
// Throws std::runtime_error naming the line that cannot be read.
Fingerprint fromText(const std::string& text);

// The log's lines without the host's comment lines (they name the library's path), and with
// `folder` (the render folder, which the host writes into file paths) replaced by ".", so that the
// log does not depend on where the build and the render are.
std::vector<std::string> readLogLines(const std::filesystem::path& log, const std::filesystem::path& folder);

// Compares a render with its expectation and says, for each file that differs, where first: which
// file, which channel, which frames or log line. Where `lastPass` (the folder of the last render
// that matched) still holds the file, the exact first differing frame or line is given with both
// values. Empty when they agree.
std::vector<std::string> describeDifferences(const Fingerprint& expected, const Fingerprint& actual,
                                             const std::filesystem::path& renderFolder,
                                             const std::filesystem::path& lastPass, const std::string& logName);

}  // namespace golden
