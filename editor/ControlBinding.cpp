// How the editor's controls and the looper follow each other: the user's edits become parameter
// writes, parameter writes come back as control values and texts, and the lamps, meters, beat
// number and tempo field follow the engine through idle and the refresh timer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "editor/LooperEditor.h"
#include "editor/NumberFields.h"
#include "engine/ParameterIds.h"

namespace {

constexpr size_t kTextBuffer = 64;

using PaintGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace

void LooperEditor::setParameter(int32_t index, float value) {
  if (!windowOpen.load(std::memory_order_relaxed) || index < 0 || index >= kMarkedIndexes) return;
  passedValues[size_t(index)].store(value, std::memory_order_relaxed);
  markedParameters.fetch_or(uint64_t(1) << index, std::memory_order_release);
}

void LooperEditor::refreshControls() {
  // Every parameter but "Record", "Reset", "Play", "Pause" (their buttons stay released after
  // open) and "Speed" (which has no control).
  static const int32_t kRefreshOrder[] = {7,  8,  9,  14, 18, 35, 15, 16, 17, 19, 20, 11, 10, 12, 13, 0,
                                          1,  23, 24, 25, 26, 27, 28, 29, 30, 21, 31, 22, 32, 33, 34};
  if (!frame) return;
  PaintGuard guard(frame->paintLock());
  for (int32_t index : kRefreshOrder) showParameter(index, 0.0f);
}

void LooperEditor::showMarkedParameters() {
  uint64_t marked = markedParameters.exchange(0, std::memory_order_acquire);
  for (int32_t index = 0; marked != 0; ++index, marked >>= 1) {
    if (marked & 1) showParameter(index, passedValues[size_t(index)].load(std::memory_order_relaxed));
  }
}

void LooperEditor::showParameter(int32_t index, float value) {
  if (!frame) return;
  EditorControls& c = controls;
  switch (index) {
    case kBars:
      showNumberField(kBars);
      if (c.barsEdit && c.beatLabel) c.beatLabel->setText(c.barsEdit->getText().c_str());
      return;
    case kLengthOfBeat: showTempo(); return;
    case kRecord:
      if (c.recordButton) c.recordButton->setValue(value);
      return;
    case kPlay:
      if (c.playButton) c.playButton->setValue(value);
      return;
    case kPause:
      if (c.pauseButton) c.pauseButton->setValue(value);
      return;
    case kFeedBack:
      if (c.feedbackSlider) c.feedbackSlider->setValue(looper->value(kFeedBack));
      showFeedbackLabel(looper->value(kFeedBack));
      return;
    case kFadeTime: showFade(); return;
    default: break;
  }
  if (CControl* control = c.valueControl(index)) {
    control->setValue(looper->value(index));
  } else if (isCountField(index)) {
    showNumberField(index);
  }
}

void LooperEditor::showNumberField(int32_t tag) {
  CTextEdit* field = controls.numberField(tag);
  if (!field) return;
  char text[kTextBuffer];
  std::snprintf(text, sizeof text, "%i", countShown(tag, looper->value(tag)));
  field->setText(text);
}

void LooperEditor::showTempo() {
  if (!controls.tempoEdit) return;
  char text[kTextBuffer] = {};
  looper->displayText(kLengthOfBeat, text, sizeof text);
  controls.tempoEdit->setText(text);
}

// The looper keeps its last refusal until a load or save goes through; the note follows it, and is
// painted again only when the text changes.
void LooperEditor::showFileRefusal() {
  if (!controls.fileRefusalNote) return;
  const char* refusal = looper->fileRefusal();
  const char* shown = refusal ? refusal : "";
  if (std::strcmp(controls.fileRefusalNote->getText(), shown) != 0) controls.fileRefusalNote->setText(shown);
}

void LooperEditor::showFeedbackLabel(float value) {
  if (!controls.feedbackLabel) return;
  char text[kTextBuffer] = {};
  if (value == 1.0f) {
    std::snprintf(text, sizeof text, "oo");  // no feedback loss: the loop lasts for ever
  } else {
    looper->displayText(kFeedBack, text, sizeof text);
    std::strncat(text, "%", sizeof text - std::strlen(text) - 1);
  }
  controls.feedbackLabel->setText(text);
}

void LooperEditor::showFade() {
  const float stored = looper->value(kFadeTime);
  if (controls.fadeSlider) controls.fadeSlider->setValue(stored);
  if (!controls.fadeLabel) return;
  // The fade length in samples: an eighth of a second at full travel, at least one sample.
  double samples = looper->sampleRate() * double(stored) / 8.0 + 1.0;
  samples = std::fmin(std::fmax(samples, -1.0e9), 1.0e9);
  char text[kTextBuffer];
  std::snprintf(text, sizeof text, "%i spl%s", int32_t(samples), samples > 1.0 ? "'s" : "");
  controls.fadeLabel->setText(text);
}

// The looper reports each write back to the editor (setParameter) before the write returns. The
// report is shown here, in the order the two happened, so that what the binding shows after the
// write has the last word; left to the next idle it would overwrite it (the fade label would fall
// back from the looper's own text to the sample count).
void LooperEditor::send(int32_t tag, float value) {
  const bool isCommand = tag == kTapCommand || tag == kLoadCommand || tag == kSaveCommand || tag == kAboutTag;
  if (isCommand) looper->command(tag, value);
  else looper->write(tag, value);
  showMarkedParameters();
}

void LooperEditor::valueChanged(CDrawContext* context, CControl* control) {
  if (!frame || !control) return;
  PaintGuard guard(frame->paintLock());
  const int32_t tag = control->getTag();
  if (tag == kLengthOfBeat || isCountField(tag)) {
    if (auto* field = dynamic_cast<CTextEdit*>(control)) numberTyped(field);
    return;
  }
  if (tag == kRecordMode) {
    recordModeChosen(control->getValue());
    return;
  }
  if (tag == kTapCommand) {
    if (control->getValue() > 0.5f) send(kTapCommand, 0.5f);
    showTempo();  // at the press and at the release
    return;
  }
  send(tag, control->getValue());  // load and save: a file dialog first
  if (context) control->update(context);
  if (tag == kFeedBack) showFeedbackLabel(control->getValue());
  if (tag == kFadeTime && controls.fadeLabel) {
    // While dragged, the label speaks the looper's own words for the fade.
    char display[kTextBuffer] = {};
    char label[kTextBuffer] = {};
    looper->displayText(kFadeTime, display, sizeof display);
    looper->labelText(kFadeTime, label, sizeof label);
    char text[2 * kTextBuffer];
    std::snprintf(text, sizeof text, "%s%s", display, label);
    controls.fadeLabel->setText(text);
  }
}

void LooperEditor::numberTyped(CTextEdit* field) {
  const int32_t tag = field->getTag();
  const double typed = std::atof(field->getText().c_str());  // a leading number, else 0
  send(tag, valueForTyped(tag, typed));
  showParameter(tag, 0.0f);  // what the looper kept, which may be the old number
}

// Tap tempo only exists in "Tap Tempo"; pause has no meaning in "Transport Lock", where the host's
// transport pauses the loop.
void LooperEditor::recordModeChosen(float value) {
  send(kRecordMode, value);
  CView* tap = controls.tapButton;
  CView* pause = controls.pauseButton;
  auto show = [this](CView* v) {
    if (v && !frame->isChild(v)) frame->addView(v);
  };
  auto hide = [this](CView* v) {
    if (v && frame->isChild(v)) frame->removeView(v, false);
  };
  const int32_t mode = int32_t(4.0f * std::fmin(std::fmax(value, 0.0f), 1.0f));
  if (mode == 0) {
    show(tap);
    show(pause);
  } else if (mode == 1 || mode == 2) {
    hide(tap);
    show(pause);
  } else {
    hide(pause);
    hide(tap);
  }
  frame->setDirty(true);
}

bool LooperEditor::aboutScreenShown() const {
  return controls.aboutScreen && controls.aboutScreen->getValue() != 0.0f;
}

void LooperEditor::idle() {
  EditorControls& c = controls;
  if (!frame || !c.recordLamp || !c.loopLamp || !c.tempoEdit || !c.aboutScreen || !c.peakMeter) return;
  {
    PaintGuard guard(frame->paintLock());
    // While the about screen covers the window everything stands still; the marks wait.
    if (!aboutScreenShown()) {
      showMarkedParameters();
      c.peakMeter->setValue(looper->status(kStatusPeakLevel));  // also starts a fresh peak
      c.recordLamp->setValue(looper->status(kStatusRecordLight));
      c.loopLamp->setValue(looper->status(kStatusPlayLight));
      char text[kTextBuffer] = {};
      looper->displayText(kLengthOfBeat, text, sizeof text);
      const double tempo = std::atof(text);
      if (!lastTempoShown || *lastTempoShown != tempo) {
        lastTempoShown = tempo;
        c.tempoEdit->setText(text);
      }
      showFileRefusal();
    }
  }
  FrameEditor::idle();
}

void LooperEditor::timerTick() {
  if (!frame) return;
  PaintGuard guard(frame->paintLock());  // a tick of the timer thread in progress ends first
  showMovingDisplays();
}

void LooperEditor::timerTickIfFree() {
  CFrame* owner = frame;
  if (!owner) return;
  // Never wait for the GUI thread: a tick that finds it painting is skipped, the next catches up.
  std::unique_lock<std::recursive_mutex> guard(owner->paintLock(), std::try_to_lock);
  if (!guard.owns_lock()) return;
  showMovingDisplays();
}

void LooperEditor::showMovingDisplays() {
  EditorControls& c = controls;
  if (!c.beatLamp || !c.aboutScreen || !c.beatLabel || !c.peakMeter || !c.positionBar) return;
  const float beatLight = looper->status(kStatusMetronomeLight);
  const float position = looper->status(kStatusLoopPosition);
  if (c.aboutScreen->getValue() >= 1.0f) return;
  c.positionBar->setValue(position);
  c.positionBar->redraw();
  if (c.beatLamp->getValue() != beatLight) {
    c.beatLamp->setValue(beatLight);
    char text[8];
    std::snprintf(text, sizeof text, "%1.0f", std::fmin(std::fmax(double(looper->status(kStatusBeatNumber)), -999999.0), 9999999.0));
    c.beatLabel->setText(text);
    c.beatLamp->redraw();
    c.beatLabel->redraw();
  }
}

bool LooperEditor::onKeyDown(CKeyCode& key) {
  if (frame) {
    PaintGuard guard(frame->paintLock());
    if (FrameEditor::onKeyDown(key)) return true;  // a number being typed takes every key
  }
  const int32_t index = looper->key(key.character);
  if (index < 0) return false;
  if (index == kTapCommand) setParameter(kLengthOfBeat, 0.0f);  // show the new tempo
  return true;
}
