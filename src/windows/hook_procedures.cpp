#include "windows/hook_procedures.h"

#include "core/base/log.h"
#include "platform/hooks/hook_decisions.h"
#include "platform/hooks/key_mapping.h"
#include "windows/capture_backend.h"

namespace brindlepot::windows {

namespace {

using platform::CaptureStats;
using platform::HookVerdict;

thread_local HookContext t_context;

constexpr ULONG_PTR kMarker = platform::kInjectionMarker;

LRESULT pass(int code, WPARAM wparam, LPARAM lparam) {
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT act_on(HookVerdict& verdict, int code, WPARAM wparam, LPARAM lparam) {
  if (verdict.event) push_capture_event(std::move(*verdict.event));
  return verdict.swallow ? 1 : pass(code, wparam, lparam);
}

void restore_keyboard_hook(platform::CaptureState& state, CaptureStats& stats) {
  HookRecord& record = hook_record();
  if (HHOOK old = record.keyboard_hook.exchange(nullptr)) UnhookWindowsHookEx(old);
  HHOOK fresh = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook_proc, GetModuleHandleW(nullptr), 0);
  if (fresh != nullptr) {
    record.keyboard_hook.store(fresh);
    state.hook_key_count.store(state.raw_key_count.load());
    record.hook_restore_failed.store(false);
    CaptureStats::bump(stats.suppression_recoveries);
    core::log::warn(kImpLogTarget, "Windows removed the keyboard suppression hook; Velnor restored it");
  } else if (!record.hook_restore_failed.exchange(true)) {
    core::log::warn(kImpLogTarget, "Windows removed the keyboard suppression hook and Velnor could not restore it");
  }
}

}  // namespace

void set_hook_context(HookContext context) {
  t_context = context;
}

LRESULT CALLBACK mouse_hook_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code < 0 || t_context.state == nullptr) return pass(code, wparam, lparam);
  platform::CaptureState& state = *t_context.state;
  const auto& info = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam);
  HookVerdict verdict =
      platform::mouse_hook_decision(state, *t_context.stats, static_cast<std::uint32_t>(wparam), {info.pt.x, info.pt.y},
                                    info.mouseData, info.dwExtraInfo == kMarker);
  if (verdict.event) push_capture_event(std::move(*verdict.event));
  verdict.event.reset();
  if (verdict.recenter) {
    const platform::PixelPoint park = state.park_point.load();
    if (!SetCursorPos(park.x, park.y) && !state.recenter_warned.exchange(true)) {
      core::log::warn(kImpLogTarget, "Windows could not recenter the suppressed source pointer");
    }
  }
  return act_on(verdict, code, wparam, lparam);
}

LRESULT CALLBACK keyboard_hook_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code < 0 || t_context.state == nullptr) return pass(code, wparam, lparam);
  const auto& info = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
  // Our own keys and keys other software injects reach Windows whatever the capture state.
  const bool ignored = info.dwExtraInfo == kMarker || (info.flags & LLKHF_INJECTED) != 0;
  HookVerdict verdict =
      platform::keyboard_hook_decision(*t_context.state, *t_context.stats, static_cast<std::uint32_t>(wparam),
                                       info.vkCode, (info.flags & LLKHF_EXTENDED) != 0, ignored);
  return act_on(verdict, code, wparam, lparam);
}

void handle_raw_keyboard(const RAWKEYBOARD& keyboard, bool has_device) {
  if (!has_device || t_context.state == nullptr) return;
  const bool e0 = (keyboard.Flags & RI_KEY_E0) != 0;
  const auto virtual_key = platform::resolve_raw_virtual_key(keyboard.VKey, keyboard.MakeCode, e0);
  if (!virtual_key) return;
  platform::CaptureState& state = *t_context.state;
  CaptureStats& stats = *t_context.stats;
  CaptureStats::bump(stats.callbacks);
  CaptureStats::bump(stats.input_callbacks);
  if (platform::raw_key_packet_needs_hook_restore(state)) restore_keyboard_hook(state, stats);
  const core::KeyCode key = platform::virtual_key_to_key(*virtual_key, e0);
  const bool pressed = (keyboard.Flags & RI_KEY_BREAK) == 0;
  if (auto event = platform::raw_input_key(state, stats, key, pressed)) push_capture_event(std::move(*event));
}

LRESULT CALLBACK raw_input_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_INPUT || t_context.state == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  // Larger packets (HID devices) do not fit and are ignored.
  alignas(RAWINPUT) BYTE buffer[48];
  UINT size = sizeof(buffer);
  const UINT read =
      GetRawInputData(reinterpret_cast<HRAWINPUT>(lparam), RID_INPUT, buffer, &size, sizeof(RAWINPUTHEADER));
  if (read != 0 && read != static_cast<UINT>(-1)) {
    const auto& input = *reinterpret_cast<const RAWINPUT*>(buffer);
    if (input.header.dwType == RIM_TYPEMOUSE) {
      CaptureStats::bump(t_context.stats->callbacks);
      const RAWMOUSE& mouse = input.data.mouse;
      if (auto event = platform::raw_input_motion(*t_context.state, *t_context.stats, mouse.lLastX, mouse.lLastY,
                                                  (mouse.usFlags & MOUSE_MOVE_ABSOLUTE) != 0)) {
        push_capture_event(std::move(*event));
      }
    } else if (input.header.dwType == RIM_TYPEKEYBOARD) {
      handle_raw_keyboard(input.data.keyboard, input.header.hDevice != nullptr);
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace brindlepot::windows
