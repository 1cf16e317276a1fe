#include "windows/overlay_window.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

namespace brindlepot::windows {
namespace {

constexpr DWORD kOverlayExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST;

// The module this code is linked into: the program itself.
HINSTANCE own_module() { return GetModuleHandleW(nullptr); }

// Every GDI object of a paint is given back on every path.
struct ReleaseScreenDc {
  void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
struct DeleteMemoryDc {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct DeleteBitmap {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using ScreenDc = std::unique_ptr<std::remove_pointer_t<HDC>, ReleaseScreenDc>;
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DeleteMemoryDc>;
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, DeleteBitmap>;

// Selects a bitmap into a context for one scope; the previous one goes back before the bitmap
// is deleted (declared after the bitmap, so destroyed first).
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() { SelectObject(dc_, previous_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace

void register_ribbon_class() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = own_module();
    window_class.lpszClassName = kOverlayWindowClass;
    RegisterClassW(&window_class);
  });
}

std::optional<OverlayWindow> create_overlay_window() {
  register_ribbon_class();
  HWND window = CreateWindowExW(kOverlayExStyle, kOverlayWindowClass, nullptr, WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, own_module(), nullptr);
  if (window == nullptr) return std::nullopt;
  return OverlayWindow{window, false};
}

bool paint_layered_frame(OverlayWindow& state, const platform::OverlayFrame& frame) {
  const auto width = static_cast<LONG>(frame.width);
  const auto height = static_cast<LONG>(frame.height);
  if (width <= 0 || height <= 0) return false;

  const ScreenDc screen(GetDC(nullptr));
  if (screen == nullptr) return false;
  const MemoryDc memory(CreateCompatibleDC(screen.get()));
  if (memory == nullptr) return false;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const Bitmap section(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (section == nullptr || bits == nullptr) return false;

  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // A short buffer leaves the section zero: fully transparent.
  if (frame.pixels.size() >= bytes) std::memcpy(bits, frame.pixels.data(), bytes);

  const Selection selection(memory.get(), section.get());
  if (!state.visible) {
    // Shown before the update, and counted as shown even if the update then fails.
    ShowWindow(state.window, SW_SHOWNA);
    state.visible = true;
  }
  POINT destination{frame.x, frame.y};
  SIZE size{width, height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return UpdateLayeredWindow(state.window, screen.get(), &destination, &size, memory.get(), &source, 0, &blend,
                             ULW_ALPHA) != FALSE;
}

void hide_overlay_window(OverlayWindow& state) {
  if (!state.visible) return;
  ShowWindow(state.window, SW_HIDE);
  state.visible = false;
}

void pump_thread_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&message);
}

}  // namespace brindlepot::windows
