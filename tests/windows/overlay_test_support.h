#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/thread_spawner.h"
#include "support/host_command.h"

// What the overlay window tests share: a spawner that reports the window thread and can hold it
// or make its window creation fail, and reading the screen as the X display shows it.
namespace brindlepot::windows::test {

class WindowThreadProbe {
 public:
  // Holds the thread's body until release() when `held`; refuses its window creations when
  // `refuse_windows` (through a CBT hook on that thread, as the system would refuse them).
  explicit WindowThreadProbe(bool held = false, bool refuse_windows = false)
      : held_(held), refuse_windows_(refuse_windows), release_(gate_.get_future().share()) {}

  core::ThreadSpawner spawner() {
    return [this](std::string name, std::move_only_function<void()> body) {
      return core::NamedThread::spawn(std::move(name), [this, ended = ended_, body = std::move(body)]() mutable {
        thread_id_ = GetCurrentThreadId();
        HHOOK hook = nullptr;
        if (refuse_windows_) hook = SetWindowsHookExW(WH_CBT, &refuse_creation, nullptr, GetCurrentThreadId());
        if (held_) release_.wait();
        body();
        if (hook != nullptr) UnhookWindowsHookEx(hook);
        // Shared, not a member: a test may drop the probe before the detached thread gets here.
        *ended = true;
      });
    };
  }

  void release() { gate_.set_value(); }
  // The thread's body has returned: nothing of it (its window, its reads of a test clock) is left.
  bool ended() const { return *ended_; }
  DWORD thread_id() const { return thread_id_; }

  // The thread's overlay window, once it exists.
  HWND window() const {
    const DWORD thread = thread_id_;
    // Until the thread has started there is nothing to look for (and a zero id is no thread).
    if (thread == 0) return nullptr;
    HWND found = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM out) -> BOOL {
          // The system may give the thread windows of its own (an input-method window).
          wchar_t name[64] = {};
          GetClassNameW(window, name, 64);
          if (std::wstring_view(name) != L"VelnorRibbon") return TRUE;
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found == nullptr || GetWindowThreadProcessId(found, nullptr) != thread) return nullptr;
    return found;
  }

 private:
  static LRESULT CALLBACK refuse_creation(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND) return 1;
    return CallNextHookEx(nullptr, code, w, l);
  }

  bool held_;
  bool refuse_windows_;
  std::atomic<DWORD> thread_id_{0};
  std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
  std::promise<void> gate_;
  std::shared_future<void> release_;
};

struct WindowRect {
  LONG x;
  LONG y;
  LONG width;
  LONG height;
  bool operator==(const WindowRect&) const = default;
};

inline std::optional<WindowRect> window_rect(HWND window) {
  RECT rect{};
  if (window == nullptr || GetWindowRect(window, &rect) == FALSE) return std::nullopt;
  return WindowRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The screen as X shows it (with the compositor's blending), read through ImageMagick's import:
// Wine's own screen device context does not see other top-level windows. Wine only.
inline bool can_read_screen() { return std::filesystem::exists("Z:/bin/sh") && std::filesystem::exists("Z:/usr/bin/import"); }

using Rgb = std::array<int, 3>;

// A rectangle of the screen, row by row. One import per call: each costs a process start.
struct ScreenRegion {
  int x = 0;
  int y = 0;
  int width = 0;
  std::vector<Rgb> pixels;

  std::optional<Rgb> at(int screen_x, int screen_y) const {
    const auto index = static_cast<std::size_t>((screen_y - y) * width + (screen_x - x));
    if (screen_x < x || screen_y < y || screen_x >= x + width || index >= pixels.size()) return std::nullopt;
    return pixels[index];
  }
};

inline std::optional<ScreenRegion> screen_region(int x, int y, int width, int height) {
  const std::string unix_file = "/tmp/velnor-screen-" + std::to_string(GetCurrentProcessId()) + ".txt";
  const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                               std::to_string(y);
  const std::string command_text = "import -window root -depth 8 -crop " + geometry + " txt:" + unix_file + " 2>/dev/null";
  std::remove(("Z:" + unix_file).c_str());
  if (!brindlepot::test::run_on_host(command_text).empty()) return std::nullopt;

  const std::string windows_file = "Z:" + unix_file;
  std::FILE* file = std::fopen(windows_file.c_str(), "r");
  if (file == nullptr) return std::nullopt;
  ScreenRegion region{x, y, width, std::vector<Rgb>(static_cast<std::size_t>(width) * height, Rgb{-1, -1, -1})};
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    int column = 0;
    int row = 0;
    Rgb rgb{};
    if (std::sscanf(line, "%d,%d: (%d,%d,%d", &column, &row, &rgb[0], &rgb[1], &rgb[2]) == 5 && column >= 0 &&
        row >= 0 && column < width && row < height) {
      region.pixels[static_cast<std::size_t>(row) * width + column] = rgb;
    }
  }
  std::fclose(file);
  std::remove(windows_file.c_str());
  return region;
}

inline bool pixel_near(const std::optional<Rgb>& got, Rgb want, int tolerance) {
  if (!got) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::abs((*got)[i] - want[i]) > tolerance) return false;
  }
  return true;
}

}  // namespace brindlepot::windows::test
