// The looper as its controls see it: what an editor binds to. Parameter values and their texts,
// the writes a user makes, the commands of the buttons and keys, and the status the audio thread
// publishes. Nothing here needs the instance itself: a plug-in format implements it over its
// effect object (VST 2), and a UI that only sees parameter values and published status (an LV2 UI
// through port writes and port events) can implement it as well.
//
// Indexes are those of engine/ParameterIds.h: parameters 0..35, status read-outs 37..43, commands
// 44..47.
#pragma once

#include <cstddef>
#include <cstdint>

class LooperControls {
 public:
  virtual ~LooperControls() = default;

  // [any thread] The stored value of parameter `index` (0..35), as the looper keeps it.
  virtual float value(int32_t index) = 0;
  // [any thread] The looper's text for the value of parameter `index` and its unit ("Bars" -> "4",
  // "Fade Time" -> "1103" and "spl"), zero-terminated within `size` bytes.
  virtual void displayText(int32_t index, char* text, size_t size) = 0;
  virtual void labelText(int32_t index, char* text, size_t size) = 0;

  // [UI thread] The user set parameter `index` (0..35) to `value`; the host is told, so that it can
  // record the change. The value may lie outside 0..1 (a number typed out of range): the looper
  // decides what it takes. When the looper reports the write back to the editor (its
  // setParameter), the editor expects the report before write() returns; an implementation whose
  // reports arrive later passes on none for the editor's own writes (the editor already shows them).
  virtual void write(int32_t index, float value) = 0;
  // [UI thread] A button's command: kTapCommand (value 0.5 at the press), kLoadCommand and
  // kSaveCommand (1 at the press, 0 at the release; the implementation asks for the file at the
  // press), kAboutTag (1 while the about screen is shown). The host is told as for write().
  virtual void command(int32_t index, float value) = 0;
  // [UI thread] A key pressed in the editor: carries out its transport command (the host is not
  // told). Returns the index written, or -1 for a key without a command.
  virtual int32_t key(int32_t character) = 0;

  // [any thread] A status read-out (kStatusRecordLight .. kStatusTapCount) as last published.
  // Reading kStatusPeakLevel starts a new peak where the looper keeps one for its reader.
  virtual float status(int32_t readOut) = 0;
  // [any thread] The looper's sample rate, which sets the fade length in samples.
  virtual double sampleRate() = 0;
  // [any thread] Why the last load or save of a loop was refused ("not a WAV file", "disk full",
  // ...), or null when it went through, before any, or where the looper's refusals cannot be
  // learnt. The text is the looper's own and stays valid.
  virtual const char* fileRefusal() = 0;
};
