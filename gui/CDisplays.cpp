/*
 * Implements the display views: a meter that eases its shown level down between repaints, a splash
 * control that makes itself the frame's modal view while shown, a box that formats a value into
 * text, and a text field that edits a private copy of its text. The field's stored text and typed
 * copy share one mutex because setText may come from another thread; finish() moves the typed copy
 * into the text and reports it.
 */
#include "gui/CDisplays.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/CFrame.h"

// ---- CVuMeter

CVuMeter::CVuMeter(const CRect& r, CBitmap* on, CBitmap* off, int32_t leds, int32_t s)
    : CControl(r), onBitmap(on), offBitmap(off), nbLed(leds < 1 ? 1 : leds), style(s) {
  if (onBitmap) onBitmap->remember();
  if (offBitmap) offBitmap->remember();
  mouseEnabled = false;
}

CVuMeter::~CVuMeter() {
  if (onBitmap) onBitmap->forget();
  if (offBitmap) offBitmap->forget();
}

// Rounds the shown level to whole LEDs: 0.44 of 10 LEDs gives floor(4.9) = 4.
int32_t CVuMeter::litLeds() const { return int32_t(std::floor(shown.load() * float(nbLed) + 0.5f)); }

void CVuMeter::draw(CDrawContext* context) {
  float target = getValue();
  float level = shown.load();
  // A value more than one step below the shown level pulls it down by one step only; anything else
  // is taken at once. With step 0.1: shown 0.8, value 0.2 gives 0.7; shown 0.25, value 0.2 gives
  // 0.2.
  level = target < level - decreaseStep ? level - decreaseStep : target;
  shown.store(level < 0.0f ? 0.0f : level);
  // While the shown level still falls toward the value, stay dirty so the next idle repaints.
  if (shown.load() > target) setDirty(true);
  bool vertical = !(style & kHorizontal);
  int32_t length = vertical ? size.height() : size.width();
  // Multiplies before dividing so truncation happens once: 4 of 10 LEDs on a 100-pixel bar light
  // 40 pixels.
  int32_t lit = litLeds() * length / nbLed;
  CRect litRect = size, darkRect = size;
  if (vertical) {
    litRect.top = size.bottom - lit;
    darkRect.bottom = litRect.top;
  } else {
    litRect.right = size.left + lit;
    darkRect.left = litRect.right;
  }
  // Both pictures are drawn over the whole control and cut to their part by the clip, so each LED
  // appears where it lies in its picture; the caller's clip is narrowed, then restored.
  CRect savedClip = context->getClipRect();
  if (offBitmap) {
    context->setClipRect(darkRect.intersected(savedClip));
    if (!darkRect.isEmpty()) offBitmap->draw(context, size);
  }
  if (onBitmap) {
    context->setClipRect(litRect.intersected(savedClip));
    if (!litRect.isEmpty()) onBitmap->draw(context, size);
  }
  context->setClipRect(savedClip);
}

// ---- CSplashScreen

CSplashScreen::CSplashScreen(const CRect& r, CControlListener* l, int32_t t, CBitmap* bitmap,
                             const CRect& display, const CPoint& off)
    : CControl(r, l, t, bitmap), toDisplay(display), offset(off) {}

CRect CSplashScreen::getDrawRect() const { return getValue() >= 0.5f ? toDisplay : size; }

void CSplashScreen::draw(CDrawContext* context) {
  if (getValue() >= 0.5f && background) background->draw(context, toDisplay, offset);
}

void CSplashScreen::setValue(float newValue) {
  bool wasShown = getValue() >= 0.5f;
  CControl::setValue(newValue);
  bool isShown = getValue() >= 0.5f;
  if (frame && wasShown != isShown) {
    // Showing makes this the modal view; hiding clears the modal view only if it is still this
    // one, leaving any other in place.
    frame->setModalView(isShown ? this : (frame->getModalView() == this ? nullptr : frame->getModalView()));
  }
}

