/*
 * Collects every editor picture into one list in resource-number order, 10001 to 10026, each
 * paired with a short role label and the pixels from its drawing function. The version string goes
 * only to the about screen. Buttons receive their own resource number, so one drawing function
 * gives different faces by id, while lamps differ only by the colour passed in.
 */
#include "resources/painter/Pictures.h"

#include "resources/painter/Canvas.h"

std::vector<Picture> drawAllPictures(const std::string& version) {
  std::vector<Picture> all;
  all.push_back({10001, "background", drawBackground()});
  all.push_back({10002, "slider track", drawSliderTrack()});
  all.push_back({10003, "slider handle", drawSliderHandle()});
  all.push_back({10004, "record button", drawButton(10004)});
  all.push_back({10005, "reset button", drawButton(10005)});
  all.push_back({10006, "playback direction button", drawButton(10006)});
  all.push_back({10007, "reverse mode button", drawButton(10007)});
  all.push_back({10008, "tap button", drawButton(10008)});
  all.push_back({10009, "peak meter, lit", drawPeakMeter(true)});
  all.push_back({10010, "peak meter, dark", drawPeakMeter(false)});
  all.push_back({10011, "record mode selector", drawRecordModeSelector()});
  all.push_back({10012, "about screen", drawAboutScreen(version)});
  // The three lamps share one drawing function and use the same red, amber and green that the
  // about screen shows for recording, loop playing and beat.
  all.push_back({10013, "record lamp", drawLamp(paint::kRed)});
  all.push_back({10014, "loop lamp", drawLamp(paint::kAmber)});
  all.push_back({10015, "beat lamp", drawLamp(paint::kGreen)});
  all.push_back({10016, "check box", drawCheckBox()});
  all.push_back({10017, "knob body", drawKnobBody()});
  all.push_back({10018, "knob handle", drawKnobHandle()});
  all.push_back({10019, "loop position, lit", drawPositionBar(true)});
  all.push_back({10020, "loop position, dark", drawPositionBar(false)});
  all.push_back({10021, "play button", drawButton(10021)});
  all.push_back({10022, "pause button", drawButton(10022)});
  all.push_back({10023, "MIDI notes or controllers selector", drawMidiModeSwitch()});
  all.push_back({10024, "start recording at selector", drawStartAtSelector()});
  all.push_back({10025, "save button", drawSmallButton(10025)});
  all.push_back({10026, "load button", drawSmallButton(10026)});
  return all;
}
