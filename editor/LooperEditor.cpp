// The editor's window: its life cycle (open, close, the refresh timer) and the layout of its 48
// controls, created in painting order. What the controls do is in ControlBinding.cpp.
#include "editor/LooperEditor.h"

#include <mutex>
#include <utility>

#include "engine/ParameterIds.h"

namespace {

// The pictures, by resource number.
enum BitmapId : int32_t {
  // The ids after this one count up by one in the order listed, so inserting or reordering an
  // entry shifts every later resource number.
  kBackgroundBitmap = 10001,
  kSliderTrackBitmap,
  kSliderHandleBitmap,
  kRecordButtonBitmap,
  kResetButtonBitmap,
  kDirectionButtonBitmap,
  kReverseButtonBitmap,
  kTapButtonBitmap,
  kPeakLitBitmap,
  kPeakDarkBitmap,
  kRecordModeBitmap,
  kAboutBitmap,
  kRecordLampBitmap,
  kLoopLampBitmap,
  kBeatLampBitmap,
  kCheckBoxBitmap,
  kKnobBodyBitmap,
  kKnobHandleBitmap,
  kPositionLitBitmap,
  kPositionDarkBitmap,
  kPlayButtonBitmap,
  kPauseButtonBitmap,
  kMidiModeBitmap,
  kStartAtBitmap,
  kSaveButtonBitmap,
  kLoadButtonBitmap,
};

// The colour of the title on the background.
constexpr CColor kTitleOrange{242, 163, 58, 255};

// A control's place: the bitmap's width and the height of one of its images, at (x, y).
CRect placed(const CBitmap* bitmap, int32_t x, int32_t y, int32_t images) {
  // A strip bitmap stacks its images vertically, so one image's height is the strip's height
  // divided by their count; for example, an 80-pixel two-image strip placed at (52, 8) spans y 8
  // to 48.
  return CRect(x, y, x + bitmap->getWidth(), y + bitmap->getHeight() / images);
}

// Builds the controls in the layout's order; each bitmap is loaded once and let go after its last
// user is made (the controls keep their own references).
class LayoutBuilder {
 public:
  // Every control built here reports to `listener`, which is the editor; the frame reference must
  // outlive the builder.
  LayoutBuilder(CFrame& f, CControlListener* l) : frame(f), listener(l) {}

  template <class View>
  View* add(View* view) {
    // The frame takes the view, and the builder returns it with its own type so the caller can
    // store it in its typed slot in EditorControls.
    frame.addView(view);
    return view;
  }

  CMovieBitmap* lamp(int32_t id, int32_t y) {
    CBitmap* b = new CBitmap(id);
    // Tag 0 with two images, each 40 pixels high, chosen by the value the looper's status sets.
    auto* lamp = add(new CMovieBitmap(placed(b, 5, y, 2), listener, 0, 2, 40, b));
    lamp->setMouseEnabled(false);  // lamps only show
    // Drops the builder's reference; the control holds its own, so the bitmap lives as long as the
    // control.
    b->forget();
    return lamp;
  }

  CKickButton* kick(int32_t id, int32_t x, int32_t y, int32_t tag) {
    CBitmap* b = new CBitmap(id);
    // The height handed over is one image's, half the strip, which gives the offset of the second
    // image within the strip.
    auto* button = add(new CKickButton(placed(b, x, y, 2), listener, tag, b->getHeight() / 2, b));
    b->forget();
    return button;
  }

  COnOffButton* onOff(int32_t id, int32_t x, int32_t y, int32_t tag) {
    CBitmap* b = new CBitmap(id);
    auto* button = add(new COnOffButton(placed(b, x, y, 2), listener, tag, b));
    b->forget();
    return button;
  }

  // The box bitmap belongs to the caller, so all four check boxes share one load; the caller
  // forgets it after the last box.
  COnOffButton* checkBox(CBitmap* box, int32_t x, int32_t y, int32_t tag) {
    return add(new COnOffButton(placed(box, x, y, 2), listener, tag, box));
  }

  // Sliders: the handle's top edge runs from 2 below the track's top to 38 below it (the track's
  // 50 less the handle's 11, less 1); the 11-pixel handle sits centred on the 15-pixel track.
  CVerticalSlider* slider(CBitmap* track, CBitmap* handle, int32_t x, int32_t y, int32_t tag) {
    // For the in-volume slider at y 43, the handle's top edge runs from 45 to 81; with kBottom,
    // the bottom end is the minimum.
    auto* s = add(new CVerticalSlider(placed(track, x, y, 1), listener, tag, y + 2, y + 38, handle, track,
                                      CPoint(0, 0), kBottom));
    // (15 - 11) / 2 = 2 pixels to the right centres the handle on the track.
    s->setOffsetHandle(CPoint(2, 0));
    return s;
  }