bool CSplashScreen::onMouseDown(CPoint, int32_t buttons) {
  if (!(buttons & kLButton)) return false;
  CFrame* owner = frame;
  userChange(getValue() >= 0.5f ? 0.0f : 1.0f);
  // Shown or hidden, the whole window changes: paint it now rather than at the next idle.
  if (owner) owner->drawRect(CRect(0, 0, owner->getViewSize().width(), owner->getViewSize().height()));
  return false;
}

// ---- CParamDisplay

CParamDisplay::CParamDisplay(const CRect& r, CBitmap* bitmap, int32_t s) : CControl(r, nullptr, 0, bitmap), style(s) {
  mouseEnabled = false;
}

void CParamDisplay::setStringConvert(StringConvert convert, void* userData) {
  stringConvert = convert;
  stringConvertData = userData;
  setDirty(true);
}

void CParamDisplay::drawBox(CDrawContext* context) {
  if (background) {
    background->draw(context, size);
  } else {
    context->setFillColor(backColor);
    context->fillRect(size);
  }
  if (style & kNoFrame) return;
  if (style & (k3DIn | k3DOut)) {
    // Light from the top left: a sunken box is dark there and lit at the bottom right.
    CColor dark{uint8_t(frameColor.red / 2), uint8_t(frameColor.green / 2), uint8_t(frameColor.blue / 2), 255};
    CColor topLeft = (style & k3DIn) ? dark : frameColor;
    CColor bottomRight = (style & k3DIn) ? frameColor : dark;
    context->setFrameColor(topLeft);
    context->drawLine(CPoint(size.left, size.bottom - 1), CPoint(size.left, size.top));
    context->drawLine(CPoint(size.left, size.top), CPoint(size.right - 1, size.top));
    context->setFrameColor(bottomRight);
    context->drawLine(CPoint(size.right - 1, size.top + 1), CPoint(size.right - 1, size.bottom - 1));
    context->drawLine(CPoint(size.right - 1, size.bottom - 1), CPoint(size.left + 1, size.bottom - 1));
  } else {
    context->setFrameColor(frameColor);
    context->drawRect(size);
  }
}

void CParamDisplay::drawText(CDrawContext* context, const char* text) {
  if (style & kNoTextStyle) return;
  CRect inner = size;
  inner.inset(2, 0);
  context->setFont(font);
  // A text too wide for the box keeps its beginning visible ("120.0", not "20.0").
  CHoriTxtAlign align = context->getStringWidth(text) > inner.width() ? kLeftText : horiAlign;
  if (style & kShadowText) {
    context->setFontColor(kBlackCColor);
    context->drawString(text, CRect(inner).offset(1, 1), false, align);
  }
  context->setFontColor(fontColor);
  context->drawString(text, inner, false, align);
}

void CParamDisplay::draw(CDrawContext* context) {
  char text[256];
  if (stringConvert) {
    // Cleared first and terminated after, so a converter that writes nothing, or leaves the last
    // byte unset, still gives a valid string.
    text[0] = '\0';
    stringConvert(getValue(), text, stringConvertData);
    text[255] = '\0';
  } else {
    std::snprintf(text, sizeof text, "%2.2f", double(getValue()));
  }
  drawBox(context);
  drawText(context, text);
}

// ---- CTextEdit

CTextEdit::CTextEdit(const CRect& r, CControlListener* l, int32_t t, const char* initial,
                     CBitmap* bitmap, int32_t s)
    : CParamDisplay(r, bitmap, s) {
  listener = l;
  tag = t;
  mouseEnabled = true;
  setText(initial);
}

void CTextEdit::setText(const char* newText) {
  if (newText) {
    std::lock_guard<std::mutex> guard(textLock);
    // strnlen stops at kMaxLength, so a 300-character text keeps its first 255.
    text.assign(newText, strnlen(newText, kMaxLength));
  }
  setDirty(true);
}

void CTextEdit::getText(char* out) const {
  if (!out) return;
  std::lock_guard<std::mutex> guard(textLock);
  std::memcpy(out, text.c_str(), text.size() + 1);
}

