// The background (every caption, group and scale at the place of its control) and the about screen.
#include <cstdio>
#include <string>

#include "resources/painter/Canvas.h"
#include "resources/painter/Pictures.h"

using namespace paint;

namespace {

void caption(PixelBuffer& img, const char* s, int centreX, int top, uint32_t color = kCaption) {
  int w = textWidth(s) + 4;
  text(img, s, CRect(centreX - w / 2, top, centreX - w / 2 + w, top + 9), color);
}

void captionLeft(PixelBuffer& img, const char* s, int left, int top, uint32_t color = kCaption, bool bold = false) {
  text(img, s, CRect(left, top, left + 200, top + 9), color, 9, bold, kLeftText);
}

// The handle's middle row for a value, for a slider whose track starts at `top`.
int sliderRow(int top, double value) { return top + 2 + int(36.0 * (1.0 - value) + 0.5) + 5; }

// Ticks at five values beside a slider (at x0..x1), with numbers at the ends and the middle.
void scale(PixelBuffer& img, int top, int x0, int x1, int numberCentre, const char* low, const char* mid,
           const char* high) {
  for (int k = 0; k <= 4; ++k) {
    int y = sliderRow(top, k / 4.0);
    bool major = k % 2 == 0;
    int a = x0, b = x1;
    if (!major) (x0 < numberCentre ? b : a) = (x0 < numberCentre ? x1 - 1 : x0 + 1);
    fillRect(img, a, y, b, y + 1, major ? kLine : 0xff46403a);
    if (numberCentre >= 0 && major) {
      const char* n = k == 0 ? low : (k == 2 ? mid : high);
      if (n) caption(img, n, numberCentre, y - 4, kCaptionDim);
    }
  }
}

void screw(PixelBuffer& img, double cx, double cy) {
  fillCircle(img, cx, cy, 2.5, 0xff171514);
  fillCircle(img, cx, cy, 2.0, 0xff4a4540);
  fillShape(img, int(cx) - 3, int(cy) - 3, int(cx) + 3, int(cy) + 3, segment(cx - 1.5, cy + 1.5, cx + 1.5, cy - 1.5, 0.8), 0xff1d1b19);
}

// A sunken plate around a group of controls.
void plate(PixelBuffer& img, int l, int t, int r, int b) {
  fillRoundRect(img, l, t, r, b, 4.0, 0xff131211);
  fillRoundRect(img, l + 1, t + 1, r - 1, b - 1, 3.0, 0xff252220);
  fillRect(img, l + 4, b - 1, r - 4, b, 0xff3a3532);  // light on the lower lip
}

}  // namespace

