// The pictures of the controls.
#include <cmath>
#include <cstdio>

#include "resources/painter/Canvas.h"
#include "resources/painter/Pictures.h"

using namespace paint;

namespace {

// A pressable square key of `size` pixels at row `top`: soft top light when up, darker and
// without the light when down.
void keyCap(PixelBuffer& img, int top, int size, bool pressed) {
  // An outer square in kEdge with an inner one inset by one pixel leaves a one-pixel dark rim.
  double s = size;
  fillRoundRect(img, 0, top, s, top + s, 5.0, kEdge);
  fillRoundRect(img, 1, top + 1, s - 1, top + s - 1, 4.0, pressed ? kCapPressed : kCapBody);
  // Down: a dark line under the top edge; up: a light line under the top edge and a darker one
  // just above the bottom.
  if (pressed) {
    fillRect(img, 3, top + 1, size - 3, top + 2, 0xff2a2725);
  } else {
    fillRect(img, 4, top + 1, size - 4, top + 2, kCapLight);
    fillRect(img, 3, top + size - 2, size - 3, top + size - 1, 0xff3a3632);
  }
}

void recordSymbol(PixelBuffer& img, double cx, double cy, bool on) {
  // The halo is painted before the disc so the disc covers its centre; the small translucent disc
  // up and to the left is the highlight.
  if (on) glow(img, cx, cy, 5.0, 10.0, kRed, 110);
  fillCircle(img, cx, cy, 6.0, on ? 0xffff6a55 : 0xffa8372c);
  if (on) fillCircle(img, cx - 1.5, cy - 1.5, 2.0, withAlpha(0xffffffff, 90));
}

void resetSymbol(PixelBuffer& img, double cx, double cy, uint32_t color) {
  // An arrow running round three quarters of a circle, its head at the top.
  Inside arc = ring(cx, cy, 4.5, 6.8);
  // The ring loses its quarter right of and above the centre (y grows downwards), leaving three
  // quarters with the gap at the top right.
  fillShape(img, int(cx) - 8, int(cy) - 8, int(cx) + 9, int(cy) + 9,
            [=](double x, double y) { return arc(x, y) && !(x > cx && y < cy); }, color);
  // The arrowhead's flat side lies at cx − 0.5, from 9.5 to 1.7 pixels above the centre, and it
  // points right into the gap.
  fillShape(img, int(cx) - 1, int(cy) - 11, int(cx) + 6, int(cy) - 1,
            triangle(cx - 0.5, cy - 9.5, cx + 5.5, cy - 5.6, cx - 0.5, cy - 1.7), color);
}

void playSymbol(PixelBuffer& img, double cx, double cy, uint32_t color) {
  // The triangle spans 4.5 left to 6.5 right of cx, which puts its centroid within a pixel of cx.
  fillShape(img, int(cx) - 6, int(cy) - 8, int(cx) + 8, int(cy) + 8,
            triangle(cx - 4.5, cy - 7, cx + 6.5, cy, cx - 4.5, cy + 7), color);
}

void pauseSymbol(PixelBuffer& img, double cx, double cy, uint32_t color) {
  fillRoundRect(img, cx - 5.5, cy - 6.5, cx - 1.5, cy + 6.5, 1.0, color);
  fillRoundRect(img, cx + 1.5, cy - 6.5, cx + 5.5, cy + 6.5, 1.0, color);
}

void doubleArrow(PixelBuffer& img, double cx, double cy, bool forward, uint32_t color) {
  for (int k = 0; k < 2; ++k) {
    // The two heads start 6 pixels left of cx and sit 6.5 pixels apart; forward points them right,
    // otherwise left.
    double x = cx - 6 + k * 6.5;
    if (forward) {
      fillShape(img, int(x) - 1, int(cy) - 7, int(x) + 8, int(cy) + 8, triangle(x, cy - 5.5, x + 6, cy, x, cy + 5.5), color);
    } else {
      fillShape(img, int(x) - 1, int(cy) - 7, int(x) + 8, int(cy) + 8, triangle(x + 6, cy - 5.5, x, cy, x + 6, cy + 5.5), color);
    }
  }
}

// Two opposed arrows (the turn-around) with the mode's short name under them.
void reverseSymbol(PixelBuffer& img, double cx, double top, const char* mode, uint32_t color) {
  // The upper shaft and head point right, the lower ones point left, and the label goes under them
  // in 8-point bold.
  fillShape(img, int(cx) - 8, int(top), int(cx) + 9, int(top) + 5, segment(cx - 6, top + 2.5, cx + 3, top + 2.5, 1.6), color);
  fillShape(img, int(cx) + 2, int(top) - 1, int(cx) + 9, int(top) + 7, triangle(cx + 2.5, top - 0.5, cx + 7.5, top + 2.5, cx + 2.5, top + 5.5), color);
  fillShape(img, int(cx) - 8, int(top) + 5, int(cx) + 9, int(top) + 11, segment(cx - 3, top + 8.5, cx + 6, top + 8.5, 1.6), color);
  fillShape(img, int(cx) - 9, int(top) + 5, int(cx) - 1, int(top) + 13, triangle(cx - 2.5, top + 5.5, cx - 7.5, top + 8.5, cx - 2.5, top + 11.5), color);
  text(img, mode, CRect(int(cx) - 14, int(top) + 13, int(cx) + 14, int(top) + 21), color, 8, true);
}

void diskSymbol(PixelBuffer& img, double cx, double cy, uint32_t color) {
  fillShape(img, int(cx) - 7, int(cy) - 7, int(cx) + 7, int(cy) + 7,
            [=](double x, double y) {
              // The body loses a chamfered corner at its top right, and the shutter and label
              // windows are cut out of it.
              bool body = roundRect(cx - 5.5, cy - 5.5, cx + 5.5, cy + 5.5, 1.0)(x, y) && !(x > cx + 3 && y < cy - 3 && (x - cx - 3) > (cy - 3 - y) - 0.0);
              bool shutter = x > cx - 3 && x < cx + 2.5 && y > cy - 5.5 && y < cy - 1.5;
              bool label = x > cx - 3.5 && x < cx + 3.5 && y > cy + 0.5 && y < cy + 4.5;
              return body && !shutter && !label;
            },
            color);
  fillRect(img, int(cx), int(cy) - 5, int(cx) + 2, int(cy) - 2, color);
}

void folderSymbol(PixelBuffer& img, double cx, double cy, uint32_t color) {
  fillRoundRect(img, cx - 6.5, cy - 5, cx - 1, cy - 2, 1.0, color);
  // The back panel is the colour mixed 25% toward black, so the front face stands out against it.
  fillRoundRect(img, cx - 6.5, cy - 3.5, cx + 6.5, cy + 5, 1.0, mix(color, 0xff000000, 0.25));
  fillShape(img, int(cx) - 8, int(cy) - 2, int(cx) + 8, int(cy) + 6,
            [=](double x, double y) {
              // The front face spans 6 rows and widens by 1.5 pixels on each side from its top to
              // its bottom edge.
              return y > cy - 1 && y < cy + 5 && x > cx - 6.5 + (y - cy + 1) * 0.0 - 1.0 + (cy + 5 - y) * 0.25 &&
                     x < cx + 7.5 - (cy + 5 - y) * 0.25 - 0.5;
            },
            color);
}

}  // namespace

