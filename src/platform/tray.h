#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/png_image.h"

// What the notification-area icon shows and offers, apart from the system's calls.
namespace brindlepot::platform {

// What the tray asks of the interface.
enum class TrayCommand : std::uint8_t { Open, TogglePause, SendFeedback, Quit };

// "Open", "TogglePause", "SendFeedback", "Quit".
std::string_view tray_command_name(TrayCommand command);

// The status the interface reports: 0 connected, 1 not connected, 2 paused, 3 off, 4 error.
using TrayStatus = std::uint8_t;
inline constexpr TrayStatus kInitialTrayStatus = 3;
inline constexpr std::size_t kTrayStatusCount = 5;

struct TrayStatusLook {
  std::string_view label;
  std::array<std::uint8_t, 3> disc_rgb;
  // The menu's pause item.
  std::string_view toggle_label;
};

// The look of `status`; an index above 4 looks like 4 ("Needs attention").
const TrayStatusLook& tray_status_look(TrayStatus status);

// Window messages of the tray window; the inter-copy ones are in instance_guard.h.
inline constexpr std::uint32_t kTrayCallbackMessage = 0x8011;
inline constexpr std::uint32_t kTrayRefreshMessage = 0x8012;

inline constexpr std::uint16_t kMenuOpen = 101;
inline constexpr std::uint16_t kMenuTogglePause = 102;
inline constexpr std::uint16_t kMenuQuit = 103;
inline constexpr std::uint16_t kMenuSendFeedback = 104;

struct TrayMenuItem {
  enum class Kind : std::uint8_t { Label, Separator, Command };
  Kind kind = Kind::Separator;
  std::string_view text;
  // 0 for the label and the separators.
  std::uint16_t id = 0;
};

// The context menu at `status`, top to bottom: the status label (disabled), a separator, Open,
// Pause or Resume, Send feedback, a separator, Quit.
std::vector<TrayMenuItem> tray_menu(TrayStatus status);

// The command of a chosen menu id; none for 0 (nothing chosen) and unknown ids.
std::optional<TrayCommand> tray_menu_command(unsigned id);

// The notification icon's tooltip holds 128 UTF-16 units with a terminating zero.
inline constexpr std::size_t kTrayTooltipUnits = 127;

// "Velnor — " and the status label, in UTF-16, cut after 127 units.
std::u16string tray_tooltip(TrayStatus status);

inline constexpr std::uint32_t kTrayIconSide = 32;
inline constexpr std::size_t kTrayIconBytes = std::size_t{kTrayIconSide} * kTrayIconSide * 4;

// The 32 × 32 status icon: `source` scaled by nearest neighbour, with an opaque disc of the
// status colour at its lower right; B, G, R, A bytes, rows top-down, 128 bytes per row. None
// when `source` is not a well-formed image.
std::optional<std::array<std::uint8_t, kTrayIconBytes>> compose_tray_icon(const RgbaImage& source, TrayStatus status);

// The status the interface reports and the tray window reads, shared between their threads.
class TrayStatusSlot {
 public:
  TrayStatus get() const {
    std::lock_guard lock(mutex_);
    return status_;
  }

  // Stores `status` and, only when it differs from the stored one, calls `on_change` while the
  // lock is held (posting a message never blocks). True when it changed.
  template <class OnChange>
  bool set(TrayStatus status, OnChange&& on_change) {
    std::lock_guard lock(mutex_);
    if (status == status_) return false;
    status_ = status;
    on_change();
    return true;
  }

 private:
  mutable std::mutex mutex_;
  TrayStatus status_ = kInitialTrayStatus;
};

}  // namespace brindlepot::platform
