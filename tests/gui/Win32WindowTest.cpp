// The Win32 layer (Windows builds only, run under wine): a top-level window stands in for a host's
// window, the frame opens as its child and takes clicks, keys and focus through its window
// procedure, as the window system would deliver them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "GuiTestSupport.h"

namespace {

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

// Under wine the windows need an X display (the Windows test stage may run without one).
bool haveWindowSystem() {
  bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  return !wine || std::getenv("DISPLAY") != nullptr;
}

TEST(Win32Window, ChildOfTheHostWindowTakesClicksKeysAndFocus) {
  // (GTEST_SKIP crashes the mingw build of GoogleTest under wine: say it and return instead.)
  if (!haveWindowSystem()) {
    std::printf("Win32Window: not run, wine has no X display (set DISPLAY, e.g. to an Xvfb)\n");
    return;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "TapirTestHost";
  RegisterClassA(&wc);
  HWND host = CreateWindowExA(0, "TapirTestHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 420, 300, nullptr, nullptr,
                              wc.hInstance, nullptr);
  ASSERT_NE(host, nullptr) << "no host window";

  Gallery g(host);
  ASSERT_NE(g.frame->getPlatformWindow(), nullptr);
  auto child = static_cast<HWND>(g.frame->getPlatformWindow()->nativeHandle());
  EXPECT_EQ(GetParent(child), host);
  ShowWindow(host, SW_SHOWNORMAL);
  g.setShowcaseValues();
  g.frame->idle();

  // What the window shows is the frame's picture (read back from the window's device context).
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 400;
  info.bmiHeader.biHeight = -249;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC windowDc = GetDC(child);
  HDC memoryDc = CreateCompatibleDC(windowDc);
  HBITMAP dib = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memoryDc, dib);
  BitBlt(memoryDc, 0, 0, 400, 249, windowDc, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* shown = static_cast<const uint32_t*>(bits);
  size_t differing = 0;
  for (size_t i = 0; i < 400u * 249u; ++i) differing += (shown[i] & 0xffffffu) != (g.frame->getPixels().pixels[i] & 0xffffffu);
  EXPECT_EQ(differing, 0u);
  SelectObject(memoryDc, old);
  DeleteObject(dib);
  DeleteDC(memoryDc);
  ReleaseDC(child, windowDc);

  // A kick button: press and release through the window procedure.
  SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(60, 20));
  EXPECT_EQ(g.kick->getValue(), 1.0f);
  SendMessageA(child, WM_LBUTTONUP, 0, at(60, 20));
  EXPECT_EQ(g.kick->getValue(), 0.0f);

  // A pressed button whose capture is taken away is released.
  SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(60, 20));
  SendMessageA(child, WM_CAPTURECHANGED, 0, 0);
  EXPECT_EQ(g.kick->getValue(), 0.0f);

  // Typing into a text field: characters, then Enter as a key.
  g.listener.changes.clear();
  SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 160));
  SendMessageA(child, WM_LBUTTONUP, 0, at(20, 160));
  SendMessageA(child, WM_KEYDOWN, VK_BACK, 0);
  SendMessageA(child, WM_CHAR, '7', 0);
  SendMessageA(child, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_EQ(g.listener.changes.size(), 1u);
  EXPECT_EQ(g.textEdit->getText(), "7");

  // Losing the focus finishes an edit.
  SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(20, 160));
  SendMessageA(child, WM_LBUTTONUP, 0, at(20, 160));
  SendMessageA(child, WM_CHAR, '5', 0);
  SendMessageA(child, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(g.textEdit->getText(), "75");

  g.frame.reset();
  EXPECT_FALSE(IsWindow(child));
  DestroyWindow(host);
}

}  // namespace
