// The plug-in side of an editor window: what the effect's dispatcher forwards to it.
#pragma once

#include "vst/VstAbi.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect);
  virtual ~AEffEditor() = default;
  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  // [UI thread] The editor's size; the pointer stays valid while the editor lives.
  virtual bool getRect(ERect** rect);
  // [UI thread] Opens the editor as a child of the host's window (HWND on Windows, X11 Window on Linux).
  virtual bool open(void* parentWindow);
  // [UI thread] Closes it again; no view lives on afterwards.
  virtual void close();
  // [UI thread] The host's idle call while the window is open.
  virtual void idle() {}
  // [UI thread] Keys the host hands on; true when the editor used the key.
  virtual bool onKeyDown(VstKeyCode& key);
  virtual bool onKeyUp(VstKeyCode& key);
  // [any thread] A parameter of the effect changed; the editor shows it at its next idle.
  virtual void setParameter(int32_t index, float value);

  bool isOpen() const { return systemWindow != nullptr; }
  AudioEffect* getEffect() const { return effect; }

 protected:
  AudioEffect* effect;
  void* systemWindow = nullptr;
};
