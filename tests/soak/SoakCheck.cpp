// The soak's verdict: the rendered output read as a stream (an hour of three channels does not fit
// comfortably in memory), and the read-outs the host logged after every block.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SoakTool.h"

namespace {

// Reads a little-endian value of up to 4 bytes, from the last byte down, so p[0] ends up lowest;
// the bytes 0x10 0x27 give 0x2710 = 10000.
uint32_t le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// frames counts the frames read; notFinite and beyondBound count single samples; peak and
// lastMinutePeak hold one entry per channel.
struct OutputFacts {
  uint64_t frames = 0, notFinite = 0, beyondBound = 0;
  std::vector<double> peak;
  std::vector<double> lastMinutePeak;
};

// Reads the chunks up to "data", checking that the samples are 32-bit floats.
bool readOutput(const std::string& path, double bound, OutputFacts& facts) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[12];
  if (!in.read(reinterpret_cast<char*>(header), 12) || std::memcmp(header, "RIFF", 4) || std::memcmp(header + 8, "WAVE", 4)) {
    std::fprintf(stderr, "soak: %s is not a WAV file\n", path.c_str());
    return false;
  }
  uint32_t channels = 0, bits = 0, rate = 0, dataBytes = 0;
  for (;;) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) {
      std::fprintf(stderr, "soak: %s has no data chunk\n", path.c_str());
      return false;
    }
    const uint32_t size = le(chunk + 4, 4);
    if (!std::memcmp(chunk, "data", 4)) {
      dataBytes = size;
      break;
    }
    // RIFF chunks are padded to an even length, so an odd size also skips the pad byte: a size of
    // 17 reads 18 bytes.
    std::vector<unsigned char> body(size + (size & 1));
    in.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(body.size()));
    if (!std::memcmp(chunk, "fmt ", 4) && size >= 16) {
      // The channel count, sample rate and bit depth are read at offsets 2, 4 and 14 of the fmt
      // body.
      channels = le(body.data() + 2, 2);
      rate = le(body.data() + 4, 4);
      bits = le(body.data() + 14, 2);
    }
  }
  // Without a fmt chunk, channels stays 0 and the file fails here.
  if (channels == 0 || bits != 32) {
    std::fprintf(stderr, "soak: %s does not hold 32-bit float samples\n", path.c_str());
    return false;
  }
  facts.peak.assign(channels, 0.0);
  facts.lastMinutePeak.assign(channels, 0.0);
  // Each frame is 4 bytes per channel; with 3 channels, 12 bytes per frame.
  const uint64_t totalFrames = dataBytes / (4ull * channels);
  // The last minute starts 60 × rate frames before the end; a shorter output counts entirely as
  // its last minute.
  const uint64_t lastMinute = totalFrames > 60ull * rate ? totalFrames - 60ull * rate : 0;
  std::vector<float> block(4096 * channels);
  while (facts.frames < totalFrames) {
    const uint64_t want = std::min<uint64_t>(4096, totalFrames - facts.frames);
    if (!in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(want * channels * 4))) {
      std::fprintf(stderr, "soak: %s ends early\n", path.c_str());
      return false;
    }
    for (uint64_t f = 0; f < want; ++f) {
      for (uint32_t c = 0; c < channels; ++c) {
        const double v = block[f * channels + c];
        // A non-finite sample is counted and kept out of the peaks, so one NaN cannot spoil the
        // maximums.
        if (!std::isfinite(v)) { ++facts.notFinite; continue; }
        const double a = std::fabs(v);
        if (a > bound) ++facts.beyondBound;
        facts.peak[c] = std::max(facts.peak[c], a);
        // frames + f is the frame's index in the whole file, compared with the start of the last
        // minute.
        if (facts.frames + f >= lastMinute) facts.lastMinutePeak[c] = std::max(facts.lastMinutePeak[c], a);
      }
    }
    facts.frames += want;
  }
  return true;
}

struct ReadOutFacts {
  uint64_t lines = 0, faults = 0;
  std::string firstFault;
  double highestBeat = 0.0, highestTapCount = 0.0, highestPeak = 0.0;
  uint64_t recording = 0, playing = 0;
};

// The most beats a loop can have: a one-minute buffer at the fastest tempo, 300 BPM (a first loop
// that sets the beats may count more than the 128 that "Bars" can hold).
constexpr double kMostBeats = 300.0;

