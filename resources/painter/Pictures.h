// The editor's 26 pictures, numbered as their resources.
#pragma once

#include <string>
#include <vector>

#include "gui/PixelBuffer.h"

struct Picture {
  int id;
  const char* role;
  PixelBuffer pixels;
};

// All pictures in number order; `version` is shown on the about screen.
std::vector<Picture> drawAllPictures(const std::string& version);

// Single pictures (Controls.cpp, Panel.cpp).
PixelBuffer drawBackground();
PixelBuffer drawAboutScreen(const std::string& version);
PixelBuffer drawSliderTrack();
PixelBuffer drawSliderHandle();
PixelBuffer drawButton(int id);  // 10004..10008, 10021, 10022: two 30 x 30 images
PixelBuffer drawSmallButton(int id);  // 10025 save, 10026 load: two 20 x 20 images
PixelBuffer drawPeakMeter(bool lit);
PixelBuffer drawRecordModeSelector();
PixelBuffer drawLamp(unsigned int color);
PixelBuffer drawCheckBox();
PixelBuffer drawKnobBody();
PixelBuffer drawKnobHandle();
PixelBuffer drawPositionBar(bool lit);
PixelBuffer drawMidiModeSwitch();
PixelBuffer drawStartAtSelector();
