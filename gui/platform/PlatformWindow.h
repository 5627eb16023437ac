// What the frame needs of a window system: a child window of the host's window that shows the
// frame's pixels and feeds mouse, key, focus and drop events back into the frame.
#pragma once

#include <memory>

#include "gui/CRect.h"
#include "gui/PixelBuffer.h"

class CFrame;

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;
  // [any thread] The frame's pixels changed inside `area`; show them (now or at the next pump).
  virtual void present(const CRect& area) = 0;
  // [UI thread] Handles the window's pending events and shows what was presented since.
  virtual void pumpEvents() = 0;
  // The native window: a Window id on X11, an HWND on Windows.
  virtual void* nativeHandle() const = 0;
};

// [UI thread] Creates the child window of `parent` for the frame, or null when that fails.
std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame& frame, void* parent, const CRect& size);
