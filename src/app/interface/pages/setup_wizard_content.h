#pragma once

// Content of four setup wizard steps: the Hello banner with the computer-name field, the crossing
// feedback of the Screens step, the Test drive checklist and the two optional extras of the last
// step.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/interface/kit/paint.h"
#include "core/wire/message_values.h"

namespace brindlepot::app {

class Ui;
struct DesktopApp;

inline constexpr std::string_view kComputerNameHint = "For example: Office Mac";
inline constexpr std::string_view kSettingsKeptText = "Your pairing and settings are kept.";
inline constexpr std::string_view kCrossedOverText = "You crossed over";
inline constexpr std::string_view kSidesFlippedText = "Flipped the sides to match your desk. Try again.";
// The glyph, two spaces and the words.
inline constexpr std::string_view kSwapSidesLabel = "\uE0A0  Swap sides";

// Where the banner stands in a rectangle of the full available width: the banner itself, 543 ×
// 158 points scaled down to fit and centred, and the two computer pictures on it.
struct HelloBannerGeometry {
  Rect banner;
  Point windows_sprite;
  Point mac_sprite;
  float pixel_scale = 0;
  bool operator==(const HelloBannerGeometry&) const = default;
};
HelloBannerGeometry hello_banner_geometry(Point origin, float available_width);

// The banner with its film and, until settings exist, the name field (bound to the setup form);
// afterwards the line that says they are kept.
void draw_hello_banner(Ui& ui, DesktopApp& app);

// "You crossed over" once crossed, else the flipped-sides line when the wizard flipped them, then
// the crossing test area: the "Swap sides" row and its hint.
void draw_crossing_test(Ui& ui, bool crossed, DesktopApp& app);
void draw_crossing_test_area(Ui& ui, DesktopApp& app);
// Turns the arrangement the other way round, stamps it and saves: nothing while sharing is
// paused for safety or without settings, since the other computer must learn the change.
void swap_screen_sides(DesktopApp& app);

struct TestDriveItem {
  std::string title;
  std::string detail;
  bool done = false;
};
// At most four rows, a progress bar of the done share, and the success line once all four are done.
void draw_test_drive_checklist(Ui& ui, std::span<const TestDriveItem> items, int done_count);

// The two cards of the last step; their "Set up" opens the shortcut editor or the Dictation
// settings window. Nothing without settings.
void draw_done_extras(Ui& ui, DesktopApp& app);

}  // namespace brindlepot::app