  TextLabel* label(const CRect& r, const char* text, CFont font) {
    auto* l = add(new TextLabel(r, text));
    l->setFont(font);
    l->setFontColor(kWhiteCColor);
    l->setBackColor(kGreyCColor);
    return l;
  }

  CTextEdit* field(const CRect& r, int32_t tag, CFont font = kNormalFontBig) {
    // There is no background bitmap: the field draws a sunken frame with centred white text on
    // black, and the font defaults to the big one unless bars or tempo ask for the very big one.
    auto* edit = add(new CTextEdit(r, listener, tag, nullptr, nullptr, k3DIn));
    edit->setFont(font);
    edit->setFontColor(kWhiteCColor);
    edit->setBackColor(kBlackCColor);
    edit->setFrameColor(kWhiteCColor);
    edit->setHoriAlign(kCenterText);
    return edit;
  }

  CVuMeter* meter(int32_t lit, int32_t dark, const CRect& r, int32_t leds, int32_t style, float fall) {
    CBitmap* on = new CBitmap(lit);
    CBitmap* off = new CBitmap(dark);
    auto* m = add(new CVuMeter(r, on, off, leds, style));
    // Each redraw lowers the shown value by at most `fall` toward a lower new value, so the peak
    // meter sinks by a tenth per step while the position bar (1.0) jumps back at once.
    m->setDecreaseStepValue(fall);
    on->forget();
    off->forget();
    return m;
  }

 private:
  CFrame& frame;
  CControlListener* listener;
};

}  // namespace

// The editor alone owns the looper interface; the size is set here so it is known before any
// window exists.
LooperEditor::LooperEditor(std::unique_ptr<LooperControls> boundLooper) : looper(std::move(boundLooper)) {
  size = CRect(0, 0, kWidth, kHeight);
}

LooperEditor::~LooperEditor() {
  // A host may delete the instance with the window still open: no tick may outlive the views.
  windowOpen = false;
  // Stopping the timer here, before the members are destroyed, keeps a tick from reading `looper`
  // or `controls` after they are gone.
  timer.stop();
}

bool LooperEditor::open(void* parentWindow) {
  if (frame) close();  // a second open without a close: start afresh
  // The base class opens first, and the frame is made afterwards with this editor as its owner.
  FrameEditor::open(parentWindow);
  CBitmap* background = new CBitmap(kBackgroundBitmap);
  frame = new CFrame(CRect(0, 0, kWidth, kHeight), parentWindow, this);
  frame->setBackground(background);
  background->forget();
  if (parentWindow && !frame->getPlatformWindow()) {  // the host's window refused ours
    // close() nulls the control pointers and lets the frame go, so a refused open leaves the
    // editor as it was when closed.
    close();
    return false;
  }
  {
    // The views are built and filled under the paint lock, as every access to them is.
    std::lock_guard<std::recursive_mutex> guard(frame->paintLock());
    createControls();
    markedParameters.store(0);  // refreshControls reads everything afresh
    // This flag is set only after the marks are cleared: a write that arrives before this line is
    // not marked but is read by refreshControls, and a write after it is marked and shown at the
    // next idle.
    windowOpen = true;
    refreshControls();
  }
  // The timer starts last, once every control exists; its ticks go through timerTickIfFree, which
  // skips any tick that finds the paint lock held.
  timer.start(std::chrono::microseconds(kTimerPeriodMicroseconds), [this] { timerTickIfFree(); });
  return true;
}

void LooperEditor::close() {
  // Clearing the flag first stops setParameter from marking anything for a window that is going
  // away.
  windowOpen = false;
  timer.stop();  // no tick runs from here on
  // The pointers are nulled before the views are destroyed, so idle and the moving displays, which
  // check these pointers, find nothing to touch.
  controls = EditorControls{};
  FrameEditor::close();  // the frame goes, and every control with it
}

