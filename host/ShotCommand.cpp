// `tapir-host shot PLUGIN OUT.png [--param i=v ...] [--click x,y ...] [--idle N]`: opens a
// plug-in's editor as a host does (effEditGetRect, effEditOpen with a real top-level window as the
// parent: X11 on Linux, Win32 on Windows; effEditIdle calls), sets parameters and clicks in the
// order given, and writes what the window shows to a PNG. On Linux the X server (Xvfb for tests)
// is the caller's: DISPLAY names it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/Commands.h"
#include "host/HostSession.h"
#include "png/PngFile.h"

namespace host {
namespace {

struct ShotAction {
  bool isClick = false;
  int32_t index = 0;  // --param
  float value = 0.0f;
  int x = 0, y = 0;  // --click
};

struct ShotOptions {
  std::string plugin;
  std::string out;
  std::vector<ShotAction> actions;
  int idleRounds = 25;  // idle calls after opening and after each action, 10 ms apart
};

void printShotUsage() {
  std::fprintf(stderr, "usage: tapir-host shot PLUGIN OUT.png [--param INDEX=VALUE ...] [--click X,Y ...] [--idle N]\n");
}

bool parseInt(const std::string& text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end && *end == '\0' && out >= low && out <= high;
}

bool parseShotOptions(const std::vector<std::string>& args, ShotOptions& o, std::string& error) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue = a == "--param" || a == "--click" || a == "--idle";
    if (!takesValue) {
      if (a.rfind("--", 0) == 0) return error = "unknown option " + a, false;
      positional.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) return error = a + " needs a value", false;
    const std::string v = args[++i];
    const size_t split = v.find(a == "--param" ? '=' : ',');
    if (a == "--idle") {
      long n = 0;
      if (!parseInt(v, 1, 10000, n)) return error = "--idle takes a count from 1 to 10000, not '" + v + "'", false;
      o.idleRounds = static_cast<int>(n);
    } else if (a == "--param") {
      long index = 0;
      char* end = nullptr;
      const std::string number = split == std::string::npos ? "" : v.substr(split + 1);
      const double value = std::strtod(number.c_str(), &end);
      if (split == std::string::npos || !parseInt(v.substr(0, split), 0, 100000, index) || number.empty() || *end != '\0') {
        return error = "--param takes INDEX=VALUE (as 10=0.5), not '" + v + "'", false;
      }
      o.actions.push_back({false, static_cast<int32_t>(index), static_cast<float>(value), 0, 0});
    } else {
      long x = 0, y = 0;
      if (split == std::string::npos || !parseInt(v.substr(0, split), 0, 32767, x) ||
          !parseInt(v.substr(split + 1), 0, 32767, y)) {
        return error = "--click takes X,Y in window pixels (as 60,20), not '" + v + "'", false;
      }
      o.actions.push_back({true, 0, 0.0f, static_cast<int>(x), static_cast<int>(y)});
    }
  }
  if (positional.size() != 2) return error = "PLUGIN and OUT.png are needed", false;
  o.plugin = positional[0];
  o.out = positional[1];
  return true;
}

// The editor's size as it reports it, within what a screen can show.
bool editorSize(HostSession& session, int& width, int& height) {
  ERect* rect = nullptr;
  session.dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect) return false;
  width = rect->right - rect->left;
  height = rect->bottom - rect->top;
  return width > 0 && height > 0 && width <= 8192 && height <= 8192;
}

// Idle calls as a host makes them, 10 ms apart, the window system's own events handled between.
template <class ShotWindow>
void idle(HostSession& session, ShotWindow& window, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    session.dispatch(effEditIdle);
    window.settle();
  }
}

