// The frame's window on Windows: a child of the host's HWND, painted from the frame's pixels with
// GDI; the mouse is captured while a button is held; files dropped on it reach the frame.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "gui/CFrame.h"
#include "gui/platform/PlatformWindow.h"
#include "gui/platform/ModuleHandle.h"

namespace {

const char kClassName[] = "CurlyTapirFrame";
int openWindows = 0;  // [UI thread] frames with a window of our class

// The mouse message's WPARAM carries the buttons, Shift and Control but not Alt, so Alt is read
// from the key state; a negative value means the key is held.
int32_t buttonsFrom(WPARAM w) {
  int32_t b = 0;
  if (w & MK_LBUTTON) b |= kLButton;
  if (w & MK_MBUTTON) b |= kMButton;
  if (w & MK_RBUTTON) b |= kRButton;
  if (w & MK_SHIFT) b |= kShift;
  if (w & MK_CONTROL) b |= kControl;
  if (GetKeyState(VK_MENU) < 0) b |= kAlt;
  return b;
}

// The int16_t casts keep the sign. While the mouse is captured, a point left of or above the
// window arrives as, for example, 0xFFFB and becomes -5.
CPoint pointFrom(LPARAM l) { return CPoint(int16_t(LOWORD(l)), int16_t(HIWORD(l))); }

unsigned char modifiers() {
  unsigned char m = 0;
  if (GetKeyState(VK_SHIFT) < 0) m |= kModifierShift;
  if (GetKeyState(VK_CONTROL) < 0) m |= kModifierControl;
  if (GetKeyState(VK_MENU) < 0) m |= kModifierAlternate;
  return m;
}

// Only these keys are mapped; every other key gives 0. Printable keys reach the frame through
// WM_CHAR instead.
unsigned char virtualKey(WPARAM vk) {
  switch (vk) {
    case VK_RETURN: return kKeyReturn;
    case VK_TAB: return kKeyTab;
    case VK_ESCAPE: return kKeyEscape;
    case VK_BACK: return kKeyBack;
    case VK_DELETE: return kKeyDelete;
    case VK_LEFT: return kKeyLeft;
    case VK_RIGHT: return kKeyRight;
    case VK_UP: return kKeyUp;
    case VK_DOWN: return kKeyDown;
    default: return 0;
  }
}

// A dropped shortcut (.lnk) stands for the file it points to.
std::string resolveShortcut(const std::string& path) {
  // The last four characters are compared case-insensitively, so ".LNK" also counts. Shorter paths
  // and other files are returned unchanged.
  if (path.size() < 4 || lstrcmpiA(path.c_str() + path.size() - 4, ".lnk") != 0) return path;
  // When COM is already set up differently on this thread, the call fails and CoUninitialize is
  // skipped. Any success, S_FALSE included, is balanced at the end.
  bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  std::string target = path;
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t wide[MAX_PATH];
      if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) > 0 && SUCCEEDED(file->Load(wide, STGM_READ))) {
        char resolved[MAX_PATH] = {};
        // If any step fails, or the link has no path, the dropped path itself is returned.
        if (SUCCEEDED(link->GetPath(resolved, MAX_PATH, nullptr, 0)) && resolved[0]) target = resolved;
      }
      file->Release();
    }
    link->Release();
  }
  if (initialised) CoUninitialize();
  return target;
}

