// The looper with its editor open in memory (no window), a host that records automation, and an
// effect that records every parameter write it receives, whoever makes it. The editor is attached
// to the effect as the library does it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/LooperEditor.h"
#include "plugin/EffectEditor.h"
#include "plugin/LooperEffect.h"
#include "plugin/PanelEditor.h"
#include "support/Emulation.h"
#include "support/FakeHost.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// 32-bit wine on a 64-bit Linux machine runs under qemu's user-mode emulator, which crashes as soon
// as a third thread starts (the toolkit's and the effect's own stress tests fail the same way
// there). Tests that start threads of their own say so and return under it (the mingw build of
// GoogleTest crashes under wine on GTEST_SKIP); on Windows itself they run.
inline bool underEmulatedWine() {
  const bool emulated = runsUnderEmulatedWine();
  if (emulated) std::fprintf(stderr, "not run: 32-bit wine under qemu cannot run a third thread\n");
  return emulated;
}

// The editor panel the library gives an effect, inside its VST 2 shell.
inline LooperEditor& editorOf(LooperEffect& effect) {
  EXPECT_TRUE(attachEditor(effect));
  return static_cast<LooperEditor&>(static_cast<PanelEditor*>(effect.getEditor())->getPanel());
}

struct Write {
  int32_t index;
  float value;
};

class RecordingEffect : public LooperEffect {
 public:
  using LooperEffect::LooperEffect;
  void setParameter(int32_t index, float value) override {
    writes.push_back({index, value});
    LooperEffect::setParameter(index, value);
  }
  std::vector<Write> writes;
};

class EditorTest : public ::testing::Test {
 protected:
  FakeHost host;
  RecordingEffect fx{FakeHost::callback};
  LooperEditor& editor = editorOf(fx);

  ~EditorTest() override { editor.close(); }

  const EditorControls& c() const { return editor.getControls(); }
  CFrame& frame() { return *editor.getFrame(); }

  void open() { ASSERT_TRUE(editor.open(nullptr)); }
  void click(CPoint where) {
    frame().mouseDown(where, kLButton);
    frame().mouseUp(where, 0);
  }
  void click(const CView* view) { click(center(view)); }
  static CPoint center(const CView* view) {
    const CRect& r = view->getViewSize();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Clicks into a number field, clears it, types `text` and finishes with Enter.
  void type(CTextEdit* field, const std::string& text) {
    click(field);
    for (int i = 0; i < 16; ++i) {
      CKeyCode backspace{0, kKeyBack, 0};
      frame().keyDown(backspace);
    }
    for (char ch : text) {
      CKeyCode key{ch, 0, 0};
      frame().keyDown(key);
    }
    CKeyCode enter{0, kKeyReturn, 0};
    frame().keyDown(enter);
  }
  std::vector<Write> automationSince(size_t start) const {
    std::vector<Write> out;
    for (size_t i = start; i < host.automation.size(); ++i) out.push_back({host.automation[i].index, host.automation[i].value});
    return out;
  }
  // Runs audio: `frames` samples of a constant level, in blocks of 512.
  void process(int32_t frames, float level = 0.25f) {
    BlockRunner runner(fx, host);
    for (int32_t done = 0; done < frames; done += 512) runner.run(std::min(512, frames - done), level);
  }
};