PixelBuffer drawButton(int id) {
  // Two 30 x 30 images in one strip, up at the top and down below it; the symbol drops a pixel
  // when down. An id without a case leaves both images as the buffer was created.
  PixelBuffer img(30, 60, 0);
  for (int image = 0; image < 2; ++image) {
    bool down = image == 1;
    int top = image * 30;
    double cx = 15, cy = top + 15 + (down ? 1 : 0);
    uint32_t symbol = down ? 0xffeae5dd : 0xffc8c2b9;
    switch (id) {
      case 10004: keyCap(img, top, 30, down); recordSymbol(img, cx, cy, down); break;
      case 10005: keyCap(img, top, 30, down); resetSymbol(img, cx, cy + 0.5, symbol); break;
      case 10021: keyCap(img, top, 30, down); playSymbol(img, cx, cy, down ? 0xffffc46a : kAmber); break;
      case 10022:
        keyCap(img, top, 30, down);
        if (down) glow(img, cx, cy, 6.0, 12.0, kAmber, 70);
        pauseSymbol(img, cx, cy, down ? 0xffffc46a : 0xffb8823a);
        break;
      case 10008:
        keyCap(img, top, 30, down);
        if (down) glow(img, cx, cy, 6.0, 12.0, kGreen, 70);
        text(img, "TAP", CRect(0, int(cy) - 7, 30, int(cy) + 7), down ? 0xffa6f0a2 : kGreen, 11, true);
        break;
      case 10006:  // the playback direction: backward arrows (0), forward arrows (1); never "pressed"
        keyCap(img, top, 30, false);
        doubleArrow(img, 15, top + 15, down, kAmber);
        break;
      case 10007:  // the reverse mode: immediate (0), relative (1)
        keyCap(img, top, 30, false);
        reverseSymbol(img, 15, top + 5, down ? "REL" : "IMM", 0xffc8c2b9);
        break;
      default: break;
    }
  }
  return img;
}

