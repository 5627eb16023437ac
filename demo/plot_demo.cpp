// Draws the demo as a picture: the input, the looper's main output and its metronome output one
// above the other, with the metronome's beats, the loop's wraps and the script's events marked.
// Reads the files tapir-host wrote (the float WAV and the log with --watch 38,41) and writes a
// binary PPM; scripts/demo.sh turns it into a PNG.
// Usage: plot_demo INPUT.wav OUTPUT.wav LOG.txt OUT.ppm
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// writePpm writes the pixel vector raw, three bytes per entry in r, g, b order, as the body of a
// P6 file.
struct Rgb {
  uint8_t r, g, b;
};

// kPanel is the background every pixel starts as; kLane fills each plot area; the others colour
// the waves, the beat and wrap lines, the script ticks and the text.
const Rgb kPanel{40, 37, 35}, kLane{29, 27, 26}, kText{200, 198, 194}, kInput{165, 168, 180},
    kLoop{240, 170, 60}, kBeat{90, 200, 110}, kBeatLine{52, 78, 58}, kRecord{225, 70, 55};

// ---- reading ---------------------------------------------------------------------------------

struct Audio {
  // Stays 44100 unless a fmt chunk is read; drawTimeAxis uses the output file's rate to place its
  // seconds.
  double rate = 44100;
  // One vector per channel, all the same length; it stays empty when no data chunk is reached.
  std::vector<std::vector<float>> channels;
};

// The top byte is widened to uint32_t before the shift so that a byte of 0x80 or more does not
// shift into the sign of an int.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// 16-bit PCM or 32-bit float, plain chunks.
bool readWav(const char* path, Audio& audio) {
  // The whole file is read into memory and walked as chunks from offset 12, past the RIFF header
  // and the WAVE tag: each chunk is a 4-byte id, a 4-byte size and its body.
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
  uint16_t format = 0, count = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = le32(&b[at + 4]);
    if (std::memcmp(&b[at], "fmt ", 4) == 0) {
      // Format, channel count, rate and bits sit at body offsets 0, 2, 4 and 14 of the fmt chunk.
      format = le16(&b[at + 8]);
      count = le16(&b[at + 10]);
      audio.rate = le32(&b[at + 12]);
      bits = le16(&b[at + 22]);
    } else if (std::memcmp(&b[at], "data", 4) == 0 && count > 0) {
      // Bytes per frame are channels times bits over 8; three float channels give 12, so a data
      // size of 1,200 gives 100 frames, fewer if the file ends early.
      size_t frames = std::min<size_t>(size, b.size() - at - 8) / (count * bits / 8);
      audio.channels.assign(count, std::vector<float>(frames));
      const unsigned char* p = &b[at + 8];
      for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < count; ++c, p += bits / 8) {
          if (format == 3 && bits == 32) {
            uint32_t v = le32(p);
            std::memcpy(&audio.channels[c][i], &v, 4);
          } else if (format == 1 && bits == 16) {
            audio.channels[c][i] = static_cast<int16_t>(le16(p)) / 32768.0f;
          } else {
            // Any format other than 16-bit PCM or 32-bit float fails the whole read, even partway
            // through the samples.
            return false;
          }
        }
      return true;
    }
    // A chunk of odd size is followed by one pad byte, so the next id starts at an even offset.
    at += 8 + size + (size & 1);
  }
  return false;
}

struct Marks {
  // Each entry is a sample index taken from the number after the '@' that begins a log line.
  std::vector<long> beats, wraps, events;
};

// Beats: the metronome's note-ons. Events: the script's lines. Wraps, from the loop position
// (read-out 41, which counts down in reverse) while the loop plays (read-out 38): a jump of more
// than half the loop, or a turn of its direction, which happens only where the loop starts over.
Marks readLog(const char* path) {
  Marks marks;
  std::ifstream in(path);
  // lastPosition of -1 means no read-out seen yet, so the first position gives a step of 0 and is
  // skipped; lastStep keeps the sign of the last small movement.
  float lastPosition = -1, lastStep = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '@') continue;
    long sample = std::atol(line.c_str() + 1);
    if (line.find(" note-on ") != std::string::npos) marks.beats.push_back(sample);
    else if (line.find(" script ") != std::string::npos) marks.events.push_back(sample);
    size_t p = line.find(" 41="), playing = line.find(" 38=1");
    if (p == std::string::npos) continue;
    float position = std::stof(line.substr(p + 4));
    float step = lastPosition < 0 ? 0 : position - lastPosition;
    lastPosition = position;
    if (step == 0) continue;  // paused or idle: no direction to compare
    bool turned = (step > 0) != (lastStep > 0) && lastStep != 0;
    // Example: positions 0.98, 0.99, then 0.01 give a step of -0.98, more than half the loop, so a
    // wrap is marked while playing; 0.01 then 0.00 after steps of +0.01 is a turn and is marked
    // too.
    if (playing != std::string::npos && (std::fabs(step) > 0.5f || turned)) marks.wraps.push_back(sample);
    // A jump does not replace lastStep, so the next step is compared with the direction before the
    // jump rather than with the jump itself.
    lastStep = std::fabs(step) > 0.5f ? lastStep : step;
  }
  return marks;
}

