// Shared pieces of the toolkit tests: a listener that records what it hears, synthetic input, and
// the gallery frame that holds one of each control at the editor's places.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/CButtons.h"
#include "gui/CDisplays.h"
#include "gui/CFrame.h"
#include "gui/CSliders.h"
#include "gui/CSwitches.h"

struct Change {
  int32_t tag;
  float value;
  std::string text;  // a text field's text at the time
};

class RecordingListener : public CControlListener {
 public:
  void valueChanged(CDrawContext* context, CControl* control) override;
  std::vector<Change> changes;
  bool sawContext = true;
};

inline void click(CFrame& frame, int x, int y) {
  frame.mouseDown(CPoint(x, y), kLButton);
  frame.mouseUp(CPoint(x, y), 0);
}

inline void drag(CFrame& frame, CPoint from, CPoint to, int32_t buttons = kLButton) {
  frame.mouseDown(from, buttons);
  frame.mouseMoved(to, buttons);
  frame.mouseUp(to, 0);
}

inline CKeyCode key(char c) { return CKeyCode{c, 0, 0}; }
inline CKeyCode virtualKey(unsigned char v) { return CKeyCode{0, v, 0}; }

// One of each control (and the editor's full set of places), painted over the real background.
struct Gallery {
  RecordingListener listener;
  std::unique_ptr<CFrame> frame;
  CMovieBitmap* lamp = nullptr;
  CKickButton* kick = nullptr;
  COnOffButton* onOff = nullptr;
  COnOffButton* checkBox = nullptr;
  CVerticalSlider* slider = nullptr;
  CVerticalSwitch* verticalSwitch = nullptr;
  CHorizontalSwitch* horizontalSwitch = nullptr;
  CKnob* knob = nullptr;
  CVuMeter* peak = nullptr;
  CVuMeter* position = nullptr;
  CSplashScreen* splash = nullptr;
  CTextEdit* textEdit = nullptr;
  CParamDisplay* display = nullptr;

  explicit Gallery(void* systemWindow = nullptr);
  // Values that show every control in a telling state.
  void setShowcaseValues();
};

std::string referencePath(const std::string& name);
// Compares with the reference PNG pixel for pixel; with TAPIR_UPDATE_REFERENCES=1 in the
// environment it writes the reference instead. Failure messages name the differing file.
void expectMatchesReference(const PixelBuffer& picture, const std::string& name);