class Win32Window : public PlatformWindow {
 public:
  // The class is registered once per module and reused while it exists. The count rises before
  // CreateWindowExA runs, so a failed window still decrements it in the destructor.
  Win32Window(CFrame& owner, HWND parent, const CRect& r) : frame(owner) {
    HINSTANCE instance = static_cast<HINSTANCE>(pluginModuleHandle());
    WNDCLASSA wc{};
    if (!GetClassInfoA(instance, kClassName, &wc)) {
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = &Win32Window::windowProc;
      wc.hInstance = instance;
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.lpszClassName = kClassName;
      RegisterClassA(&wc);
    }
    ++openWindows;
    hwnd = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left, r.top, r.width(),
                           r.height(), parent, nullptr, instance, nullptr);
    if (hwnd) {
      // windowProc finds this object through the user data. Messages that arrive before this line,
      // during creation, go to DefWindowProcA.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      DragAcceptFiles(hwnd, TRUE);
    }
  }

  ~Win32Window() override {
    if (hwnd) {
      // The pointer is cleared first, so messages sent while the window is being destroyed never
      // reach this object.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      DestroyWindow(hwnd);
    }
    // The class points into this module: unregister it with the last window, so that a host
    // that unloads and reloads the plug-in registers it afresh.
    if (--openWindows == 0) UnregisterClassA(kClassName, static_cast<HINSTANCE>(pluginModuleHandle()));
  }

  bool valid() const { return hwnd != nullptr; }

  // The frame's coordinates are the client coordinates, because paint() copies the buffer to (0,
  // 0). FALSE means the area is not erased first.
  void present(const CRect& area) override {
    RECT r{area.left, area.top, area.right, area.bottom};
    InvalidateRect(hwnd, &r, FALSE);  // safe from any thread; WM_PAINT copies the pixels
  }

  void pumpEvents() override { UpdateWindow(hwnd); }  // the host runs the message loop

  void* nativeHandle() const override { return hwnd; }

 private:
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, message, w, l);
    return self->handle(message, w, l);
  }

  LRESULT handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_PAINT: paint(); return 0;
      // Returning 1 reports the background as erased. paint() covers the window with the buffer,
      // so erasing would only flash.
      case WM_ERASEBKGND: return 1;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
        lastPoint = pointFrom(l);
        // Capture keeps moves and the release coming when the pointer leaves the window. Focus is
        // needed for WM_KEYDOWN and WM_CHAR to arrive here.
        SetCapture(hwnd);
        SetFocus(hwnd);
        // With CS_DBLCLKS, a quick second left click arrives as WM_LBUTTONDBLCLK. It reaches the
        // frame as a press with kDoubleClick added.
        frame.mouseDown(lastPoint, buttonsFrom(w) | (message == WM_LBUTTONDBLCLK ? kDoubleClick : 0));
        return 0;
      case WM_MOUSEMOVE:
        lastPoint = pointFrom(l);
        frame.mouseMoved(lastPoint, buttonsFrom(w));
        return 0;
      case WM_CAPTURECHANGED:
        // Capture taken away while a button was held (another window, a dialog): a release, so
        // that no kick button stays pressed. After a normal release this finds nothing to do.
        frame.mouseUp(lastPoint, 0);
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        lastPoint = pointFrom(l);
        frame.mouseUp(lastPoint, buttonsFrom(w));  // before the capture goes (see WM_CAPTURECHANGED)
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
      case WM_KEYDOWN: {
        CKeyCode key{0, virtualKey(w), modifiers()};
        // Unmapped keys, and keys the frame does not take, go on to DefWindowProcA.
        if (key.virt && frame.windowKeyDown(key)) return 0;
        break;
      }
      case WM_CHAR:
        // Codes below 32, such as Enter 13, Tab 9 and Backspace 8, come through WM_KEYDOWN
        // instead; 127 is Ctrl+Backspace. A space carries both the character 32 and kKeySpace.
        if (w >= 32 && w != 127) {
          CKeyCode key{int32_t(w), uint8_t(w == ' ' ? kKeySpace : 0), modifiers()};
          frame.windowKeyDown(key);
          return 0;
        }
        break;
      case WM_KILLFOCUS: frame.focusLost(); return 0;
      case WM_DROPFILES: dropFiles(reinterpret_cast<HDROP>(w)); return 0;
      default: break;
    }
    return DefWindowProcA(hwnd, message, w, l);
  }

  // The whole buffer is copied whatever ps.rcPaint covers. The paint lock stops the frame from
  // changing the pixels in the middle of the copy.
  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    {
      std::lock_guard<std::recursive_mutex> guard(frame.paintLock());
      const PixelBuffer& pixels = frame.getPixels();
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = pixels.width;
      info.bmiHeader.biHeight = -pixels.height;  // rows top to bottom, as in the buffer
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(dc, 0, 0, DWORD(pixels.width), DWORD(pixels.height), 0, 0, 0, UINT(pixels.height),
                        pixels.pixels.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(hwnd, &ps);
  }

  void dropFiles(HDROP drop) {
    // 0xffffffff as the index asks for the number of dropped files.
    UINT count = DragQueryFileA(drop, 0xffffffff, nullptr, 0);
    POINT p{0, 0};
    DragQueryPoint(drop, &p);
    std::vector<std::string> paths;
    for (UINT i = 0; i < count; ++i) {
      UINT length = DragQueryFileA(drop, i, nullptr, 0);
      // `length` excludes the terminating NUL. The buffer has room for it, and resize() then
      // removes it.
      std::string path(length + 1, '\0');
      DragQueryFileA(drop, i, path.data(), length + 1);
      path.resize(length);
      paths.push_back(resolveShortcut(path));
    }
    // This releases the drop handle, which is why every path was copied out before this point.
    DragFinish(drop);
    std::vector<void*> items;
    // `items` points into the strings in `paths`, which live until this function returns, so they
    // outlive frame.drop(). The frame receives each path as a char* passed as void*.
    for (std::string& path : paths) items.push_back(path.data());
    if (!items.empty()) frame.drop(items.data(), int32_t(items.size()), kDropFiles, CPoint(p.x, p.y));
  }

  CFrame& frame;
  HWND hwnd = nullptr;
  CPoint lastPoint;
};

}  // namespace

// A window whose HWND could not be created is destroyed on return. Its destructor lowers the
// window count and may unregister the class.
std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame& frame, void* parent, const CRect& size) {
  auto window = std::make_unique<Win32Window>(frame, static_cast<HWND>(parent), size);
  if (!window->valid()) return nullptr;
  return window;
}
