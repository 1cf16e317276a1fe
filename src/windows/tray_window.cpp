#include "windows/tray_window.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <array>
#include <atomic>
#include <cstring>
#include <utility>

#include "core/base/app_version.h"
#include "core/base/start_report.h"
#include "platform/instance_guard.h"
#include "platform/tray.h"
#include "windows/utf16.h"

namespace brindlepot::windows {

namespace {

using platform::TrayCommand;
using platform::TrayStartError;

static_assert(sizeof(NOTIFYICONDATAW) == 976, "the notification record must be the full structure");

constexpr wchar_t kClassName[] = L"VelnorTray037";
constexpr wchar_t kWindowTitle[] = L"Velnor tray";
constexpr UINT kIconId = 1;
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 500;

// What the interface and the tray thread share.
struct TrayShared {
  platform::TrayStatusSlot status;
  std::atomic<bool> icon_shown{false};
};

// The tray thread's own state, reached by the window procedure through the window's user data.
struct TrayWindowState {
  core::Sender<TrayCommand> commands;
  platform::RepaintHandle repaint;
  std::array<HICON, platform::kTrayStatusCount> icons{};
  std::shared_ptr<TrayShared> shared;
  UINT taskbar_created = 0;

  void ask_repaint() const {
    if (repaint) repaint();
  }
  void send(TrayCommand command) {
    (void)commands.send(std::move(command));  // the interface may be gone: dropped silently
    ask_repaint();
  }
};

using Report = std::expected<HWND, TrayStartError>;

bool notify_tray_icon(TrayWindowState& state, HWND window, DWORD action) {
  const platform::TrayStatus status = state.shared->status.get();
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  data.uCallbackMessage = platform::kTrayCallbackMessage;
  data.hIcon = state.icons[status < platform::kTrayStatusCount ? status : platform::kTrayStatusCount - 1];
  const std::u16string tip = platform::tray_tooltip(status);
  static_assert(std::size(data.szTip) > platform::kTrayTooltipUnits);
  std::memcpy(data.szTip, tip.data(), tip.size() * sizeof(char16_t));
  const bool ok = Shell_NotifyIconW(action, &data) != FALSE;
  if (ok && action == NIM_ADD) {
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
  }
  state.shared->icon_shown.store(ok);
  return ok;
}

void delete_tray_icon(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = kIconId;
  Shell_NotifyIconW(NIM_DELETE, &data);
}

HICON load_tray_icon(const platform::RgbaImage& source, platform::TrayStatus status) {
  const auto pixels = platform::compose_tray_icon(source, status);
  if (!pixels) return nullptr;
  static constexpr std::array<BYTE, platform::kTrayIconBytes / 32> kAndMask{};
  return CreateIcon(GetModuleHandleW(nullptr), platform::kTrayIconSide, platform::kTrayIconSide, 1, 32, kAndMask.data(),
                    pixels->data());
}

void show_context_menu(TrayWindowState& state, HWND window, WPARAM anchor) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  for (const platform::TrayMenuItem& item : platform::tray_menu(state.shared->status.get())) {
    using Kind = platform::TrayMenuItem::Kind;
    if (item.kind == Kind::Separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::wstring label = to_wide(item.text);
    const UINT flags = item.kind == Kind::Label ? MF_STRING | MF_DISABLED : MF_STRING;
    AppendMenuW(menu, flags, item.id, label.c_str());
  }
  SetForegroundWindow(window);
  const int x = static_cast<short>(LOWORD(anchor));
  const int y = static_cast<short>(HIWORD(anchor));
  const int chosen =
      static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, 0, window, nullptr));
  PostMessageW(window, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (const auto command = platform::tray_menu_command(static_cast<unsigned>(chosen))) state.send(*command);
}

LRESULT CALLBACK tray_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<TrayWindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);

  if (state->taskbar_created != 0 && message == state->taskbar_created) {
    notify_tray_icon(*state, window, NIM_ADD);
    state->ask_repaint();
    return 0;
  }
  switch (message) {
    case WM_DESTROY:
      delete_tray_icon(window);
      state->shared->icon_shown.store(false);
      KillTimer(window, kTimerId);
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_TIMER:
      if (!state->shared->icon_shown.load()) notify_tray_icon(*state, window, NIM_ADD);
      state->ask_repaint();
      return 0;
    case platform::kTrayCallbackMessage:
      switch (LOWORD(lparam)) {
        case NIN_SELECT:
        case NIN_KEYSELECT:
          state->send(TrayCommand::Open);
          return 0;
        case WM_CONTEXTMENU:
          show_context_menu(*state, window, wparam);
          return 0;
        default:
          return DefWindowProcW(window, message, wparam, lparam);
      }
    case platform::kTrayRefreshMessage:
      notify_tray_icon(*state, window, NIM_MODIFY);
      state->ask_repaint();
      return 0;
    case platform::kQueryVersionMessage:
      return static_cast<LRESULT>(core::pack_version(core::kAppVersion).value_or(core::kUnknownVersionCode));
    case platform::kOpenWindowMessage:
      state->send(TrayCommand::Open);
      return 0;
    case platform::kQuitRequestMessage:
      state->send(TrayCommand::Quit);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void run_tray_thread(core::StartReport<Report>::Reporter reporter, TrayWindowState state,
                     const platform::RgbaImage& icon) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = tray_window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = kClassName;
  if (RegisterClassExW(&window_class) == 0) {
    reporter.deliver(std::unexpected(TrayStartError::of(TrayStartError::Kind::WindowNotCreated)));
    return;
  }
  const auto destroy_icons = [&] {
    for (HICON& built : state.icons) {
      if (built != nullptr) DestroyIcon(built);
      built = nullptr;
    }
  };
  for (std::size_t i = 0; i < state.icons.size(); ++i) {
    state.icons[i] = load_tray_icon(icon, static_cast<platform::TrayStatus>(i));
    if (state.icons[i] == nullptr) {
      destroy_icons();
      UnregisterClassW(kClassName, instance);
      reporter.deliver(std::unexpected(TrayStartError::of(TrayStartError::Kind::IconNotLoaded)));
      return;
    }
  }
  state.taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");

  HWND window =
      CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, kWindowTitle, 0, 0, 0, 0, 0, nullptr, nullptr, instance, &state);
  if (window == nullptr) {
    reporter.deliver(std::unexpected(TrayStartError::of(TrayStartError::Kind::WindowNotCreated)));
  } else {
    // Only the shell's messages pass a stricter filter; the copies' messages stay as the system has them.
    ChangeWindowMessageFilterEx(window, platform::kTrayCallbackMessage, MSGFLT_ALLOW, nullptr);
    if (state.taskbar_created != 0) ChangeWindowMessageFilterEx(window, state.taskbar_created, MSGFLT_ALLOW, nullptr);
    const bool added = notify_tray_icon(state, window, NIM_ADD);
    const bool timer = added && SetTimer(window, kTimerId, kTimerPeriodMs, nullptr) != 0;
    if (timer && reporter.deliver(window)) {
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    } else {
      reporter.deliver(std::unexpected(TrayStartError::of(TrayStartError::Kind::IconNotAdded)));
    }
  }

  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
  state.shared->icon_shown.store(false);
  state.ask_repaint();
  destroy_icons();
  UnregisterClassW(kClassName, instance);
}