// Runs only from open, with `frame` set and the paint lock held; `add` here is the builder, so
// `add.add` places a view the builder has no helper for.
void LooperEditor::createControls() {
  LayoutBuilder add(*frame, this);
  EditorControls& c = controls;
  c.recordLamp = add.lamp(kRecordLampBitmap, 0);
  c.loopLamp = add.lamp(kLoopLampBitmap, 40);
  c.beatLamp = add.lamp(kBeatLampBitmap, 80);
  // Button tags are parameter ids, so valueChanged can send getTag() straight to the looper.
  c.recordButton = add.kick(kRecordButtonBitmap, 52, 8, kRecord);
  c.resetButton = add.kick(kResetButtonBitmap, 52, 44, kReset);
  c.playButton = add.kick(kPlayButtonBitmap, 84, 8, kPlay);
  c.pauseButton = add.onOff(kPauseButtonBitmap, 84, 44, kPause);
  // The tap, save and load buttons carry command tags, which send routes to looper->command rather
  // than write.
  c.tapButton = add.kick(kTapButtonBitmap, 52, 80, kTapCommand);
  c.directionButton = add.onOff(kDirectionButtonBitmap, 52, 116, kPlaybackDirection);
  c.reverseButton = add.onOff(kReverseButtonBitmap, 84, 116, kReverseMode);
  c.midiModeButton = add.onOff(kMidiModeBitmap, 354, 214, kMidiNotesOrCCs);
  c.saveButton = add.kick(kSaveButtonBitmap, 346, 5, kSaveCommand);
  c.loadButton = add.kick(kLoadButtonBitmap, 367, 5, kLoadCommand);

  CBitmap* box = new CBitmap(kCheckBoxBitmap);
  c.oneLoopBox = add.checkBox(box, 223, 183, kOneLoopRecord);
  c.unpausePlayBox = add.checkBox(box, 24, 219, kUnpauseIsPlay);
  c.firstLoopBeatsBox = add.checkBox(box, 6, 187, kFirstLoopSetsBeats);
  c.metInMainsBox = add.checkBox(box, 254, 137, kMetronomeInMains);
  box->forget();

  // All seven sliders share this one track and one handle, which are forgotten only after the last
  // slider is built.
  CBitmap* track = new CBitmap(kSliderTrackBitmap);
  CBitmap* handle = new CBitmap(kSliderHandleBitmap);
  c.inVolumeSlider = add.slider(track, handle, 122, 43, kInVolume);
  c.loopVolumeSlider = add.slider(track, handle, 157, 43, kLoopVolume);
  c.dryVolumeSlider = add.slider(track, handle, 198, 43, kDryVolume);
  c.feedbackSlider = add.slider(track, handle, 245, 42, kFeedBack);
  // The feedback and fade labels start out empty; refreshControls fills them at open.
  c.feedbackLabel = add.label(CRect(262, 60, 285, 71), "", kNormalFontVerySmall);
  c.lpfFreqSlider = add.slider(track, handle, 310, 30, kLowPassFreq);
  c.lpfSlopeSlider = add.slider(track, handle, 357, 30, kLowPassSlope);
  c.fadeSlider = add.slider(track, handle, 324, 131, kFadeTime);
  track->forget();
  handle->forget();
  c.fadeLabel = add.label(CRect(341, 150, 389, 161), "", kNormalFontVerySmall);

  CBitmap* modes = new CBitmap(kRecordModeBitmap);
  // Four positions over four 50-pixel images; recordModeChosen maps the 0..1 value back to
  // position 0..3 by multiplying it by 4.
  c.recordModeSwitch = add.add(new CVerticalSwitch(placed(modes, 121, 131, 4), this, kRecordMode, 4, 50, 4, modes));
  modes->forget();
  CBitmap* startAt = new CBitmap(kStartAtBitmap);
  // Three positions over three images, each 12 pixels high.
  c.startAtSwitch = add.add(new CHorizontalSwitch(placed(startAt, 217, 171, 3), this, kStartRecordingAt, 3, 12, 3, startAt));
  startAt->forget();

  c.barsEdit = add.field(CRect(5, 152, 44, 172), kBars, kNormalFontVeryBig);
  // The label starts as "Bar", but showParameter(kBars) and the moving displays overwrite it with
  // the bar count and then the beat number.
  c.beatLabel = add.label(CRect(64, 152, 94, 172), "Bar", kNormalFontVeryBig);
  c.tempoEdit = add.field(CRect(5, 119, 44, 139), kLengthOfBeat, kNormalFontVeryBig);
  // Each field's tag must have a matching case in EditorControls::numberField, or showNumberField
  // will never fill the field.
  c.metNoteEdit = add.field(CRect(285, 137, 305, 152), kMetronomeNote);
  c.minTapsEdit = add.field(CRect(67, 217, 82, 232), kMinimumTaps);
  c.midiChannelEdit = add.field(CRect(92, 217, 107, 232), kMidiChannel);
  c.recordNoteEdit = add.field(CRect(118, 217, 138, 232), kRecordButtonNote);
  c.playNoteEdit = add.field(CRect(145, 217, 165, 232), kPlayButtonNote);
  c.resetNoteEdit = add.field(CRect(172, 217, 192, 232), kResetButtonNote);
  c.pauseNoteEdit = add.field(CRect(200, 217, 220, 232), kPauseButtonNote);
  c.tapNoteEdit = add.field(CRect(226, 217, 246, 232), kTapTempoNote);
  c.directionNoteEdit = add.field(CRect(252, 217, 272, 232), kDirectionButtonNote);
  c.feedbackCcEdit = add.field(CRect(277, 217, 297, 232), kFeedbackCC);
  c.lpfCcEdit = add.field(CRect(302, 217, 322, 232), kLpfCC);
  c.metVolumeCcEdit = add.field(CRect(328, 217, 348, 232), kMetronomeVolumeCC);

  CBitmap* body = new CBitmap(kKnobBodyBitmap);
  CBitmap* dot = new CBitmap(kKnobHandleBitmap);
  c.metVolumeKnob = add.add(new CKnob(placed(body, 222, 137, 1), this, kMetronomeVolume, body, dot));
  // The handle is drawn 3 pixels in from the body's edge.
  c.metVolumeKnob->setInsetValue(3);
  body->forget();
  dot->forget();

  // The about screen's handle is the title area of the background; shown, it covers the window.
  CBitmap* about = new CBitmap(kAboutBitmap);
  // The tag kAboutTag makes a click go to the looper as a command; idle and the moving displays
  // stand still while this screen's value is non-zero.
  c.aboutScreen = add.add(new CSplashScreen(CRect(117, 0, 287, 25), this, kAboutTag, about,
                                            CRect(0, 0, kWidth, kHeight)));
  about->forget();

  c.peakMeter = add.meter(kPeakLitBitmap, kPeakDarkBitmap, CRect(173, 38, 180, 93), 14, kVertical, 0.1f);
  // 137 LEDs across 391 - 117 = 274 pixels gives each LED 2 pixels.
  c.positionBar = add.meter(kPositionLitBitmap, kPositionDarkBitmap, CRect(117, 111, 391, 117), 137, kHorizontal, 1.0f);
  // On the free strip of background right of "LOOP POSITION", in the title's orange.
  c.fileRefusalNote = add.add(new NoticeText(CRect(196, 98, 391, 109), ""));
  // A small font in the title's orange, so the note reads as part of the background.
  c.fileRefusalNote->setFont(kNormalFontVerySmall);
  c.fileRefusalNote->setFontColor(kTitleOrange);
}

