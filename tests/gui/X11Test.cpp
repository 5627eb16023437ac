// The X11 layer under a virtual X server: a top-level window stands in for a host's window, the
// frame opens as its child, paints, takes a click, and the screen shows the frame's pixels. A
// host's window that does not exist, or goes away under the frame, ends nothing: the window is
// refused (or let be), and the host's own X error handler stays its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "GuiTestSupport.h"

// After GoogleTest: Xlib defines macros (None, Bool) that clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string findXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    std::string candidate = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start) + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// A private X server on the first free display number from 91 on; stopped by the destructor.
class VirtualServer {
 public:
  bool start(const std::string& xvfb) {
    for (int n = 91; n < 191 && !display; ++n) {
      if (fileExists("/tmp/.X" + std::to_string(n) + "-lock") || fileExists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      name = ":" + std::to_string(n);
      std::string program = xvfb;
      const char* argv[] = {program.c_str(), name.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr};
      if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
      for (int attempt = 0; attempt < 100 && !display; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = XOpenDisplay(name.c_str());
        int status = 0;
        if (!display && waitpid(pid, &status, WNOHANG) == pid) {
          pid = 0;  // it gave up (display taken meanwhile): try the next number
          break;
        }
      }
    }
    return display != nullptr;
  }
  ~VirtualServer() {
    if (display) XCloseDisplay(display);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  Display* display = nullptr;
  std::string name;
  pid_t pid = 0;
};

void waitForMap(Display* d, Window w) {
  XEvent e;
  do {
    XWindowEvent(d, w, StructureNotifyMask, &e);
  } while (e.type != MapNotify);
}

// The child window's pixels as packed opaque colours.
PixelBuffer readBack(Display* d, Window w, int width, int height) {
  XSync(d, False);
  XImage* image = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  PixelBuffer out(width, height);
  if (!image) return PixelBuffer();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.row(y)[x] = 0xff000000u | uint32_t(XGetPixel(image, x, y) & 0xffffff);
  XDestroyImage(image);
  return out;
}

PixelBuffer opaque(const PixelBuffer& p) {
  PixelBuffer out = p;
  for (uint32_t& v : out.pixels) v |= 0xff000000u;
  return out;
}

void sendButton(Display* d, Window w, int type, int x, int y) {
  XEvent e{};
  e.xbutton.type = type;
  e.xbutton.display = d;
  e.xbutton.window = w;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.button = Button1;
  e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
  e.xbutton.same_screen = True;
  XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  XFlush(d);
}

TEST(X11Window, ChildOfTheHostWindowShowsTheFramesPixelsAndTakesClicks) {
  std::string xvfb = findXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualServer server;
  ASSERT_TRUE(server.start(xvfb)) << "Xvfb did not start";
  setenv("DISPLAY", server.name.c_str(), 1);
  Display* d = server.display;

  // The host's window.
  Window host = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 400, 249, 0, 0, 0);
  XSelectInput(d, host, StructureNotifyMask);
  XMapWindow(d, host);
  waitForMap(d, host);

  Gallery g(reinterpret_cast<void*>(host));
  ASSERT_NE(g.frame->getPlatformWindow(), nullptr);
  auto child = Window(reinterpret_cast<uintptr_t>(g.frame->getPlatformWindow()->nativeHandle()));
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(d, child, &root, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(parent, host);

  g.setShowcaseValues();
  for (int i = 0; i < 20; ++i) {
    g.frame->idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  PixelBuffer shown = readBack(d, child, 400, 249);
  ASSERT_EQ(shown.width, 400);
  EXPECT_EQ(shown.pixels, opaque(g.frame->getPixels()).pixels);

  // A click on the pause button (on): it goes off, reports, and the screen follows.
  float before = g.onOff->getValue();
  sendButton(d, child, ButtonPress, 95, 55);
  sendButton(d, child, ButtonRelease, 95, 55);
  for (int i = 0; i < 50 && g.onOff->getValue() == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    g.frame->idle();
  }
  g.frame->idle();
  EXPECT_NE(g.onOff->getValue(), before);
  ASSERT_FALSE(g.listener.changes.empty());
  EXPECT_EQ(g.listener.changes.back().tag, 5);
  PixelBuffer after = readBack(d, child, 400, 249);
  EXPECT_NE(after.pixels, shown.pixels);
  EXPECT_EQ(after.pixels, opaque(g.frame->getPixels()).pixels);

  g.frame.reset();  // the child window goes with the frame
  XDestroyWindow(d, host);
  XSync(d, False);
}

// Where the process's X error handler is: a host's own, as a host installs it on its connection.
int hostErrors = 0;
Display* hostDisplay = nullptr;
int hostHandler(Display* d, XErrorEvent*) {
  if (d == hostDisplay) ++hostErrors;
  return 0;
}

// A window id the server has given out and taken back: no such window exists any more.
Window vanishedWindow(Display* d) {
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(d, w);
  XSync(d, False);
  return w;
}

void idleAWhile(CFrame& frame) {
  for (int i = 0; i < 5; ++i) frame.idle();
}

TEST(X11Window, ABadHostWindowIsRefusedAndTheHostsErrorHandlerStaysItsOwn) {
  std::string xvfb = findXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualServer server;
  ASSERT_TRUE(server.start(xvfb)) << "Xvfb did not start";
  setenv("DISPLAY", server.name.c_str(), 1);
  Display* d = server.display;
  hostDisplay = d;
  hostErrors = 0;
  XErrorHandler before = XSetErrorHandler(hostHandler);

  // A window id that does not exist: no window, and nothing of it reaches the host's handler.
  {
    Gallery g(reinterpret_cast<void*>(vanishedWindow(d)));
    EXPECT_EQ(g.frame->getPlatformWindow(), nullptr);
    idleAWhile(*g.frame);
  }
  EXPECT_EQ(hostErrors, 0) << "our errors are ours";

  // A real host window that the host destroys under the open frame: idle and close go on quietly.
  {
    Window host = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 400, 249, 0, 0, 0);
    XMapWindow(d, host);
    XSync(d, False);
    Gallery g(reinterpret_cast<void*>(host));
    ASSERT_NE(g.frame->getPlatformWindow(), nullptr);
    idleAWhile(*g.frame);
    XDestroyWindow(d, host);
    XSync(d, False);
    g.frame->setDirty();
    idleAWhile(*g.frame);
  }
  EXPECT_EQ(hostErrors, 0);

  // The host's handler is back in place and still takes the host's own errors.
  EXPECT_EQ(XSetErrorHandler(hostHandler), hostHandler);
  XMapWindow(d, vanishedWindow(d));
  XSync(d, False);
  EXPECT_EQ(hostErrors, 1);
  XSetErrorHandler(before);
}

// A host that keeps Xlib's own handler, which ends the process on any error: opening on a window
// that does not exist must leave it running.
TEST(X11Window, ABadHostWindowDoesNotEndAHostThatKeepsXlibsHandler) {
  std::string xvfb = findXvfb();
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualServer server;
  ASSERT_TRUE(server.start(xvfb)) << "Xvfb did not start";
  setenv("DISPLAY", server.name.c_str(), 1);
  const Window missing = vanishedWindow(server.display);
  GTEST_FLAG_SET(death_test_style, "fast");  // the child runs the statement at once, on this server
  EXPECT_EXIT(
      {
        Gallery g(reinterpret_cast<void*>(missing));
        idleAWhile(*g.frame);
        std::exit(g.frame->getPlatformWindow() == nullptr ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
