// Catching the X errors of our own requests, without touching anyone else's.
//
// Xlib reports an error to one handler for the whole process, and its default handler ends the
// process: a window id that a host got wrong (or destroyed under us) would end the host. A trap
// puts our handler in place only for the span of our own calls and puts the previous one back
// after them; it takes only errors on our own Display connection and hands every other error to
// the handler that was there before, as if we had not been there.
#pragma once

#include <X11/Xlib.h>

class X11ErrorTrap {
 public:
  // [UI thread] Traps errors on `display` until the destructor; every request on our display is
  // made under a trap, so any error on it is ours. Traps nest on one thread.
  explicit X11ErrorTrap(Display* display);
  // Waits for the server to answer every request made under the trap, then restores the handler.
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Waits for the server's answers; true when any request on our display failed so far.
  bool failed();

 private:
  Display* display;
  X11ErrorTrap* outer = nullptr;  // the trap this one nests in, or null
  XErrorHandler previous = nullptr;
  int errors = 0;
  static int onError(Display* display, XErrorEvent* error);
};