PixelBuffer drawBackground() {
  PixelBuffer img(400, 249, kPanel);
  // Frame of the panel: a dark edge and a faint light line inside its top.
  frameRoundRect(img, 0, 0, 400, 249, 3.0, 1.0, 0xff121110);
  fillRect(img, 3, 1, 397, 2, 0xff3b3733);
  screw(img, 392.5, 240.5);

  // Title (the about screen opens from here).
  int w = textWidth("CURLY TAPIR", 15, true);
  text(img, "CURLY TAPIR", CRect(202 - w / 2, 2, 202 - w / 2 + w + 2, 17), kAmber, 15, true, kLeftText);
  caption(img, "PHRASE LOOPER  \xc2\xb7  CLICK FOR KEYS", 202, 16, kCaptionDim);

  // Lamps: captions under each lamp, in the lamp's own cell.
  caption(img, "REC", 25, 29);
  caption(img, "LOOP", 25, 69);
  caption(img, "BEAT", 25, 109);

  // Tempo and bars fields, beat count.
  caption(img, "BPM", 25, 141);
  caption(img, "BARS", 25, 174);
  caption(img, "BEAT NO.", 79, 174);

  // Transport keys on a sunken plate.
  plate(img, 48, 4, 118, 150);
  caption(img, "TAP", 99, 86, kCaptionDim);
  caption(img, "TEMPO", 99, 95, kCaptionDim);

  // Levels: captions above the faders, a shared scale between "IN" and "LOOP".
  caption(img, "IN", 130, 32);
  caption(img, "LOOP", 165, 32);
  caption(img, "DRY", 206, 32);
  caption(img, "FEEDBACK", 253, 31);
  scale(img, 43, 139, 142, 147, "0", "5", "10");
  scale(img, 43, 153, 156, -1, nullptr, nullptr, nullptr);
  scale(img, 43, 194, 197, 188, "0", "5", "10");
  scale(img, 42, 241, 244, 232, "0", "50", "100");

  // Low pass filter group.
  groupBox(img, 300, 26, 395, 97, "LOW PASS", 336);
  scale(img, 30, 327, 330, 341, "LO", "", "HI");
  scale(img, 30, 352, 355, -1, nullptr, nullptr, nullptr);
  caption(img, "FREQ", 318, 84);
  caption(img, "SLOPE", 365, 84);

  // Loop file buttons.
  text(img, "LOOP FILE", CRect(280, 10, 343, 20), kCaption, 9, false, kRightText);

  // Loop position bar in a recess.
  captionLeft(img, "LOOP POSITION", 118, 100);
  fillRect(img, 116, 110, 392, 118, 0xff121110);

  // Record mode.
  groupBox(img, 116, 124, 212, 187, "RECORD MODE");
  const char* modes[4] = {"TAP TEMPO", "ENDPOINTS", "TEMPO SYNC", "TRANSP. LOCK"};
  for (int k = 0; k < 4; ++k) {
    int row = 131 + 6 + k * 25 / 2;
    fillRect(img, 138, row, 141, row + 1, kLine);
    captionLeft(img, modes[k], 143, row - 4);
  }

  // Metronome.
  groupBox(img, 214, 124, 312, 157, "METRONOME");
  caption(img, "VOL", 230, 128);
  caption(img, "MAINS", 262, 128);
  caption(img, "NOTE", 295, 128);

  // Where an overdub starts, and one-loop takes.
  groupBox(img, 214, 163, 318, 202, "START REC AT");
  captionLeft(img, "ONE LOOP ONLY", 241, 186);

  // Fade.
  caption(img, "FADE", 332, 121);
  for (int k = 0; k <= 4; ++k) {
    int y = sliderRow(131, k / 4.0);
    if (k == 2) continue;  // the fade read-out sits there
    fillRect(img, 340, y, k % 2 ? 342 : 343, y + 1, k % 2 ? 0xff46403a : kLine);
  }
  caption(img, "10", 350, sliderRow(131, 1.0) - 4, kCaptionDim);
  caption(img, "0", 348, sliderRow(131, 0.0) - 4, kCaptionDim);

  // Options at the left.
  captionLeft(img, "1ST LOOP SETS BARS", 24, 190);
  caption(img, "UNPAUSE", 32, 208);
  caption(img, "FROM START", 32, 236);

  // MIDI: a caption above each field, the note/controller fields bracketed.
  groupBox(img, 60, 204, 397, 247, "MIDI", 376);
  struct Field { const char* name; int left, right; };
  const Field fields[] = {{"TAPS", 67, 82},   {"CH", 92, 107},     {"REC", 118, 138},  {"PLAY", 145, 165},
                          {"RST", 172, 192}, {"PAUSE", 200, 220}, {"TAP", 226, 246},  {"DIR", 252, 272},
                          {"FBK", 277, 297},   {"LPF", 302, 322},   {"M.VOL", 328, 348}};
  for (const Field& f : fields) caption(img, f.name, (f.left + f.right) / 2, 207);
  fillRect(img, 118, 236, 348, 237, kLine);
  fillRect(img, 118, 234, 119, 236, kLine);
  fillRect(img, 347, 234, 348, 236, kLine);
  int nw = textWidth("NOTE / CC NUMBER") + 8;
  fillRect(img, 233 - nw / 2, 235, 233 + nw / 2, 238, kPanel);
  caption(img, "NOTE / CC NUMBER", 233, 232, kCaptionDim);
  captionLeft(img, "CC", 370, 213);
  captionLeft(img, "NOTE", 370, 230);
  return img;
}

PixelBuffer drawAboutScreen(const std::string& version) {
  PixelBuffer img(400, 249, kPanel);
  frameRoundRect(img, 0, 0, 400, 249, 3.0, 1.0, 0xff121110);
  fillRect(img, 3, 1, 397, 2, 0xff3b3733);

  text(img, "CURLY TAPIR", CRect(0, 16, 400, 40), kAmber, 24, true);
  text(img, "real-time phrase looper", CRect(0, 42, 400, 58), kCaption, 14);
  std::string v = "version " + version;
  text(img, v.c_str(), CRect(0, 60, 400, 72), kCaptionDim, 11);

  // The three lights and what they mean.
  const struct { uint32_t color; const char* name; } lights[3] = {{kRed, "recording"}, {kAmber, "loop playing"}, {kGreen, "beat"}};
  for (int k = 0; k < 3; ++k) {
    int x = 92 + k * 84;
    glow(img, x, 90.5, 3.5, 8.0, lights[k].color, 90);
    fillCircle(img, x, 90.5, 3.5, lights[k].color);
    text(img, lights[k].name, CRect(x + 8, 85, x + 90, 96), kCaption, 11, false, kLeftText);
  }

  plate(img, 90, 108, 310, 214);
  text(img, "KEYS", CRect(90, 113, 310, 127), kCaption, 11, true);
  const struct { const char* key; const char* what; } keys[] = {
      {"T  or  SPACE", "tap tempo"}, {"R", "record"}, {"E", "reset"}, {"P  or  Q", "play"}, {"W", "pause"}};
  for (int k = 0; k < 5; ++k) {
    int y = 131 + k * 16;
    text(img, keys[k].key, CRect(100, y, 196, y + 14), kAmber, 12, true, kRightText);
    text(img, keys[k].what, CRect(212, y, 310, y + 14), kCaption, 12, false, kLeftText);
  }
  text(img, "click anywhere to close", CRect(0, 224, 400, 236), kCaptionDim, 11);
  return img;
}
