// The editor's controls by name. The frame owns them; these pointers only refer to them, and are
// all null while the window is closed.
#pragma once

#include "editor/TextLabel.h"
#include "gui/CButtons.h"
#include "gui/CDisplays.h"
#include "gui/CSliders.h"
#include "gui/CSwitches.h"

struct EditorControls {
  CMovieBitmap* recordLamp = nullptr;
  CMovieBitmap* loopLamp = nullptr;
  CMovieBitmap* beatLamp = nullptr;
  CKickButton* recordButton = nullptr;
  CKickButton* resetButton = nullptr;
  CKickButton* playButton = nullptr;
  COnOffButton* pauseButton = nullptr;
  CKickButton* tapButton = nullptr;
  COnOffButton* directionButton = nullptr;
  COnOffButton* reverseButton = nullptr;
  COnOffButton* midiModeButton = nullptr;
  CKickButton* saveButton = nullptr;
  CKickButton* loadButton = nullptr;
  COnOffButton* oneLoopBox = nullptr;
  COnOffButton* unpausePlayBox = nullptr;
  COnOffButton* firstLoopBeatsBox = nullptr;
  COnOffButton* metInMainsBox = nullptr;
  CVerticalSlider* inVolumeSlider = nullptr;
  CVerticalSlider* loopVolumeSlider = nullptr;
  CVerticalSlider* dryVolumeSlider = nullptr;
  CVerticalSlider* feedbackSlider = nullptr;
  TextLabel* feedbackLabel = nullptr;
  CVerticalSlider* lpfFreqSlider = nullptr;
  CVerticalSlider* lpfSlopeSlider = nullptr;
  CVerticalSlider* fadeSlider = nullptr;
  TextLabel* fadeLabel = nullptr;
  CVerticalSwitch* recordModeSwitch = nullptr;
  CHorizontalSwitch* startAtSwitch = nullptr;
  CTextEdit* barsEdit = nullptr;
  TextLabel* beatLabel = nullptr;
  CTextEdit* tempoEdit = nullptr;
  CTextEdit* metNoteEdit = nullptr;
  CTextEdit* minTapsEdit = nullptr;
  CTextEdit* midiChannelEdit = nullptr;
  CTextEdit* recordNoteEdit = nullptr;
  CTextEdit* playNoteEdit = nullptr;
  CTextEdit* resetNoteEdit = nullptr;
  CTextEdit* pauseNoteEdit = nullptr;
  CTextEdit* tapNoteEdit = nullptr;
  CTextEdit* directionNoteEdit = nullptr;
  CTextEdit* feedbackCcEdit = nullptr;
  CTextEdit* lpfCcEdit = nullptr;
  CTextEdit* metVolumeCcEdit = nullptr;
  CKnob* metVolumeKnob = nullptr;
  CSplashScreen* aboutScreen = nullptr;
  CVuMeter* peakMeter = nullptr;
  CVuMeter* positionBar = nullptr;
  NoticeText* fileRefusalNote = nullptr;  // why the last load or save of a loop was refused

  // The number field of a parameter tag (0, 1, 21 to 32), or null.
  CTextEdit* numberField(int32_t tag) const;
  // The slider, button, switch or knob that shows a parameter by its value, or null.
  CControl* valueControl(int32_t tag) const;
};
