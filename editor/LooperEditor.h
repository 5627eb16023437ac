// The looper's editor panel: 400 x 249 pixels of stage gear. It holds the transport buttons, the
// option switches, sliders and number fields, three lamps, a peak meter and the loop-position bar,
// and keeps them in step with the looper, which it sees only through LooperControls. Beside the
// loop-position label, a note says why the last load or save of a loop was refused.
//
// Threads. Views are touched only under the frame's paint lock: by the GUI thread, and by the
// refresh timer's thread for the position bar, the beat lamp and the beat number (a tick that
// finds the lock taken is skipped, so the timer never waits for the GUI thread and never paints
// at the same time; close() stops it before any view goes). A parameter write from any other
// thread (audio, automation) only marks the parameter (atomics, no waiting); the GUI thread shows
// it at its next idle.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "editor/EditorControls.h"
#include "editor/RefreshTimer.h"
#include "gui/FrameEditor.h"
#include "editor/LooperControls.h"

// In no plug-in format: each format's shell (plugin/PanelEditor, the LV2 UI) forwards the host's
// editor calls to it.
class LooperEditor : public FrameEditor, public CControlListener {
 public:
  // `looper` is what the controls bind to.
  explicit LooperEditor(std::unique_ptr<LooperControls> looper);
  ~LooperEditor() override;

  static constexpr int kWidth = 400;
  static constexpr int kHeight = 249;
  // The refresh timer's period: the beat lamp and the position bar move with the music.
  static constexpr int kTimerPeriodMicroseconds = 1000;

  bool open(void* parentWindow) override;   // [UI thread] builds the window, starts the timer
  void close() override;                    // [UI thread] stops the timer, then destroys the window
  void idle() override;                     // [UI thread] marked writes, lamps, meter, tempo; paints
  bool onKeyDown(CKeyCode& key) override; // [UI thread] a field being edited, then the key table
  // [any thread] The looper tells of a parameter write; shown at the next idle. Never waits.
  void setParameter(int32_t index, float value) override;

  // [UI thread] Sets every bound control from the looper (all parameters but the buttons).
  virtual void refreshControls();
  // [UI thread] The user changed a control.
  void valueChanged(CDrawContext* context, CControl* control) override;
  // [UI thread] Position bar, beat lamp and beat number now, as the refresh timer shows them;
  // waits for a tick of the timer in progress, so what it shows is the latest status.
  void timerTick();

  // The controls while the window is open (all null while it is closed).
  const EditorControls& getControls() const { return controls; }
  bool isTimerRunning() const { return timer.isRunning(); }

 private:
  void createControls();
  // [not audio]: the refresh timer's own thread. Its tick: skipped while the UI thread holds the
  // paint lock.
  void timerTickIfFree();
  // [UI thread], or [not audio] under the paint lock. Position bar, beat lamp and beat number from the published status.
  void showMovingDisplays();
  // [UI thread], under the paint lock. What a parameter write looks like on the controls.
  void showParameter(int32_t index, float value);
  void showMarkedParameters();
  void showNumberField(int32_t tag);
  void showFeedbackLabel(float value);
  void showFade();
  void showTempo();
  void showFileRefusal();
  // [UI thread], under the paint lock. The user's write or command, and the looper's report of it.
  void send(int32_t tag, float value);
  void numberTyped(CTextEdit* field);
  void recordModeChosen(float value);
  bool aboutScreenShown() const;

  std::unique_ptr<LooperControls> looper;
  EditorControls controls;
  RefreshTimer timer;
  std::optional<double> lastTempoShown;  // what idle last wrote into tempoEdit; kept across opens

  // Parameter writes waiting for the GUI thread: one bit per index, with the value passed.
  static constexpr int32_t kMarkedIndexes = 48;
  std::atomic<uint64_t> markedParameters{0};
  std::array<std::atomic<float>, kMarkedIndexes> passedValues{};
  std::atomic<bool> windowOpen{false};
};
