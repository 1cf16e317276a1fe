#pragma once

#include <windows.h>

#include <optional>

#include "platform/overlay_frame.h"

// What the ribbon and HUD windows share: one window class, layered click-through windows that
// never take focus, and painting one premultiplied frame. Only a window's own thread calls these.
namespace brindlepot::windows {

inline constexpr const wchar_t* kOverlayWindowClass = L"VelnorRibbon";

// Registers the class on the first call in the process; later calls and concurrent first calls
// do nothing more. A failed registration shows up as a failed window creation.
void register_ribbon_class();

// A layered, transparent, tool, topmost, no-activate pop-up, 1 × 1 at (0, 0), not yet visible.
struct OverlayWindow {
  HWND window = nullptr;
  bool visible = false;
};

// Nothing when the system refuses the window.
std::optional<OverlayWindow> create_overlay_window();

// Shows `frame` at its own origin and size with its per-pixel alpha. False when the frame has no
// area or the system refused it; a buffer shorter than the frame shows it fully transparent.
bool paint_layered_frame(OverlayWindow& state, const platform::OverlayFrame& frame);

void hide_overlay_window(OverlayWindow& state);

// Dispatches every message waiting for the calling thread.
void pump_thread_messages();

}  // namespace brindlepot::windows