std::string CTextEdit::getText() const {
  std::lock_guard<std::mutex> guard(textLock);
  return text;
}

void CTextEdit::draw(CDrawContext* context) {
  std::string shownText;
  {
    std::lock_guard<std::mutex> guard(textLock);
    // While editing, the typed copy is shown instead of the stored text; copying it under the lock
    // lets painting proceed without holding it.
    shownText = editing ? typed : text;
  }
  drawBox(context);
  drawText(context, shownText.c_str());
  if (!editing) return;
  // The caret: a bar after the last character, where the next one goes.
  context->setFont(font);
  CRect inner = size;
  inner.inset(2, 0);
  int32_t width = context->getStringWidth(shownText.c_str());
  int32_t x = inner.left + width;
  // The caret follows the alignment only while the text fits; a wider text is drawn from the left,
  // so the caret goes after its end, pulled back inside the box.
  if (width <= inner.width() && horiAlign == kCenterText) x = inner.left + (inner.width() - width) / 2 + width;
  if (width <= inner.width() && horiAlign == kRightText) x = inner.right - 1;
  if (x >= inner.right) x = inner.right - 1;
  int32_t h = fontPixelSize(font);
  // Centres a font-high bar, kept two pixels from the top and three from the bottom: a 20-pixel
  // box with a 12-pixel font spans top + 4 to top + 15.
  int32_t top = size.top + (size.height() - h) / 2;
  context->setFrameColor(fontColor);
  context->drawLine(CPoint(x, std::max(top, size.top + 2)), CPoint(x, std::min(top + h - 1, size.bottom - 3)));
}

bool CTextEdit::onMouseDown(CPoint, int32_t buttons) {
  // A click while already editing is ignored; editing starts from a copy of the stored text, so
  // Escape can simply drop the copy.
  if (!(buttons & kLButton) || editing) return false;
  {
    std::lock_guard<std::mutex> guard(textLock);
    typed = text;
  }
  editing = true;
  if (frame) frame->setFocusView(this);
  redraw();
  return false;
}

bool CTextEdit::onKeyDown(CKeyCode& key) {
  if (!editing) return false;
  unsigned char virt = key.virt;
  if (virt == 0) {  // some hosts send control keys as characters only
    if (key.character == '\r' || key.character == '\n') virt = kKeyReturn;
    if (key.character == '\t') virt = kKeyTab;
    if (key.character == 27) virt = kKeyEscape;
    if (key.character == 8 || key.character == 127) virt = kKeyBack;
  }
  switch (virt) {
    case kKeyReturn:
    case kKeyEnter:
    case kKeyTab: finish(true); return true;
    case kKeyEscape: finish(false); return true;
    case kKeyBack: {
      std::lock_guard<std::mutex> guard(textLock);
      if (!typed.empty()) typed.pop_back();
      break;
    }
    default: {
      int32_t c = key.character;
      if (virt == kKeySpace) c = ' ';
      std::lock_guard<std::mutex> guard(textLock);
      // Only printable ASCII is added, up to kMaxLength characters; any other key is still taken.
      if (c >= 32 && c < 127 && typed.size() < kMaxLength) typed.push_back(char(c));
      break;
    }
  }
  redraw();
  return true;  // a field being edited takes every key, so typing never triggers a shortcut
}

void CTextEdit::looseFocus() {
  if (editing) finish(true);
}

void CTextEdit::finish(bool keep) {
  if (!editing) return;
  // Cleared before the focus is released, so a nested looseFocus or finish returns at once instead
  // of finishing twice.
  editing = false;
  if (frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
  if (keep) {
    std::string result;
    {
      std::lock_guard<std::mutex> guard(textLock);
      result = typed;
    }
    // The copy is passed outside the lock because setText takes the same non-recursive mutex
    // again.
    setText(result.c_str());
    reportChange();
  }
  setDirty(true);
  if (frame && frame->isChild(this)) redraw();
}