// ---- drawing ---------------------------------------------------------------------------------

// A 5 x 7 font for the few words of the picture: capitals, digits, space, '.', '(' and ')'.
const char* glyph(char c) {
  static const struct {
    char c;
    const char* rows;  // 7 rows of 5 bits as characters
  } font[] = {
      {'A', "01110100011000111111100011000110001"}, {'B', "11110100011000111110100011000111110"},
      {'C', "01110100011000010000100001000101110"}, {'D', "11110100011000110001100011000111110"},
      {'E', "11111100001000011110100001000011111"}, {'F', "11111100001000011110100001000010000"},
      {'G', "01110100011000010111100011000101111"}, {'H', "10001100011000111111100011000110001"},
      {'I', "01110001000010000100001000010001110"}, {'K', "10001100101010011000101001001010001"},
      {'L', "10000100001000010000100001000011111"}, {'M', "10001110111010110101100011000110001"},
      {'N', "10001110011010110011100011000110001"}, {'O', "01110100011000110001100011000101110"},
      {'P', "11110100011000111110100001000010000"}, {'R', "11110100011000111110101001001010001"},
      {'S', "01111100001000001110000010000111110"}, {'T', "11111001000010000100001000010000100"},
      {'U', "10001100011000110001100011000101110"}, {'V', "10001100011000110001100010101000100"},
      {'W', "10001100011000110101101011101110001"}, {'Y', "10001100010101000100001000010000100"},
      {'0', "01110100011001110101110011000101110"}, {'1', "00100011000010000100001000010001110"},
      {'2', "01110100010000100010001000100011111"}, {'3', "11110000010000101110000010000111110"},
      {'4', "00010001100101010010111110001000010"}, {'5', "11111100001111000001000011000101110"},
      {'6', "00110010001000011110100011000101110"}, {'7', "11111000010001000100010000100001000"},
      {'8', "01110100011000101110100011000101110"}, {'9', "01110100011000101111000010001001100"},
      {'.', "00000000000000000000000000110001100"}, {'(', "00010001000100001000010000010000010"},
      {')', "01000001000001000010000100010001000"}, {' ', "00000000000000000000000000000000000"},
  };
  // Row r, column k of a glyph is character r * 5 + k; a character not in the table falls back to
  // the last entry, the blank space.
  for (const auto& g : font)
    if (g.c == c) return g.rows;
  return font[sizeof font / sizeof font[0] - 1].rows;
}

class Picture {
 public:
  // set ignores points outside the picture, so fill and text may reach past an edge without harm.
  Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * h, kPanel) {}

  void set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = c;
  }
  void fill(int x0, int y0, int w, int h, Rgb c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) set(x, y, c);
  }
  void text(int x, int y, const std::string& s, Rgb c) {
    for (char ch : s) {
      const char* rows = glyph(ch);
      for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 5; ++k)
          if (rows[r * 5 + k] == '1') set(x + k, y + r, c);
      // Five columns of glyph plus one blank column between characters.
      x += 6;
    }
  }
  bool writePpm(const char* path) const {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::fwrite(pixels.data(), 3, pixels.size(), f);
    return std::fclose(f) == 0;
  }

  const int width, height;

 private:
  std::vector<Rgb> pixels;
};

// top and height are in pixels from the top of the picture; main draws the title 12 pixels above
// top.
struct Lane {
  int top, height;
  const char* title;
};

// 1200 pixels wide with a 20-pixel margin on each side leaves 1160 plot columns.
constexpr int kWidth = 1200, kLeft = 20, kPlotWidth = kWidth - 2 * kLeft;

