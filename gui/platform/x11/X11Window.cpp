// The frame's window on X11: a child of the host's window on a display connection of our own.
// Events are handled when the host's idle reaches the frame (pumpEvents); what was painted is put
// on screen there too, so that Xlib is only ever called from the GUI thread. Every call on our
// connection is made under an X11ErrorTrap: a parent window that does not exist (or goes away
// under us) refuses the window, or is let be, and never ends the host.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <mutex>
#include <vector>

#include "gui/CFrame.h"
#include "gui/platform/PlatformWindow.h"
#include "gui/platform/x11/X11ErrorTrap.h"

namespace {

int32_t buttonsFrom(unsigned int state, unsigned int button) {
  int32_t b = 0;
  if (button == Button1 || (state & Button1Mask)) b |= kLButton;
  if (button == Button2 || (state & Button2Mask)) b |= kMButton;
  if (button == Button3 || (state & Button3Mask)) b |= kRButton;
  if (state & ShiftMask) b |= kShift;
  if (state & ControlMask) b |= kControl;
  if (state & Mod1Mask) b |= kAlt;
  return b;
}

// An X key press as the VST key code a host would pass on.
CKeyCode keyCodeFrom(XKeyEvent& event) {
  char text[8] = {};
  KeySym sym = NoSymbol;
  int n = XLookupString(&event, text, sizeof text - 1, &sym, nullptr);
  CKeyCode key{0, 0, 0};
  switch (sym) {
    case XK_Return: key.virt = kKeyReturn; break;
    case XK_KP_Enter: key.virt = kKeyEnter; break;
    case XK_Tab: case XK_ISO_Left_Tab: key.virt = kKeyTab; break;
    case XK_Escape: key.virt = kKeyEscape; break;
    case XK_BackSpace: key.virt = kKeyBack; break;
    case XK_Delete: key.virt = kKeyDelete; break;
    case XK_space: key.virt = kKeySpace; key.character = ' '; break;
    case XK_Left: key.virt = kKeyLeft; break;
    case XK_Right: key.virt = kKeyRight; break;
    case XK_Up: key.virt = kKeyUp; break;
    case XK_Down: key.virt = kKeyDown; break;
    default:
      if (n == 1 && static_cast<unsigned char>(text[0]) >= 32) key.character = static_cast<unsigned char>(text[0]);
  }
  if (event.state & ShiftMask) key.modifier |= kModifierShift;
  if (event.state & ControlMask) key.modifier |= kModifierControl;
  if (event.state & Mod1Mask) key.modifier |= kModifierAlternate;
  return key;
}

class X11Window : public PlatformWindow {
 public:
  // Our window as a child of `parent`, or null (and the connection closed) when the server
  // refuses it: no such parent, or no resources.
  static std::unique_ptr<X11Window> open(CFrame& owner, Display* display, Window parent, const CRect& r) {
    auto window = std::unique_ptr<X11Window>(new X11Window(owner, display));
    X11ErrorTrap trap(display);
    XWindowAttributes parentAttributes;
    if (parent == 0 || !XGetWindowAttributes(display, parent, &parentAttributes) || trap.failed()) {
      return nullptr;  // the destructor frees what was made, under a trap of its own
    }
    window->create(parent, r);
    if (trap.failed()) return nullptr;
    return window;
  }

  ~X11Window() override {
    {
      X11ErrorTrap trap(display);
      if (gc) XFreeGC(display, gc);
      if (window) XDestroyWindow(display, window);
    }
    XCloseDisplay(display);
  }

  void present(const CRect& area) override {
    std::lock_guard<std::mutex> guard(pendingLock);
    pending = pending.united(area);
  }

  void pumpEvents() override {
    X11ErrorTrap trap(display);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      handle(event);
    }
    CRect area;
    {
      std::lock_guard<std::mutex> guard(pendingLock);
      area = pending;
      pending = CRect();
    }
    if (!area.isEmpty()) put(area);
  }

  void* nativeHandle() const override { return reinterpret_cast<void*>(window); }

 private:
  X11Window(CFrame& owner, Display* d) : frame(owner), display(d) {}

  void create(Window parent, const CRect& r) {
    int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, parent, r.left, r.top, unsigned(r.width()), unsigned(r.height()), 0,
                                 BlackPixel(display, screen), BlackPixel(display, screen));
    XSelectInput(display, window,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                     FocusChangeMask | StructureNotifyMask);
    gc = XCreateGC(display, window, 0, nullptr);
    visual = DefaultVisual(display, screen);
    depth = DefaultDepth(display, screen);
    width = r.width();
    height = r.height();
    XMapWindow(display, window);
  }

  void handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        put(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                  event.xexpose.y + event.xexpose.height));
        break;
      case ButtonPress:
        if (event.xbutton.button > Button3) break;  // wheel
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        frame.mouseDown(CPoint(event.xbutton.x, event.xbutton.y), buttonsFrom(event.xbutton.state, event.xbutton.button));
        break;
      case MotionNotify:
        frame.mouseMoved(CPoint(event.xmotion.x, event.xmotion.y), buttonsFrom(event.xmotion.state, 0));
        break;
      case ButtonRelease:
        if (event.xbutton.button > Button3) break;
        frame.mouseUp(CPoint(event.xbutton.x, event.xbutton.y), buttonsFrom(event.xbutton.state, 0));
        break;
      case KeyPress: {
        CKeyCode key = keyCodeFrom(event.xkey);
        frame.windowKeyDown(key);
        break;
      }
      case FocusOut:
        // Only a real change of focus ends an edit, not the grabs of a click or a window manager.
        if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
            event.xfocus.detail != NotifyPointer) {
          frame.focusLost();
        }
        break;
      default: break;
    }
  }

  // Copies the frame's pixels in `area` to the window. [under the caller's trap]
  void put(const CRect& requested) {
    CRect area = requested.intersected(CRect(0, 0, width, height));
    if (area.isEmpty()) return;
    const PixelBuffer& pixels = frame.getPixels();
    bool direct = depth >= 24 && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
    scratch.assign(size_t(area.width()) * size_t(area.height()), 0);
    XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, reinterpret_cast<char*>(scratch.data()),
                                 unsigned(area.width()), unsigned(area.height()), 32, area.width() * 4);
    if (!image) return;
    for (int32_t y = 0; y < area.height(); ++y) {
      const uint32_t* src = pixels.row(area.top + y) + area.left;
      for (int32_t x = 0; x < area.width(); ++x) {
        if (direct) {
          scratch[size_t(y) * size_t(area.width()) + size_t(x)] = src[x] & 0x00ffffffu;
        } else {
          uint32_t p = src[x];
          unsigned long pixel = ((((p >> 16) & 0xff) * visual->red_mask / 255) & visual->red_mask) |
                                ((((p >> 8) & 0xff) * visual->green_mask / 255) & visual->green_mask) |
                                (((p & 0xff) * visual->blue_mask / 255) & visual->blue_mask);
          XPutPixel(image, x, y, pixel);
        }
      }
    }
    XPutImage(display, window, gc, image, 0, 0, area.left, area.top, unsigned(area.width()), unsigned(area.height()));
    image->data = nullptr;  // ours
    XDestroyImage(image);
    XFlush(display);
  }

  CFrame& frame;
  Display* display;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 24;
  int32_t width = 0, height = 0;
  std::vector<uint32_t> scratch;
  std::mutex pendingLock;
  CRect pending;
};

}  // namespace

std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame& frame, void* parent, const CRect& size) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  return X11Window::open(frame, display, Window(reinterpret_cast<uintptr_t>(parent)), size);
}
