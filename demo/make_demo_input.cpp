// Makes the demo's input: what a player feeds the looper in demo/performance.txt, at 100 BPM
// (a beat is 0.6 s = 26460 samples at 44100 Hz).
//   0.0 - 7.2 s   drums (kick, snare, hats): a count-in while the tempo is tapped, then the first take
//   2.4 - 7.2 s   a plucked bass riff of eight beats: the first take
//  12.0 - 16.8 s  a lead melody: the overdub
//  21.6 - 26.4 s  a sour, buzzing phrase: the take that the performance drops
// Everything is synthesised here; nothing is downloaded. Usage: make_demo_input OUT.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kBeat = 0.6;
constexpr double kLength = 45.0;
constexpr double kPi = 3.14159265358979323846;

struct Stereo {
  std::vector<float> left, right;
  explicit Stereo(size_t frames) : left(frames), right(frames) {}
  void add(size_t i, float v, float pan) {  // pan 0 = left, 1 = right
    if (i >= left.size()) return;
    left[i] += v * std::sqrt(1.0f - pan);
    right[i] += v * std::sqrt(pan);
  }
};

// A small deterministic noise source (the same file on every machine).
struct Noise {
  uint32_t state = 0x1234567u;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }
size_t at(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

void kick(Stereo& out, double when) {
  double phase = 0;
  for (int i = 0; i < kRate / 3; ++i) {
    double t = static_cast<double>(i) / kRate;
    phase += 2 * kPi * (45.0 + 75.0 * std::exp(-t * 30.0)) / kRate;
    out.add(at(when) + i, static_cast<float>(0.55 * std::sin(phase) * std::exp(-t * 9.0)), 0.5f);
  }
}

void snare(Stereo& out, Noise& noise, double when) {
  for (int i = 0; i < kRate / 4; ++i) {
    double t = static_cast<double>(i) / kRate;
    double body = 0.2 * std::sin(2 * kPi * 185.0 * t) * std::exp(-t * 25.0);
    double rattle = 0.22 * noise.next() * std::exp(-t * 18.0);
    out.add(at(when) + i, static_cast<float>(body + rattle), 0.45f);
  }
}

void hat(Stereo& out, Noise& noise, double when, float level) {
  float previous = 0;
  for (int i = 0; i < kRate / 20; ++i) {
    double t = static_cast<double>(i) / kRate;
    float n = noise.next();
    out.add(at(when) + i, static_cast<float>(level * (n - previous) * std::exp(-t * 70.0)), 0.6f);
    previous = n;
  }
}

// A plucked string (Karplus-Strong): a burst of noise circulating through a damped delay line.
void pluck(Stereo& out, Noise& noise, double when, int midi, double seconds, float level, float pan) {
  auto period = static_cast<size_t>(kRate / noteHz(midi));
  std::vector<float> line(period);
  for (float& v : line) v = noise.next();
  size_t frames = at(seconds);
  for (size_t i = 0; i < frames; ++i) {
    size_t k = i % period;
    float v = line[k];
    line[k] = 0.996f * 0.5f * (v + line[(k + 1) % period]);
    float release = i + 800 > frames ? static_cast<float>(frames - i) / 800.0f : 1.0f;
    out.add(at(when) + i, level * v * release, pan);
  }
}

// A soft lead: a sine with a little vibrato and a second harmonic, smooth attack and release.
void lead(Stereo& out, double when, int midi, double seconds, float pan) {
  double phase = 0, hz = noteHz(midi);
  size_t frames = at(seconds);
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / kRate;
    phase += 2 * kPi * hz * (1.0 + 0.004 * std::sin(2 * kPi * 5.5 * t)) / kRate;
    double envelope = std::fmin(1.0, t / 0.03) * std::fmin(1.0, (seconds - t) / 0.08);
    out.add(at(when) + i, static_cast<float>(0.22 * envelope * (std::sin(phase) + 0.25 * std::sin(2 * phase))), pan);
  }
}

// A buzzing square wave: the take the performer regrets.
void buzz(Stereo& out, double when, int midi, double seconds) {
  double hz = noteHz(midi);
  size_t frames = at(seconds);
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / kRate;
    double square = std::sin(2 * kPi * hz * t) > 0 ? 1.0 : -1.0;
    double envelope = std::fmin(1.0, t / 0.01) * std::fmin(1.0, (seconds - t) / 0.02);
    out.add(at(when) + i, static_cast<float>(0.12 * envelope * square), 0.5f);
  }
}

void drums(Stereo& out, Noise& noise, double from, double to) {
  for (int beat = 0; from + beat * kBeat < to - 1e-9; ++beat) {
    double t = from + beat * kBeat;
    if (beat % 2 == 0) kick(out, t);
    else snare(out, noise, t);
    hat(out, noise, t, 0.12f);
    hat(out, noise, t + kBeat / 2, 0.07f);
  }
}

void riff(Stereo& out, Noise& noise, double from) {
  // A minor pentatonic, eighth notes over eight beats.
  const int notes[16] = {45, 45, 52, 55, 57, 55, 52, 48, 45, 45, 52, 55, 60, 57, 55, 52};
  for (int i = 0; i < 16; ++i) pluck(out, noise, from + i * kBeat / 2, notes[i], kBeat / 2, 0.45f, 0.3f);
}

void melody(Stereo& out, double from) {
  const struct {
    int midi;
    double beats;
  } line[] = {{76, 1}, {74, 0.5}, {72, 0.5}, {69, 2}, {67, 1}, {69, 1}, {72, 1.5}, {74, 0.5}};
  double t = from;
  for (const auto& n : line) {
    lead(out, t, n.midi, n.beats * kBeat, 0.7f);
    t += n.beats * kBeat;
  }
}

void sourPhrase(Stereo& out, double from) {
  const int notes[8] = {66, 70, 66, 63, 66, 70, 73, 70};
  for (int i = 0; i < 8; ++i) buzz(out, from + i * kBeat, notes[i], kBeat * 0.9);
}

bool writeWav16(const char* path, const Stereo& audio) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  auto frames = static_cast<uint32_t>(audio.left.size());
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + frames * 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(frames * 4);
  for (uint32_t i = 0; i < frames; ++i)
    for (float v : {audio.left[i], audio.right[i]}) {
      float clipped = std::fmax(-1.0f, std::fmin(1.0f, v));
      u16(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(clipped * 32767.0f))));
    }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_input OUT.wav\n");
    return 2;
  }
  Stereo audio(at(kLength));
  Noise noise;
  drums(audio, noise, 0.0, 7.2);
  riff(audio, noise, 2.4);
  melody(audio, 12.0);
  sourPhrase(audio, 21.6);
  if (!writeWav16(argv[1], audio)) {
    std::fprintf(stderr, "make_demo_input: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
