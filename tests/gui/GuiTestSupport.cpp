/*
 * Builds the shared test fixture and the picture checks. RecordingListener turns each notification
 * it receives into a Change holding the control's tag and value, plus the text when the control is
 * a text field. Gallery makes a frame the size of the background bitmap, places the controls at
 * fixed coordinates with that listener attached, and keeps a pointer to one of each kind.
 * setShowcaseValues then chooses values by tag, and the frame must be drawn before its pixels are
 * read. expectMatchesReference compares a rendered PixelBuffer with a PNG in the source tree, or
 * writes that PNG when the environment asks.
 */
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "gui/platform/offscreen/PngWriter.h"

// sawContext only ever turns false, so a single call without a draw context fails that check for
// the whole test. The text is read while the notification is delivered, so it reflects the field
// at that moment.
void RecordingListener::valueChanged(CDrawContext* context, CControl* control) {
  if (!context) sawContext = false;
  Change c{control->getTag(), control->getValue(), ""};
  if (auto* edit = dynamic_cast<CTextEdit*>(control)) c.text = edit->getText();
  changes.push_back(c);
}

namespace {
// Each call site releases the returned bitmap with forget after handing it to its views.
CBitmap* load(int id) { return new CBitmap(id); }

// Gives a rectangle at (x, y) one image tall, for a bitmap with images stacked top to bottom; for
// example, a 30x60 bitmap with 2 images gives a 30x30 rectangle.
CRect placed(CBitmap* bitmap, int x, int y, int images = 1) {
  return CRect(x, y, x + bitmap->getWidth(), y + bitmap->getHeight() / images);
}

// Adds a centred white-on-black text field to the frame and returns it, so the caller can keep a
// pointer.
CTextEdit* field(CFrame& frame, CControlListener* l, int tag, CRect r, CFont font, const char* text) {
  auto* edit = new CTextEdit(r, l, tag, text, nullptr, k3DIn);
  edit->setFont(font);
  edit->setFontColor(kWhiteCColor);
  edit->setBackColor(kBlackCColor);
  edit->setFrameColor(kWhiteCColor);
  edit->setHoriAlign(kCenterText);
  frame.addView(edit);
  return edit;
}

// Adds a white-on-grey parameter display with no listener and no tag.
CParamDisplay* label(CFrame& frame, CRect r, CFont font) {
  auto* d = new CParamDisplay(r);
  d->setFont(font);
  d->setFontColor(kWhiteCColor);
  d->setBackColor(kGreyCColor);
  d->setFrameColor(kWhiteCColor);
  frame.addView(d);
  return d;
}
}  // namespace

