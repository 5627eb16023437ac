#include "gui/platform/x11/X11ErrorTrap.h"

#include <atomic>
#include <mutex>

namespace {

// One thread at a time changes the process's handler through us; its innermost trap is `active`
// (read by the handler, which Xlib may call on any thread that reads an error from its display).
std::recursive_mutex handlerLock;
std::atomic<X11ErrorTrap*> active{nullptr};

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* d) : display(d) {
  handlerLock.lock();
  outer = active.load();
  previous = XSetErrorHandler(&X11ErrorTrap::onError);
  active.store(this);
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(display, False);
  XSetErrorHandler(previous);
  active.store(outer);
  if (outer && outer->display == display) outer->errors += errors;
  handlerLock.unlock();
}

bool X11ErrorTrap::failed() {
  XSync(display, False);
  return errors > 0;
}

int X11ErrorTrap::onError(Display* d, XErrorEvent* error) {
  // Our own display: counted, and the process goes on.
  for (X11ErrorTrap* trap = active.load(); trap; trap = trap->outer) {
    if (trap->display != d) continue;
    ++trap->errors;
    return 0;
  }
  // Someone else's connection (the host's, another thread's): theirs to handle, as before us.
  X11ErrorTrap* outermost = active.load();
  while (outermost && outermost->outer) outermost = outermost->outer;
  XErrorHandler theirs = outermost ? outermost->previous : nullptr;
  return theirs && theirs != &X11ErrorTrap::onError ? theirs(d, error) : 0;
}