// The steps of a shot on either window system, once the plug-in is loaded: open the editor in the
// window, apply the actions, capture when the picture stands still, close, write the PNG.
// ShotWindow is the platform's window (below).
template <class ShotWindow>
int shootEditor(HostSession& session, ShotWindow& window, const ShotOptions& o) {
  int width = 0, height = 0;
  const bool sizeKnown = editorSize(session, width, height);
  if (!window.create(sizeKnown ? width : 64, sizeKnown ? height : 64)) return fail("cannot create a window");
  if (session.dispatch(effEditOpen, 0, 0, window.parentHandle()) == 0 && !sizeKnown) {
    return fail("the editor did not open");
  }
  // Some editors know their size only once open.
  int openWidth = 0, openHeight = 0;
  if (editorSize(session, openWidth, openHeight) && (openWidth != width || openHeight != height)) {
    width = openWidth;
    height = openHeight;
    window.resize(width, height);
  }
  if (width <= 0 || height <= 0) return fail("the editor gave no size");
  idle(session, window, o.idleRounds);
  for (const ShotAction& a : o.actions) {
    if (a.isClick) {
      window.press(a.x, a.y);
      idle(session, window, 2);
      window.release(a.x, a.y);
    } else {
      session.effect()->setParameter(session.effect(), a.index, a.value);
    }
    idle(session, window, o.idleRounds);
  }
  // Editors that draw in stages (or late) are given time until two looks 100 ms apart agree, for
  // at most five seconds; an editor that never stands still is taken as it is then.
  std::vector<unsigned char> rgb, look;
  bool captured = window.capture(width, height, rgb);
  for (int i = 0; captured && i < 50; ++i) {
    idle(session, window, 10);
    captured = window.capture(width, height, look);
    if (!captured || look == rgb) break;
    rgb.swap(look);
  }
  session.dispatch(effEditClose);
  if (!captured) return fail("the window's pixels could not be read");
  if (!png::write(o.out, png::Image{width, height, 3, std::move(rgb)})) return fail("cannot write " + o.out);
  size_t clicks = 0;
  for (const ShotAction& a : o.actions) clicks += a.isClick ? 1 : 0;
  std::printf("wrote %s: %dx%d, after %zu parameter writes and %zu clicks\n", o.out.c_str(), width, height,
              o.actions.size() - clicks, clicks);
  return kExitOk;
}

}  // namespace
}  // namespace host

#if defined(_WIN32)

#include <windows.h>

namespace host {
namespace {

// The host's side of the window system on Windows: one top-level window, of exactly the editor's
// size, for the editor to open in as a child.
class ShotWindow {
 public:
  ~ShotWindow() {
    if (window) DestroyWindow(window);
  }

  bool ready(std::string&) const { return true; }  // the window system is always there

  bool create(int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "TapirHostShot";
    RegisterClassA(&wc);
    // A popup has no frame: its client area is the whole window, at the top left of the screen.
    window = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "tapir-host shot", WS_POPUP | WS_VISIBLE, 0, 0, width,
                             height, nullptr, nullptr, wc.hInstance, nullptr);
    if (window) UpdateWindow(window);
    return window != nullptr;
  }

  void resize(int width, int height) { SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER); }

  // A click as the system would deliver it: to the innermost child under the point, in its own
  // client coordinates.
  void sendButton(UINT message, int x, int y) {
    HWND target = window;
    POINT p{x, y};
    for (int depth = 0; depth < 32; ++depth) {
      HWND child = ChildWindowFromPointEx(target, p, CWP_SKIPINVISIBLE);
      if (!child || child == target) break;
      MapWindowPoints(target, child, &p, 1);
      target = child;
    }
    const WPARAM keys = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
    PostMessageA(target, message, keys, MAKELPARAM(p.x, p.y));
    pump();
  }

  void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }

  // What the window shows (its children included), read from its device context into a DIB.
  bool capture(int width, int height, std::vector<unsigned char>& rgb) {
    pump();
    GdiFlush();
    HDC source = GetDC(window);
    if (!source) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(source);
    bool ok = bitmap && memory && bits;
    if (ok) {
      HGDIOBJ old = SelectObject(memory, bitmap);
      ok = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
      GdiFlush();
      SelectObject(memory, old);
    }
    if (ok) {
      const auto* bgrx = static_cast<const unsigned char*>(bits);
      const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
      rgb.assign(pixels * 3, 0);
      for (size_t i = 0; i < pixels; ++i) {
        rgb[i * 3 + 0] = bgrx[i * 4 + 2];
        rgb[i * 3 + 1] = bgrx[i * 4 + 1];
        rgb[i * 3 + 2] = bgrx[i * 4 + 0];
      }
    }
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    ReleaseDC(window, source);
    return ok;
  }

  // The window system's events, then 10 ms.
  void settle() {
    pump();
    Sleep(10);
  }

  HWND handle() const { return window; }
  void* parentHandle() const { return window; }
  void press(int x, int y) { sendButton(WM_LBUTTONDOWN, x, y); }
  void release(int x, int y) { sendButton(WM_LBUTTONUP, x, y); }

 private:
  HWND window = nullptr;
};

}  // namespace
}  // namespace host

