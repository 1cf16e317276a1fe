#pragma once

// The picture of the two computers' screens as they stand on the desk, the one whose mouse and
// keyboard are in use highlighted; clicking the other one makes it the input source.
#include <array>
#include <optional>
#include <string>

#include "core/settings/config.h"
#include "core/wire/message_values.h"

namespace brindlepot::app {

class Ui;
struct DesktopApp;

// This computer in pictures and texts, and the other computer when it is a Windows PC too.
inline constexpr std::string_view kWindowsPcLabel = "Windows PC";

// "Mac" unless the other computer reports itself as Windows (or the mock), then "Windows PC".
std::string other_computer_label(std::optional<core::Platform> peer_platform);
// The other computer's short name in notices and the keyboard editor: "Mac" for a Mac, "PC" for
// another known system, "other computer" while unknown.
std::string short_peer_label(std::optional<core::Platform> peer_platform);

struct PickerGeometry {
  float width = 0;       // W
  float height = 0;
  float slot_width = 0;  // S
  float sprite_scale = 0;
  bool operator==(const PickerGeometry&) const = default;
};
PickerGeometry picker_geometry(float available_width, bool with_cat);

// Slot 0 is the left one.
struct PickerSlots {
  std::size_t windows_slot = 0;
  std::size_t highlighted_slot = 1;
  std::array<std::string, 2> labels;
};
PickerSlots picker_slots(const std::optional<core::Config>& settings, const std::string& other_label);

struct ScreenArrangementPicker {
  bool interactive = false;
  bool with_cat = false;

  // Draws the picture; an accepted click sets `role` and its revision and saves the settings.
  void show(DesktopApp& app, Ui& ui) const;
};

}  // namespace brindlepot::app
