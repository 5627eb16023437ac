// Drawing helpers for the editor's pictures: anti-aliased shapes by 4 x 4 supersampling (exact
// integer coverage, so no platform differences), and text through the toolkit's raster.
#pragma once

#include <cstdint>
#include <functional>

#include "gui/CDrawContext.h"
#include "gui/PixelBuffer.h"

namespace paint {

// Colours of the panel (0xAARRGGBB).
constexpr uint32_t kPanel = 0xff2b2826;       // warm charcoal
constexpr uint32_t kPanelDeep = 0xff1f1d1b;   // recesses, slots
constexpr uint32_t kPanelRaised = 0xff34302d; // plates
constexpr uint32_t kEdge = 0xff141211;        // dark outlines
constexpr uint32_t kLine = 0xff5b544d;        // group outlines, ticks
constexpr uint32_t kCaption = 0xffc8c2b9;     // captions
constexpr uint32_t kCaptionDim = 0xff8c847a;  // scale numbers, hints
constexpr uint32_t kRed = 0xffe5483a;         // recording
constexpr uint32_t kAmber = 0xfff2a33a;       // the loop
constexpr uint32_t kGreen = 0xff6fd36a;       // the beat
constexpr uint32_t kCapBody = 0xff4e4944;     // buttons, knob, handles
constexpr uint32_t kCapPressed = 0xff36322f;
constexpr uint32_t kCapLight = 0xff6e6861;

uint32_t withAlpha(uint32_t color, uint32_t alpha);
uint32_t mix(uint32_t a, uint32_t b, double t);  // a..b, t in 0..1

using Inside = std::function<bool(double x, double y)>;

// Fills the pixels of [x0, x1) x [y0, y1) by how much of each lies inside the shape.
void fillShape(PixelBuffer& img, int x0, int y0, int x1, int y1, const Inside& inside, uint32_t color);

Inside circle(double cx, double cy, double r);
Inside ring(double cx, double cy, double r0, double r1);
Inside roundRect(double l, double t, double r, double b, double radius);
Inside roundFrame(double l, double t, double r, double b, double radius, double width);
Inside segment(double x0, double y0, double x1, double y1, double width);
Inside triangle(double x0, double y0, double x1, double y1, double x2, double y2);

void fillRect(PixelBuffer& img, int l, int t, int r, int b, uint32_t color);
void fillRoundRect(PixelBuffer& img, double l, double t, double r, double b, double radius, uint32_t color);
void frameRoundRect(PixelBuffer& img, double l, double t, double r, double b, double radius, double width,
                    uint32_t color);
void fillCircle(PixelBuffer& img, double cx, double cy, double r, uint32_t color);
// A soft halo: alpha falls from `alpha` at r0 to 0 at r1 (squared falloff).
void glow(PixelBuffer& img, double cx, double cy, double r0, double r1, uint32_t color, double alpha);

// Text in the toolkit's font. Returns the width drawn.
int text(PixelBuffer& img, const char* s, CRect box, uint32_t color, int size = 9, bool bold = false,
         CHoriTxtAlign align = kCenterText);
int textWidth(const char* s, int size = 9, bool bold = false);

// A rounded group outline with its title set into the top edge.
void groupBox(PixelBuffer& img, int l, int t, int r, int b, const char* title, int titleCentre = -1);

}  // namespace paint