#else

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

namespace host {
namespace {

// The host's side of the window system: one connection, one top-level window for the editor.
class ShotWindow {
 public:
  ShotWindow() : display(XOpenDisplay(nullptr)) {}
  ~ShotWindow() {
    if (!display) return;
    if (window) XDestroyWindow(display, window);
    XCloseDisplay(display);
  }

  // Whether the X server named by DISPLAY answered; else `why` says what to do.
  bool ready(std::string& why) const {
    if (display) return true;
    const char* name = std::getenv("DISPLAY");
    why = std::string("cannot open the X display '") + (name ? name : "") +
          "': start an X server (Xvfb :99 &) and set DISPLAY";
    return false;
  }

  bool create(int width, int height) {
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(display, window, "tapir-host shot");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent e;
    do {
      XWindowEvent(display, window, StructureNotifyMask, &e);
    } while (e.type != MapNotify);
    return true;
  }

  void resize(int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
  }

  // A click as the window system would deliver it: to the innermost window under the point, in its
  // own coordinates, press and release apart (the editor sees them in two idle calls).
  void sendButton(int type, int x, int y) {
    Window target = window, child = 0;
    int tx = x, ty = y;
    for (int depth = 0; depth < 32; ++depth) {
      if (!XTranslateCoordinates(display, window, target, x, y, &tx, &ty, &child) || !child) break;
      target = child;
    }
    XTranslateCoordinates(display, window, target, x, y, &tx, &ty, &child);
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = display;
    e.xbutton.window = target;
    e.xbutton.root = DefaultRootWindow(display);
    e.xbutton.x = tx;
    e.xbutton.y = ty;
    e.xbutton.x_root = x;
    e.xbutton.y_root = y;
    e.xbutton.button = Button1;
    e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    e.xbutton.same_screen = True;
    XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    XFlush(display);
  }

  // What the window shows (its children included), as RGB bytes.
  bool capture(int width, int height, std::vector<unsigned char>& rgb) {
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    size_t k = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        rgb[k++] = channel(p, image->red_mask);
        rgb[k++] = channel(p, image->green_mask);
        rgb[k++] = channel(p, image->blue_mask);
      }
    }
    XDestroyImage(image);
    return true;
  }

  // The window system's events, then 10 ms.
  void settle() {
    XSync(display, False);
    usleep(10000);
  }
  Window handle() const { return window; }
  void* parentHandle() const { return reinterpret_cast<void*>(window); }
  void press(int x, int y) { sendButton(ButtonPress, x, y); }
  void release(int x, int y) { sendButton(ButtonRelease, x, y); }

 private:
  // One colour channel scaled to 8 bits from wherever the visual keeps it.
  static unsigned char channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long bits = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / bits);
  }

  Display* display;
  Window window = 0;
};

}  // namespace
}  // namespace host

#endif

namespace host {

// [UI thread] the host's only thread
int runShot(const std::vector<std::string>& args) {
  ShotOptions o;
  std::string error;
  if (!parseShotOptions(args, o, error)) {
    std::fprintf(stderr, "tapir-host shot: %s\n", error.c_str());
    printShotUsage();
    return kExitUsage;
  }
  ShotWindow window;
  if (!window.ready(error)) return fail(error);
  HostSession session(44100.0, 512);
  if (!session.open(o.plugin, error)) return fail(error);
  if (!(session.effect()->flags & effFlagsHasEditor)) return fail("the plug-in has no editor");
  return shootEditor(session, window, o);
}

}  // namespace host