PixelBuffer drawSmallButton(int id) {
  // Two 20 x 20 images, up above down; id 10025 draws the disk, and any other id draws the folder.
  PixelBuffer img(20, 40, 0);
  for (int image = 0; image < 2; ++image) {
    bool down = image == 1;
    int top = image * 20;
    keyCap(img, top, 20, down);
    double cx = 10, cy = top + 10 + (down ? 1 : 0);
    uint32_t color = down ? 0xffeae5dd : 0xffc8c2b9;
    if (id == 10025) diskSymbol(img, cx, cy, color);
    else folderSymbol(img, cx, cy, down ? 0xffffc46a : kAmber);
  }
  return img;
}

// A dark slot with a narrower black groove inside it.
PixelBuffer drawSliderTrack() {
  PixelBuffer img(15, 50, 0);
  fillRoundRect(img, 5, 1, 10, 49, 2.0, kEdge);
  fillRoundRect(img, 6, 2, 9, 48, 1.0, 0xff0f0e0d);
  fillRect(img, 9, 3, 10, 47, 0xff3d3834);  // light catches the slot's lower edge
  return img;
}

PixelBuffer drawSliderHandle() {
  PixelBuffer img(11, 11, 0);
  fillRoundRect(img, 0, 0, 11, 11, 2.5, kEdge);
  fillRoundRect(img, 1, 1, 10, 10, 1.8, 0xff8a837b);
  fillRect(img, 2, 1, 9, 2, 0xffb5aea5);   // top light
  fillRect(img, 1, 5, 10, 6, 0xff1b1918);  // the grip line that marks the value
  fillRect(img, 2, 9, 9, 10, 0xff625c56);
  return img;
}

PixelBuffer drawPeakMeter(bool lit) {
  // Fourteen LEDs from the bottom up; integer division spreads the 55 rows so the LEDs add up
  // exactly (LED 0 has top 52 and bottom 55, so it fills rows 53 and 54), and each keeps a one-row
  // gap above it.
  PixelBuffer img(7, 55, 0xff0d0c0b);
  const int leds = 14;
  for (int k = 0; k < leds; ++k) {
    int bottom = 55 - (55 * k) / leds;
    int top = 55 - (55 * (k + 1)) / leds;
    // Nine green, three amber, two red; an unlit LED mixes only 22% of its hue into the
    // background.
    uint32_t hue = k < 9 ? kGreen : (k < 12 ? kAmber : kRed);
    uint32_t color = lit ? hue : mix(0xff0d0c0b, hue, 0.22);
    fillRect(img, 1, top + 1, 6, bottom, color);
    // A lit LED gets a top row 35% lighter toward white.
    if (lit) fillRect(img, 1, top + 1, 6, top + 2, mix(hue, 0xffffffff, 0.35));
  }
  return img;
}