// Min/max of each pixel column, so that nothing between two pixels is lost.
void drawWave(Picture& pic, const Lane& lane, const std::vector<float>& wave, long total, Rgb colour, float scale) {
  int mid = lane.top + lane.height / 2;
  for (int x = 0; x < kPlotWidth; ++x) {
    // Column x covers samples total·x/1160 up to total·(x+1)/1160, at least one; 45 s at 44100 Hz
    // is about 1711 samples a column.
    long from = total * x / kPlotWidth, to = std::max(from + 1, total * (x + 1) / kPlotWidth);
    // Starting at 0 makes every column's bar include the centre line, and a column past the end of
    // the wave is a single dot there.
    float lo = 0, hi = 0;
    for (long i = from; i < to && i < long(wave.size()); ++i) {
      lo = std::min(lo, wave[i]);
      hi = std::max(hi, wave[i]);
    }
    // Full scale reaches lane.height/2 - 2 pixels from the middle, 73 in a 150-pixel lane, and the
    // loop below clamps the bar to its lane.
    int y0 = mid - int(std::lround(hi * scale * (lane.height / 2 - 2)));
    int y1 = mid - int(std::lround(lo * scale * (lane.height / 2 - 2)));
    for (int y = std::max(y0, lane.top); y <= std::min(y1, lane.top + lane.height - 1); ++y)
      pic.set(kLeft + x, y, colour);
  }
}

// Example: sample 992,250 of 1,984,500 lands in column 20 + 580 = 600; the max keeps an empty
// output from dividing by zero.
int columnOf(long sample, long total) { return kLeft + int(sample * kPlotWidth / std::max(total, 1L)); }

void drawMarks(Picture& pic, const std::vector<Lane>& lanes, const Marks& marks, long total) {
  for (const Lane& lane : lanes) {
    for (long beat : marks.beats) pic.fill(columnOf(beat, total), lane.top, 1, lane.height, kBeatLine);
    for (long wrap : marks.wraps) pic.fill(columnOf(wrap, total), lane.top, 1, lane.height, kLoop);
  }
  // Script events are 3-pixel-wide ticks centred on their column, at the top of the first lane
  // only.
  for (long event : marks.events) pic.fill(columnOf(event, total) - 1, lanes[0].top, 3, 6, kRecord);
}

void drawTimeAxis(Picture& pic, int y, long total, double rate) {
  double seconds = total / rate;
  for (int s = 0; s <= int(seconds); ++s) {
    int x = columnOf(long(s * rate), total);
    // A tick every second, 6 pixels long with a label every fifth second, 3 otherwise; labels
    // shift left by 5 or 2 pixels to sit roughly centred under two or one digits.
    pic.fill(x, y, 1, s % 5 == 0 ? 6 : 3, kText);
    if (s % 5 == 0) pic.text(x - (s >= 10 ? 5 : 2), y + 9, std::to_string(s), kText);
  }
  pic.text(kWidth / 2 - 7 * 6, y + 22, "TIME IN SECONDS", kText);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: plot_demo INPUT.wav OUTPUT.wav LOG.txt OUT.ppm\n");
    return 2;
  }
  Audio input, output;
  // The output needs at least three channels: channel 0 is drawn as the looper's left output and
  // channel 2 as the metronome.
  if (!readWav(argv[1], input) || !readWav(argv[2], output) || output.channels.size() < 3) {
    std::fprintf(stderr, "plot_demo: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  Marks marks = readLog(argv[3]);
  // The output's length sets the horizontal scale of every lane, so the input is drawn against the
  // same time.
  long total = long(output.channels[0].size());

  Picture pic(kWidth, 482);
  std::vector<Lane> lanes = {{26, 150, "INPUT"}, {200, 150, "LOOPER OUTPUT (LEFT)"}, {374, 50, "METRONOME OUTPUT"}};
  for (const Lane& lane : lanes) {
    pic.fill(kLeft, lane.top, kPlotWidth, lane.height, kLane);
    pic.text(kLeft, lane.top - 12, lane.title, kText);
  }
  // Marks go first so that the waves are drawn over the lines.
  drawMarks(pic, lanes, marks, total);
  drawWave(pic, lanes[0], input.channels[0], total, kInput, 1.0f);
  drawWave(pic, lanes[1], output.channels[0], total, kLoop, 1.0f);
  drawWave(pic, lanes[2], output.channels[2], total, kBeat, 1.0f);
  drawTimeAxis(pic, 430, total, output.rate);
  // The legend is placed 300 pixels in from the right margin, along the top edge above the first
  // lane's title.
  int legendX = kWidth - kLeft - 50 * 6;
  pic.fill(legendX, 10, 8, 3, kBeat);
  pic.text(legendX + 12, 8, "BEAT", kText);
  pic.fill(legendX + 50, 10, 8, 3, kLoop);
  pic.text(legendX + 62, 8, "LOOP WRAP", kText);
  pic.fill(legendX + 128, 8, 3, 6, kRecord);
  pic.text(legendX + 136, 8, "SCRIPT EVENT", kText);
  if (!pic.writePpm(argv[4])) {
    std::fprintf(stderr, "plot_demo: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
