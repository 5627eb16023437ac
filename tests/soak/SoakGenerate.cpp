// The soak render's material: a mono input of changing sounds (silence, tones, chords, noise,
// full-scale squares) and a script of what a player and a host do over the same time, both drawn
// from one seed so that a failing soak repeats.
#include "SoakTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

void putLe(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// One stretch of the input: a kind of sound, held for a while.
struct Stretch {
  int kind = 0;
  int64_t left = 0;  // samples still to come
  double frequency = 220.0, amplitude = 0.3, phase = 0.0;
};

Stretch nextStretch(std::mt19937& rng, double rate) {
  Stretch s;
  s.kind = static_cast<int>(rng() % 6);
  s.left = static_cast<int64_t>(rate * std::uniform_real_distribution<double>(0.2, 12.0)(rng));
  s.frequency = std::uniform_real_distribution<double>(40.0, 4000.0)(rng);
  s.amplitude = rng() % 8 ? std::uniform_real_distribution<double>(0.01, 0.7)(rng) : 1.0;
  return s;
}

float sampleOf(Stretch& s, std::mt19937& rng, double rate) {
  s.phase += 2.0 * kPi * s.frequency / rate;
  if (s.phase > 2.0 * kPi) s.phase -= 2.0 * kPi;
  switch (s.kind) {
    case 0: return 0.0f;
    case 1: return static_cast<float>(s.amplitude * std::sin(s.phase));
    case 2:  // a chord: root, fifth and octave
      return static_cast<float>(s.amplitude / 3.0 *
                                (std::sin(s.phase) + std::sin(1.5 * s.phase) + std::sin(2.0 * s.phase)));
    case 3: return static_cast<float>(s.amplitude * std::uniform_real_distribution<double>(-1.0, 1.0)(rng));
    case 4: return static_cast<float>(s.phase < kPi ? s.amplitude : -s.amplitude);  // square, may clip
    default: return rng() % 4000 == 0 ? 1.0f : 0.0f;  // sparse clicks
  }
}

bool writeInput(const std::string& path, uint32_t seed, double seconds, uint32_t rate) {
  std::ofstream out(path, std::ios::binary);
  const auto frames = static_cast<uint32_t>(seconds * rate);
  const uint32_t dataBytes = frames * 2;
  out.write("RIFF", 4);
  putLe(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  putLe(out, 16, 4);
  putLe(out, 1, 2);  // PCM
  putLe(out, 1, 2);  // mono: the host feeds it to both inputs
  putLe(out, rate, 4);
  putLe(out, rate * 2, 4);
  putLe(out, 2, 2);
  putLe(out, 16, 2);
  out.write("data", 4);
  putLe(out, dataBytes, 4);
  std::mt19937 rng(seed);
  Stretch stretch = nextStretch(rng, rate);
  std::string block;
  block.reserve(1 << 16);
  for (uint32_t i = 0; i < frames; ++i) {
    if (stretch.left-- <= 0) stretch = nextStretch(rng, rate);
    const double v = std::clamp(static_cast<double>(sampleOf(stretch, rng, rate)), -1.0, 1.0);
    const auto pcm = static_cast<int16_t>(std::lround(v * 32767.0));
    block.push_back(static_cast<char>(pcm & 0xff));
    block.push_back(static_cast<char>((pcm >> 8) & 0xff));
    if (block.size() >= (1 << 16)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  return static_cast<bool>(out);
}

// A parameter value: mostly good, now and then one a broken host or controller sends.
std::string anyValue(std::mt19937& rng) {
  static const char* const kOdd[] = {"0", "1", "0.5", "-1", "2", "1e30", "-1e30", "1e-40", "-0"};
  if (rng() % 10 == 0) return kOdd[rng() % 9];
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", std::uniform_real_distribution<double>(0.0, 1.0)(rng));
  return text;
}

// One moment of the performance: a line or a few lines of the script at `at` samples and after.
using ScriptLines = std::vector<std::pair<int64_t, std::string>>;

void performMoment(ScriptLines& lines, std::mt19937& rng, int64_t at, uint32_t rate, bool& saved,
                   const std::string& loopPath) {
  auto line = [&](int64_t when, const std::string& what) { lines.emplace_back(when, what); };
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  switch (pick(20)) {
    case 0: case 1: case 2: case 3:  // any parameter, any value
      line(at, "param " + std::to_string(pick(36)) + ' ' + anyValue(rng));
      break;
    case 4: case 5: case 6: line(at, "param 2 1"); break;  // record presses
    case 7: line(at, "param " + std::to_string(3 + pick(3)) + " 1"); break;  // reset, play, pause
    case 8: line(at, "param 5 0"); break;  // out of pause
    case 9:  // a tapped tempo
      for (int i = 0; i < 4 + pick(4); ++i) line(at + i * static_cast<int64_t>(rate) / 2, "param 44 1");
      break;
    case 10: line(at, "program " + std::to_string(pick(kSoakPrograms))); break;
    case 11:
      line(at, "note " + std::to_string(1 + pick(16)) + ' ' + std::to_string(pick(128)) + ' ' +
                   std::to_string(pick(128)));
      break;
    case 12:
      line(at, "cc " + std::to_string(1 + pick(16)) + ' ' + std::to_string(pick(128)) + ' ' +
                   std::to_string(pick(128)));
      break;
    case 13: line(at, "midi-program " + std::to_string(1 + pick(16)) + ' ' + std::to_string(pick(128))); break;
    case 14: line(at, "tempo " + std::to_string(40 + pick(200))); break;
    case 15: line(at, pick(2) ? "play" : "stop"); break;
    case 16: line(at, "locate " + std::to_string(pick(4000))); break;
    case 17: line(at, "param 15 " + std::string(pick(2) ? "0" : "0.3")); break;  // tap tempo or endpoints
    case 18: line(at, "save " + loopPath); saved = true; break;
    default:
      if (saved) line(at, "load " + loopPath);
      else line(at, "param " + std::to_string(36 + pick(9)) + ' ' + anyValue(rng));  // read-outs, tap
      break;
  }
}

bool writeScript(const std::string& path, uint32_t seed, double seconds, uint32_t rate,
                 const std::string& loopPath) {
  std::ofstream out(path);
  out << "# soak performance, seed " << seed << '\n';
  out << "0 param 5 0\n0 param 15 0\n0 param 8 0.8\n0 param 10 0.9\n";
  std::mt19937 rng(seed ^ 0x5eed);
  const auto end = static_cast<int64_t>(seconds * rate);
  bool saved = false;
  // About two moments a second, at any sample; a tapped tempo spreads over the moments after it,
  // so the lines are put in time order before they are written.
  ScriptLines lines;
  for (int64_t at = rate; at < end - 5 * static_cast<int64_t>(rate);) {
    performMoment(lines, rng, at, rate, saved, loopPath);
    at += 1 + static_cast<int64_t>(rng() % rate);
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [when, what] : lines) out << when << ' ' << what << '\n';
  return static_cast<bool>(out);
}

}  // namespace

int generateSoak(uint32_t seed, double seconds, uint32_t rate, const std::string& inputPath,
                 const std::string& scriptPath, const std::string& loopPath) {
  if (!writeInput(inputPath, seed, seconds, rate)) {
    std::fprintf(stderr, "soak: cannot write %s\n", inputPath.c_str());
    return 1;
  }
  if (!writeScript(scriptPath, seed, seconds, rate, loopPath)) {
    std::fprintf(stderr, "soak: cannot write %s\n", scriptPath.c_str());
    return 1;
  }
  return 0;
}