PixelBuffer drawPositionBar(bool lit) {
  // The bar fills rows 1..4 of the 274 x 6 image; the eighth marks fall at x = 34, 68, 102, 137,
  // 171, 205 and 239.
  PixelBuffer img(274, 6, 0xff0d0c0b);
  if (lit) {
    fillRect(img, 0, 1, 274, 5, kAmber);
    fillRect(img, 0, 1, 274, 2, 0xffffc978);
    fillRect(img, 0, 4, 274, 5, 0xffc47f25);
  } else {
    fillRect(img, 0, 1, 274, 5, 0xff2e2a26);
    fillRect(img, 0, 4, 274, 5, 0xff35302b);
  }
  // A fine mark every eighth of the loop, in both pictures so it stays put.
  for (int k = 1; k < 8; ++k) fillRect(img, k * 274 / 8, 1, k * 274 / 8 + 1, 5, lit ? 0xffb06f1f : 0xff45403a);
  return img;
}

namespace {
// A lever in a slot: body with an amber index line at `centre` (row within the image).
void lever(PixelBuffer& img, int width, int centre) {
  // A 9-row dark body centred on `centre`, an inset face, a light line near its top and the amber
  // index line on row centre itself.
  fillRoundRect(img, 0, centre - 4.5, width, centre + 4.5, 2.0, kEdge);
  fillRoundRect(img, 1, centre - 3.5, width - 1, centre + 3.5, 1.5, 0xff8a837b);
  fillRect(img, 2, centre - 3, width - 2, centre - 2, 0xffb5aea5);
  fillRect(img, 2, centre, width - 2, centre + 1, kAmber);
}
}  // namespace

PixelBuffer drawRecordModeSelector() {
  // Four 15 x 50 frames, one per mode; each shows the same ticks at rows 6, 18, 31 and 43 of its
  // frame (k·25/2 in integers) and puts the lever on its own mode's tick.
  PixelBuffer img(15, 200, 0);
  for (int mode = 0; mode < 4; ++mode) {
    int top = mode * 50;
    fillRoundRect(img, 5, top + 1, 10, top + 49, 2.0, kEdge);
    fillRoundRect(img, 6, top + 2, 9, top + 48, 1.0, 0xff0f0e0d);
    for (int k = 0; k < 4; ++k) fillRect(img, 0, top + 6 + k * 25 / 2, 3, top + 7 + k * 25 / 2, kLine);
    lever(img, 15, top + 6 + mode * 25 / 2);
  }
  return img;
}

PixelBuffer drawMidiModeSwitch() {
  // Two 24-row frames: the lever sits at row 6 in the first and at row 18 in the second.
  PixelBuffer img(13, 48, 0);
  for (int image = 0; image < 2; ++image) {
    int top = image * 24;
    fillRoundRect(img, 4, top + 1, 9, top + 23, 2.0, kEdge);
    fillRoundRect(img, 5, top + 2, 8, top + 22, 1.0, 0xff0f0e0d);
    lever(img, 13, top + (image == 0 ? 6 : 18));
  }
  return img;
}

PixelBuffer drawLamp(unsigned int color) {
  // Two 40-row frames, off above on; the lamp's centre is row 14 of each, and the bezel ring is
  // clipped to the frame's first 30 rows.
  PixelBuffer img(40, 80, 0);
  const double cx = 20, r = 7.0;
  for (int image = 0; image < 2; ++image) {
    double cy = image * 40 + 14;
    bool on = image == 1;
    fillCircle(img, cx, cy, r + 1.5, 0xff121110);  // bezel
    fillShape(img, 0, image * 40, 40, image * 40 + 30, ring(cx, cy, r + 1.0, r + 1.6), 0xff3a3531);
    if (on) {
      // Lit: a halo reaching 8 pixels past the rim, then the lamp and two brighter centres; unlit,
      // only 28% of the colour is mixed into near-black, with a faint highlight.
      glow(img, cx, cy, r, r + 8.0, color, 130);
      fillCircle(img, cx, cy, r, color);
      fillCircle(img, cx, cy, r * 0.62, mix(color, 0xffffffff, 0.35));
      fillCircle(img, cx, cy, r * 0.3, mix(color, 0xffffffff, 0.7));
    } else {
      fillCircle(img, cx, cy, r, mix(0xff141211, color, 0.28));
      fillCircle(img, cx - 2.2, cy - 2.4, 1.6, withAlpha(0xffffffff, 60));
    }
  }
  return img;
}

