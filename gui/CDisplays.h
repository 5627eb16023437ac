// Display views: the LED meter, the splash screen, the parameter display and the text field.
// [UI thread] for input and painting; setValue and CTextEdit::setText from any thread.
#pragma once

#include <mutex>
#include <string>

#include "gui/CView.h"

// A bar of nbLed LEDs: the lit picture over the lit part, the dark one over the rest; kVertical
// fills from the bottom, kHorizontal from the left. The shown level follows a rising value at
// once and falls by at most the decrease step per repaint (the meter keeps itself dirty while
// it falls). Takes no mouse input.
class CVuMeter : public CControl {
 public:
  CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
           int32_t style = kVertical);
  ~CVuMeter() override;

  void setDecreaseStepValue(float step) { decreaseStep = step; }
  float getDecreaseStepValue() const { return decreaseStep; }
  float getShownValue() const { return shown.load(); }
  int32_t litLeds() const;

  void draw(CDrawContext* context) override;

 private:
  CBitmap* onBitmap;
  CBitmap* offBitmap;
  int32_t nbLed;
  int32_t style;
  float decreaseStep = 0.1f;
  std::atomic<float> shown{0.0f};  // written while painting, read from any thread
};

// A click on the (invisible) control shows the background picture over `toDisplay`, modal: the
// next click anywhere hides it again. Value 1 while shown, 0 while hidden; both reported.
class CSplashScreen : public CControl {
 public:
  CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CRect& toDisplay, const CPoint& offset = CPoint());
  void draw(CDrawContext* context) override;
  bool onMouseDown(CPoint where, int32_t buttons) override;
  void setValue(float newValue) override;
  CRect getDrawRect() const override;

 private:
  CRect toDisplay;
  CPoint offset;
};

// Shows a value (or, in derived views, a text) in a box: background colour or bitmap, a frame
// (plain, k3DIn, k3DOut, or none with kNoFrame) and the text in the font and alignment set. A text
// wider than the box is drawn from its left edge, so that its beginning stays readable.
class CParamDisplay : public CControl {
 public:
  using StringConvert = void (*)(float value, char* text, void* userData);

  CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

  void setFont(CFont f) { font = f; setDirty(true); }
  CFont getFont() const { return font; }
  void setFontColor(const CColor& c) { fontColor = c; setDirty(true); }
  CColor getFontColor() const { return fontColor; }
  void setBackColor(const CColor& c) { backColor = c; setDirty(true); }
  CColor getBackColor() const { return backColor; }
  void setFrameColor(const CColor& c) { frameColor = c; setDirty(true); }
  CColor getFrameColor() const { return frameColor; }
  void setHoriAlign(CHoriTxtAlign a) { horiAlign = a; setDirty(true); }
  void setStyle(int32_t s) { style = s; setDirty(true); }
  int32_t getStyle() const { return style; }
  // How the value becomes text; the default shows it with two decimals.
  void setStringConvert(StringConvert convert, void* userData = nullptr);

  void draw(CDrawContext* context) override;

 protected:
  // The box and its frame, then `text` in the font.
  void drawBox(CDrawContext* context);
  void drawText(CDrawContext* context, const char* text);

  CFont font = kNormalFont;
  CColor fontColor = kWhiteCColor;
  CColor backColor = kBlackCColor;
  CColor frameColor = kBlackCColor;
  CHoriTxtAlign horiAlign = kCenterText;
  int32_t style;
  StringConvert stringConvert = nullptr;
  void* stringConvertData = nullptr;
};

// A text field typed in place: a click starts editing (a caret shows), printable keys add
// characters, Backspace removes the last; Enter, Tab, a click elsewhere or the window losing the
// focus finish the edit and report it; Escape gives the old text back and reports nothing.
class CTextEdit : public CParamDisplay {
 public:
  static constexpr size_t kMaxLength = 255;

  CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text = nullptr,
            CBitmap* background = nullptr, int32_t style = 0);

  // [any thread] The text shown (cut to kMaxLength characters); null leaves it as it is.
  void setText(const char* text);
  // Copies the text into `out` (kMaxLength + 1 bytes at most).
  void getText(char* out) const;
  std::string getText() const;
  bool isEditing() const { return editing; }

  void draw(CDrawContext* context) override;
  bool onMouseDown(CPoint where, int32_t buttons) override;
  bool onKeyDown(CKeyCode& key) override;
  void looseFocus() override;

 private:
  void finish(bool keep);

  mutable std::mutex textLock;
  std::string text;
  std::string typed;
  bool editing = false;
};