// Whether one read-out's value keeps its bounds: lamps 0 or 1, beat number a whole number in
// 1..kMostBeats, position in 0..1, peak a finite level within the output's bound (the meter
// reads the loop signed, so it may be below 0), tap count a whole number in 0..10.
bool readOutInBounds(int index, double v, double bound) {
  const bool whole = v == std::floor(v);
  switch (index) {
    case 37: case 38: case 39: return v == 0.0 || v == 1.0;
    case 40: return whole && v >= 1.0 && v <= kMostBeats;
    case 41: return v >= 0.0 && v <= 1.0;
    case 42: return std::fabs(v) <= bound;
    case 43: return whole && v >= 0.0 && v <= 10.0;
    // Any other index is not checked.
    default: return true;
  }
}

// Only lines containing " watch " are read; after it come words of the form index=value.
bool readLog(const std::string& path, double bound, ReadOutFacts& facts) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "soak: cannot read %s\n", path.c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(" watch ") == std::string::npos) continue;
    ++facts.lines;
    std::istringstream words(line.substr(line.find(" watch ") + 7));
    std::string pair;
    while (words >> pair) {
      const auto eq = pair.find('=');
      // A word without '=' is skipped; an index that does not parse reads as 0 and falls to the
      // unchecked default.
      if (eq == std::string::npos) continue;
      const int index = std::atoi(pair.substr(0, eq).c_str());
      const double v = std::strtod(pair.c_str() + eq + 1, nullptr);
      if (!readOutInBounds(index, v, bound)) {
        // Every fault is counted, but only the first faulty line is kept for the report.
        if (facts.faults++ == 0) facts.firstFault = line;
      }
      if (index == 37 && v == 1.0) ++facts.recording;
      if (index == 38 && v == 1.0) ++facts.playing;
      if (index == 40) facts.highestBeat = std::max(facts.highestBeat, v);
      // A NaN peak already fails its bound check, and it is kept out of the highest peak here.
      if (index == 42 && std::isfinite(v)) facts.highestPeak = std::max(facts.highestPeak, v);
      if (index == 43) facts.highestTapCount = std::max(facts.highestTapCount, v);
    }
  }
  return true;
}

}  // namespace

int checkSoak(const std::string& outputPath, const std::string& logPath, double bound) {
  OutputFacts out;
  ReadOutFacts log;
  // A file that cannot be read ends the check before any summary is printed.
  if (!readOutput(outputPath, bound, out) || !readLog(logPath, bound, log)) return 1;
  std::printf("soak: %llu frames of %zu channels; peaks", static_cast<unsigned long long>(out.frames),
              out.peak.size());
  for (size_t c = 0; c < out.peak.size(); ++c) std::printf(" %.3f (last minute %.3f)", out.peak[c], out.lastMinutePeak[c]);
  // The summary is printed before the verdict, so the counts show up on failure too.
  std::printf("\nsoak: %llu blocks watched, recording in %llu, loop playing in %llu, highest beat %g, "
              "highest tap count %g, highest peak read-out %.3f\n",
              static_cast<unsigned long long>(log.lines), static_cast<unsigned long long>(log.recording),
              static_cast<unsigned long long>(log.playing), log.highestBeat, log.highestTapCount, log.highestPeak);
  // Every check runs, so every failure is reported, not just the first.
  bool ok = true;
  if (out.notFinite) {
    std::fprintf(stderr, "soak: FAIL: %llu samples not finite\n", static_cast<unsigned long long>(out.notFinite));
    ok = false;
  }
  if (out.beyondBound) {
    std::fprintf(stderr, "soak: FAIL: %llu samples beyond %g\n", static_cast<unsigned long long>(out.beyondBound), bound);
    ok = false;
  }
  if (log.lines == 0) {
    std::fprintf(stderr, "soak: FAIL: no read-outs in the log\n");
    ok = false;
  }
  if (log.faults) {
    std::fprintf(stderr, "soak: FAIL: %llu read-outs out of bounds, first: %s\n",
                 static_cast<unsigned long long>(log.faults), log.firstFault.c_str());
    ok = false;
  }
  // At least one watched block must show the recording lamp (37) at 1, and at least one the
  // playing lamp (38) at 1.
  if (log.recording == 0 || log.playing == 0) {
    std::fprintf(stderr, "soak: FAIL: the performance never recorded or never played a loop\n");
    ok = false;
  }
  return ok ? 0 : 1;
}