PixelBuffer drawCheckBox() {
  // Two 15 x 15 frames, empty above and ticked below; the tick is two 2-pixel segments meeting at
  // (6.4, 10.2).
  PixelBuffer img(15, 30, 0);
  for (int image = 0; image < 2; ++image) {
    int top = image * 15;
    fillRoundRect(img, 1, top + 1, 14, top + 14, 2.5, 0xff77706a);
    fillRoundRect(img, 2, top + 2, 13, top + 13, 1.8, 0xff121110);
    if (image == 1) {
      fillShape(img, 2, top + 2, 13, top + 13, segment(4.2, top + 7.6, 6.4, top + 10.2, 2.0), kAmber);
      fillShape(img, 2, top + 2, 13, top + 13, segment(6.4, top + 10.2, 10.8, top + 4.4, 2.0), kAmber);
    }
  }
  return img;
}

PixelBuffer drawKnobBody() {
  PixelBuffer img(15, 15, 0);
  fillCircle(img, 7.5, 7.5, 7.5, kEdge);
  fillCircle(img, 7.5, 7.5, 6.5, kCapBody);
  // The light arc is only the part of the ring above row 5.5, a highlight on the upper edge.
  fillShape(img, 0, 0, 15, 8, [](double x, double y) { return ring(7.5, 7.5, 5.5, 6.5)(x, y) && y < 5.5; }, kCapLight);
  return img;
}

PixelBuffer drawKnobHandle() {
  PixelBuffer img(3, 3, 0);
  // A fixed alpha pattern that is strongest in the middle; these pixels are written directly, not
  // blended.
  const uint32_t a[9] = {90, 210, 90, 210, 255, 210, 90, 210, 90};
  // Index i runs row by row over the 3 x 3 buffer, and the centre (i = 4) gets the paler colour.
  for (int i = 0; i < 9; ++i) img.pixels[size_t(i)] = withAlpha(i == 4 ? 0xffffd28a : kAmber, a[i]);
  return img;
}

PixelBuffer drawStartAtSelector() {
  // Three 12-row frames over the panel colour, one per choice; frame n ticks box n and brightens
  // its name, with boxes and names 32 pixels apart.
  PixelBuffer img(97, 36, kPanel);
  const char* names[3] = {"SMPL", "BEAT", "LOOP"};
  for (int image = 0; image < 3; ++image) {
    int top = image * 12;
    for (int k = 0; k < 3; ++k) {
      int left = k * 32;
      bool ticked = k == image;
      fillRoundRect(img, left + 0, top + 2, left + 8, top + 10, 2.0, 0xff77706a);
      fillRoundRect(img, left + 1, top + 3, left + 7, top + 9, 1.4, 0xff121110);
      if (ticked) {
        fillShape(img, left + 1, top + 1, left + 10, top + 11, segment(left + 1.9, top + 6.0, left + 3.5, top + 8.0, 1.7), kAmber);
        fillShape(img, left + 1, top + 1, left + 10, top + 11, segment(left + 3.5, top + 8.0, left + 7.0, top + 3.4, 1.7), kAmber);
      }
      // The last name's box reaches one pixel further, to the image's right edge at 97.
      text(img, names[k], CRect(left + 10, top, left + 32 + (k == 2 ? 1 : 0), top + 12), ticked ? 0xffeae5dd : kCaptionDim, 8, false,
           kLeftText);
    }
  }
  return img;
}