// The frame takes its size from the background bitmap and has no editor, so it paints in memory
// unless a system window is given.
Gallery::Gallery(void* systemWindow) {
  CBitmap* background = load(10001);
  frame = std::make_unique<CFrame>(CRect(0, 0, background->getWidth(), background->getHeight()), systemWindow, nullptr);
  frame->setBackground(background);
  background->forget();
  CFrame& f = *frame;
  RecordingListener* l = &listener;

  // Three lamps are stacked 40 rows apart and all have tag 0; only the first is kept as lamp.
  const int lampIds[3] = {10013, 10014, 10015};
  for (int k = 0; k < 3; ++k) {
    CBitmap* b = load(lampIds[k]);
    auto* m = new CMovieBitmap(placed(b, 5, 40 * k, 2), l, 0, 2, 40, b);
    f.addView(m);
    if (k == 0) lamp = m;
    b->forget();
  }
  // kickButton chooses CKickButton or COnOffButton for each entry. Kick buttons are given half the
  // bitmap height as the height of one image.
  struct Key { int id, x, y, tag; bool kickButton; };
  const Key keys[] = {{10004, 52, 8, 2, true},    {10005, 52, 44, 3, true},   {10021, 84, 8, 4, true},
                      {10022, 84, 44, 5, false},  {10008, 52, 80, 44, true},  {10006, 52, 116, 14, false},
                      {10007, 84, 116, 18, false}, {10023, 354, 214, 20, false}, {10025, 346, 5, 46, true},
                      {10026, 367, 5, 45, true}};
  for (const Key& k : keys) {
    CBitmap* b = load(k.id);
    CRect r = placed(b, k.x, k.y, 2);
    if (k.kickButton) {
      auto* button = new CKickButton(r, l, k.tag, b->getHeight() / 2, b);
      f.addView(button);
      if (k.tag == 2) kick = button;
    } else {
      auto* button = new COnOffButton(r, l, k.tag, b);
      f.addView(button);
      if (k.tag == 5) onOff = button;
    }
    b->forget();
  }
  // All four check boxes share one bitmap, which is released only after the last of them is
  // placed.
  CBitmap* box = load(10016);
  const int boxes[4][3] = {{223, 183, 16}, {24, 219, 35}, {6, 187, 17}, {254, 137, 34}};
  for (const auto& b : boxes) {
    auto* c = new COnOffButton(placed(box, b[0], b[1], 2), l, b[2], box);
    f.addView(c);
    if (b[2] == 16) checkBox = c;
  }
  box->forget();

  CBitmap* track = load(10002);
  CBitmap* handle = load(10003);
  // Each slider's handle moves from 2 to 38 rows below its top. For example, tag 7 at y 43 gets
  // the range 45..81 on a 50-row track.
  const int sliders[7][3] = {{122, 43, 7}, {157, 43, 8}, {198, 43, 9}, {245, 42, 10}, {310, 30, 12}, {357, 30, 13}, {324, 131, 11}};
  for (const auto& s : sliders) {
    auto* v = new CVerticalSlider(placed(track, s[0], s[1]), l, s[2], s[1] + 2, s[1] + 38, handle, track, CPoint(), kBottom);
    v->setOffsetHandle(CPoint(2, 0));
    f.addView(v);
    if (s[2] == 7) slider = v;
    if (s[2] == 10) label(f, CRect(262, 60, 285, 71), kNormalFontVerySmall);
    if (s[2] == 11) display = label(f, CRect(341, 150, 389, 161), kNormalFontVerySmall);
  }
  track->forget();
  handle->forget();

  CBitmap* modes = load(10011);
  // The vertical switch has 4 images of 50 rows each; the horizontal switch below it has 3 images
  // of 12 rows each.
  verticalSwitch = new CVerticalSwitch(CRect(121, 131, 136, 181), l, 15, 4, 50, 4, modes);
  f.addView(verticalSwitch);
  modes->forget();
  CBitmap* startAt = load(10024);
  horizontalSwitch = new CHorizontalSwitch(CRect(217, 171, 314, 183), l, 19, 3, 12, 3, startAt);
  f.addView(horizontalSwitch);
  startAt->forget();

  // textEdit is tag 0 and starts as "4". The eleven note fields below it start empty at y 217.
  textEdit = field(f, l, 0, CRect(5, 152, 44, 172), kNormalFontVeryBig, "4");
  label(f, CRect(64, 152, 94, 172), kNormalFontVeryBig);
  field(f, l, 1, CRect(5, 119, 44, 139), kNormalFontVeryBig, "120.00");
  field(f, l, 32, CRect(285, 137, 305, 152), kNormalFontBig, "77");
  const int notes[11][3] = {{67, 82, 31}, {92, 107, 21}, {118, 138, 23}, {145, 165, 25}, {172, 192, 24}, {200, 220, 26},
                            {226, 246, 22}, {252, 272, 27}, {277, 297, 28}, {302, 322, 29}, {328, 348, 30}};
  for (const auto& n : notes) field(f, l, n[2], CRect(n[0], 217, n[1], 232), kNormalFontBig, "");

  CBitmap* body = load(10017);
  CBitmap* dot = load(10018);
  knob = new CKnob(CRect(222, 137, 237, 152), l, 33, body, dot);
  knob->setInsetValue(3);
  f.addView(knob);
  body->forget();
  dot->forget();

  CBitmap* about = load(10012);
  // The first rectangle is where the splash takes clicks; the second is the full 400x249 area it
  // covers while open.
  splash = new CSplashScreen(CRect(117, 0, 287, 25), l, 47, about, CRect(0, 0, 400, 249));
  f.addView(splash);
  about->forget();

  CBitmap* peakOn = load(10009);
  CBitmap* peakOff = load(10010);
  // peak shows 14 LEDs and falls 0.1 per repaint; position shows 137 and, with a step of 1.0,
  // follows any fall at once.
  peak = new CVuMeter(CRect(173, 38, 180, 93), peakOn, peakOff, 14, kVertical);
  peak->setDecreaseStepValue(0.1f);
  f.addView(peak);
  peakOn->forget();
  peakOff->forget();
  CBitmap* barOn = load(10019);
  CBitmap* barOff = load(10020);
  position = new CVuMeter(CRect(117, 111, 391, 117), barOn, barOff, 137, kHorizontal);
  position->setDecreaseStepValue(1.0f);
  f.addView(position);
  barOn->forget();
  barOff->forget();
}