// Fields for kBars and kLengthOfBeat are also listed here; showParameter reaches them through its
// own cases, and the rest through showNumberField. Any other tag, or any tag while the window is
// closed, returns null.
CTextEdit* EditorControls::numberField(int32_t tag) const {
  switch (tag) {
    case kBars: return barsEdit;
    case kLengthOfBeat: return tempoEdit;
    case kMidiChannel: return midiChannelEdit;
    case kTapTempoNote: return tapNoteEdit;
    case kRecordButtonNote: return recordNoteEdit;
    case kResetButtonNote: return resetNoteEdit;
    case kPlayButtonNote: return playNoteEdit;
    case kPauseButtonNote: return pauseNoteEdit;
    case kDirectionButtonNote: return directionNoteEdit;
    case kFeedbackCC: return feedbackCcEdit;
    case kLpfCC: return lpfCcEdit;
    case kMetronomeVolumeCC: return metVolumeCcEdit;
    case kMinimumTaps: return minTapsEdit;
    case kMetronomeNote: return metNoteEdit;
    default: return nullptr;
  }
}

// Controls that show the stored value as it stands. kFeedBack and kFadeTime are listed too, but
// showParameter handles them before this lookup; the kick buttons are absent because they stay
// released.
CControl* EditorControls::valueControl(int32_t tag) const {
  switch (tag) {
    case kInVolume: return inVolumeSlider;
    case kLoopVolume: return loopVolumeSlider;
    case kDryVolume: return dryVolumeSlider;
    case kFeedBack: return feedbackSlider;
    case kFadeTime: return fadeSlider;
    case kLowPassFreq: return lpfFreqSlider;
    case kLowPassSlope: return lpfSlopeSlider;
    case kPlaybackDirection: return directionButton;
    case kRecordMode: return recordModeSwitch;
    case kOneLoopRecord: return oneLoopBox;
    case kFirstLoopSetsBeats: return firstLoopBeatsBox;
    case kReverseMode: return reverseButton;
    case kStartRecordingAt: return startAtSwitch;
    case kMidiNotesOrCCs: return midiModeButton;
    case kMetronomeVolume: return metVolumeKnob;
    case kMetronomeInMains: return metInMainsBox;
    case kUnpauseIsPlay: return unpausePlayBox;
    default: return nullptr;
  }
}
