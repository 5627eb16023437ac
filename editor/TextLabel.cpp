#include "editor/TextLabel.h"

#include <cstdio>
#include <cstring>

TextLabel::TextLabel(const CRect& r, const char* initial) : CParamDisplay(r, nullptr, 0) {
  text[0] = '\0';
  setText(initial);
}

void TextLabel::setText(const char* newText) {
  if (newText) {
    size_t length = strnlen(newText, kTextSize - 1);
    std::memcpy(text, newText, length);
    text[length] = '\0';
  }
  setDirty(true);
}

void TextLabel::draw(CDrawContext* context) {
  context->setFillColor(backColor);
  context->fillRect(size);
  context->setFrameColor(fontColor);
  context->drawRect(size);
  context->setFont(font);
  context->setFontColor(fontColor);
  // A text wider than the box (a dropped path) keeps its beginning readable.
  CHoriTxtAlign align = context->getStringWidth(text) > size.width() ? kLeftText : kCenterText;
  context->drawString(text, size, false, align);
}

void NoticeText::draw(CDrawContext* context) {
  context->setFont(font);
  context->setFontColor(fontColor);
  context->drawString(getText(), size, false, kCenterText);
}

bool TextLabel::onDrop(void** items, int32_t count, int32_t type, CPoint where) {
  if (count > 0 && type == kDropFiles && items && items[0]) {
    char shown[kTextSize];
    // Bounded: a path of any length ends up cut, never beyond the label's text.
    std::snprintf(shown, sizeof shown, "%d : %s at %d", count, static_cast<const char*>(items[0]),
                  where.h - size.left);
    setText(shown);
  }
  return true;
}