class Win32TrayHandle final : public platform::TrayHandle {
 public:
  Win32TrayHandle(HWND window, core::Receiver<TrayCommand> commands, std::shared_ptr<TrayShared> shared,
                  core::NamedThread thread)
      : window_(window), commands_(std::move(commands)), shared_(std::move(shared)), thread_(std::move(thread)) {}

  ~Win32TrayHandle() override {
    // A window that cannot be told to close would make the join wait for ever.
    if (PostMessageW(window_, WM_CLOSE, 0, 0)) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

  void set_status(platform::TrayStatus status) override {
    shared_->status.set(status, [&] { PostMessageW(window_, platform::kTrayRefreshMessage, 0, 0); });
  }
  core::Receiver<TrayCommand>& commands() override { return commands_; }
  bool icon_shown() const override { return shared_->icon_shown.load(); }

 private:
  HWND window_;
  core::Receiver<TrayCommand> commands_;
  std::shared_ptr<TrayShared> shared_;
  core::NamedThread thread_;
};

}  // namespace

std::expected<std::unique_ptr<platform::TrayHandle>, TrayStartError> start_tray(const platform::RgbaImage& icon,
                                                                                platform::RepaintHandle repaint,
                                                                                TrayStartOptions options) {
  auto [sender, receiver] = core::make_channel<TrayCommand>();
  auto shared = std::make_shared<TrayShared>();
  core::StartReport<Report> report;
  TrayWindowState state{.commands = std::move(sender),
                        .repaint = std::move(repaint),
                        .icons = {},
                        .shared = shared,
                        .taskbar_created = 0};
  auto thread =
      options.spawner("velnor-tray", [reporter = report.reporter(), state = std::move(state), icon]() mutable {
        run_tray_thread(std::move(reporter), std::move(state), icon);
      });
  if (!thread) return std::unexpected(TrayStartError::thread_refused(thread.error().message()));

  std::optional<Report> outcome = report.wait(*options.clock, options.report_wait);
  if (!outcome) {
    thread->detach();
    return std::unexpected(TrayStartError::of(TrayStartError::Kind::NoReport));
  }
  if (!*outcome) {
    thread->join();
    return std::unexpected(outcome->error());
  }
  return std::make_unique<Win32TrayHandle>(**outcome, std::move(receiver), std::move(shared), std::move(*thread));
}

}  // namespace brindlepot::windows
