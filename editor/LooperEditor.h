// The looper's editor window: 400 × 249 pixels. Opening and drawing come with the toolkit.
#pragma once

#include "vst/AEffEditor.h"

class LooperEffect;

class LooperEditor : public AEffEditor {
 public:
  explicit LooperEditor(LooperEffect* effect);

  bool getRect(ERect** rect) override;  // [GUI thread]

  static constexpr int kWidth = 400;
  static constexpr int kHeight = 249;

 private:
  ERect rect{0, 0, kHeight, kWidth};
};