// Non-controls and the splash are skipped; a value of 1 would open the splash over the frame, as
// the splash test shows. Tags not listed keep their values.
void Gallery::setShowcaseValues() {
  for (int32_t i = 0; i < frame->getNbViews(); ++i) {
    auto* c = dynamic_cast<CControl*>(frame->getView(i));
    if (!c || c == splash) continue;
    switch (c->getTag()) {
      case 2: case 5: case 14: case 16: case 17: case 20: c->setValue(1.0f); break;
      case 7: c->setValue(0.75f); break;
      case 8: c->setValue(0.5f); break;
      case 9: c->setValue(1.0f); break;
      case 10: c->setValue(0.25f); break;
      case 12: c->setValue(0.6f); break;
      case 13: c->setValue(0.3f); break;
      case 11: c->setValue(0.1f); break;
      case 15: c->setValue(2.0f / 3.0f); break;
      case 19: c->setValue(0.5f); break;
      case 33: c->setValue(0.7f); break;
      default: break;
    }
  }
  // The lamps all have tag 0 and fall to the default case, so they are set here. View 1 is the
  // second lamp, because the lamps are the first views added.
  lamp->setValue(1.0f);
  if (auto* loopLamp = dynamic_cast<CControl*>(frame->getView(1))) loopLamp->setValue(1.0f);
  peak->setValue(0.8f);
  position->setValue(0.42f);
  // The display shows the same fixed string whatever its value.
  display->setStringConvert([](float, char* text, void*) { std::snprintf(text, 64, "2205 spl's"); });
}

std::string referencePath(const std::string& name) {
  return std::string(TAPIR_SOURCE_DIR) + "/tests/gui/reference/" + name + ".png";
}

// Only the exact value "1" writes the reference, and in that mode nothing is compared. On a
// mismatch the picture is written next to the build and the failure is non-fatal, so the test goes
// on. Width is compared as well as pixels, because 400x249 and 249x400 hold the same number of
// pixels.
void expectMatchesReference(const PixelBuffer& picture, const std::string& name) {
  std::string path = referencePath(name);
  const char* update = std::getenv("TAPIR_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(png::write(path, picture)) << path;
    return;
  }
  // Pixels, not file bytes: the same picture may be compressed differently by another encoder.
  PixelBuffer expected;
  ASSERT_TRUE(png::read(path, expected)) << "no reference " << path << " (TAPIR_UPDATE_REFERENCES=1 writes it)";
  if (expected.width != picture.width || expected.pixels != picture.pixels) {
    std::string got = std::string(TAPIR_BINARY_DIR) + "/" + name + ".actual.png";
    png::write(got, picture);
    ADD_FAILURE() << name << " differs from " << path << "; this build's picture: " << got;
  }
}
