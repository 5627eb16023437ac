// A box that shows a text given to it, in its font colour on its background colour. Files dropped
// on it are answered by showing what was dropped.
#pragma once

#include "gui/CDisplays.h"

class TextLabel : public CParamDisplay {
 public:
  static constexpr size_t kTextSize = 256;  // 255 characters and the terminating zero

  TextLabel(const CRect& size, const char* text);

  // [UI thread], or [not audio] under the frame's paint lock. Shows `text` (cut to 255 characters); null
  // keeps the old text. Either way the label is painted again at the next idle.
  void setText(const char* text);
  const char* getText() const { return text; }

  void draw(CDrawContext* context) override;  // [UI thread]
  // [UI thread] Files: shows "count : first path at x" (x from the label's left edge). Any drop
  // counts as taken.
  bool onDrop(void** items, int32_t count, int32_t type, CPoint where) override;

 private:
  char text[kTextSize] = {};
};

// A line of text straight on the background, without a box: a notice that comes and goes. It
// takes no drops (what is dropped on it goes to the views below).
class NoticeText : public TextLabel {
 public:
  using TextLabel::TextLabel;

  void draw(CDrawContext* context) override;  // [UI thread]
  bool onDrop(void**, int32_t, int32_t, CPoint) override { return false; }
};
