/*
 * Lays out and draws a picture of two screens side by side, and turns a click on the one not in
 * use into a change of role. The static part is worked out first by plain functions:
 * picker_geometry from the width, picker_slots from the settings. show then walks both slots,
 * gathering shapes and lettering in two lists and handling clicks on the way, adds the arrows and
 * the optional cat, and paints at the end. The settings in the app are the only lasting record of
 * the choice, so the picture is derived from them again at each call.
 */
#include "app/interface/widgets/arrangement_picker.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/interface/art/pixel_sprite.h"
#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "core/base/unix_time.h"

namespace brindlepot::app {
namespace {

// The outlines take the upper 160 of the picture. With the cat 76 remain beneath them for the
// walking sprites, without it 4.
constexpr float kSlotHeight = 160;
constexpr float kPictureHeightWithCat = 236;
constexpr float kPictureHeight = 164;
// The least room between a slot's name and its outline.
constexpr float kLabelInset = 8;

// The first row stands for the whole sprite, so rows are taken to be equally long. The empty test
// comes first because front() on no rows is undefined.
float sprite_width(PixelSprite sprite) {
  const auto rows = pixel_sprite_rows(sprite);
  return rows.empty() ? 0 : static_cast<float>(rows.front().size());
}

}  // namespace

// An empty optional equals neither platform, so an unknown computer needs no test of its own and
// falls through to "Mac".
std::string other_computer_label(std::optional<core::Platform> peer_platform) {
  const bool windows = peer_platform == core::Platform::Windows || peer_platform == core::Platform::Mock;
  return windows ? std::string(kWindowsPcLabel) : "Mac";
}

std::string short_peer_label(std::optional<core::Platform> peer_platform) {
  if (!peer_platform) return "other computer";
  return *peer_platform == core::Platform::Macos ? "Mac" : "PC";
}

// The gap between the slots is at least 90. At 760 or more the slots stop at 280 and the gap grows
// to 200; at 400 a slot is (400 - 90) / 2 = 155, under the 170 that double-size sprites need, so
// the scale drops to 1.
PickerGeometry picker_geometry(float available_width, bool with_cat) {
  const float width = std::min(available_width, 760.0f);
  const float slot_width = std::min((width - 90) / 2, 280.0f);
  return {width, with_cat ? kPictureHeightWithCat : kPictureHeight, slot_width, slot_width >= 170 ? 2.0f : 1.0f};
}

// There are two slots, so 1 - n is the index of the other one. As Controller this computer's own
// slot is highlighted, otherwise the opposite one: MacLeft with Receiver gives windows_slot 1 and
// highlighted_slot 0. Without settings this computer stands left and the other is highlighted.
PickerSlots picker_slots(const std::optional<core::Config>& settings, const std::string& other_label) {
  PickerSlots slots;
  if (settings) {
    slots.windows_slot = settings->layout == core::ScreenArrangement::MacLeft ? 1 : 0;
    slots.highlighted_slot = settings->role == core::Role::Controller ? slots.windows_slot : 1 - slots.windows_slot;
  } else {
    slots.windows_slot = 0;
    slots.highlighted_slot = 1;
  }
  slots.labels[slots.windows_slot] = std::string(kWindowsPcLabel) + " (this one)";
  slots.labels[1 - slots.windows_slot] = other_label;
  return slots;
}

void ScreenArrangementPicker::show(DesktopApp& app, Ui& ui) const {
  const PickerGeometry geometry = picker_geometry(ui.available_width(), with_cat);
  // Centred where the card is wider than the picture.
  if (ui.available_width() > geometry.width) ui.space_x(std::floor((ui.available_width() - geometry.width) / 2));
  const Rect area = ui.allocate("screen-arrangement", {geometry.width, geometry.height});
  const std::string other_label = other_computer_label(app.link_status.peer_platform);
  const PickerSlots slots = picker_slots(app.settings, other_label);
  const float k = geometry.sprite_scale;
  const float left = area.min.x;
  const float top = area.min.y;

  // Shapes and lettering are kept apart because they are worked out together, slot by slot, but
  // painted in two passes.
  std::vector<Shape> shapes;
  struct Lettering {
    std::string text;
    Point at;
    TextStyle style;
  };
  std::vector<Lettering> texts;
  for (std::size_t slot = 0; slot < 2; ++slot) {
    const float x0 = slot == 0 ? left : left + geometry.width - geometry.slot_width;
    const Rect rect{{x0, top}, {x0 + geometry.slot_width, top + kSlotHeight}};
    const bool is_windows = slot == slots.windows_slot;
    const bool highlighted = slot == slots.highlighted_slot;
    const std::string& label = slots.labels[slot];

    // The slot number keeps the two interaction ids distinct.
    const Interaction pointer = ui.interact("screen-slot " + std::to_string(slot), rect, interactive);
    if (interactive) ui.tooltip_on_hover("Use the " + label + "\u2019s mouse and keyboard");

    const Rgb outline = pointer.hovered || highlighted ? palette::kAccent : palette::kTileEdge;
    shapes.emplace_back(RoundedRect{rect, 18, {}, 1, opaque(outline)});

    // The picture follows the label's exact text, so rewording "Mac" in other_computer_label would
    // change the sprite as well.
    const bool mac_screen = !is_windows && other_label == "Mac";
    const PixelSprite screen = mac_screen ? PixelSprite::MacComputer : PixelSprite::WindowsComputer;
    const float sprite_height = mac_screen ? 42.0f : 44.0f;
    const float centre_x = (rect.min.x + rect.max.x) / 2;
    const float centre_y = (rect.min.y + rect.max.y) / 2;
    // The 12 lifts the sprite to leave room for the name. At scale 2 with a height of 44 it runs
    // from 24 to 112 below the slot's top, and the name ends at 144.
    for (FilledRect& pixel :
         paint_pixel_sprite(centre_x - sprite_width(screen) * k / 2, centre_y - (k * sprite_height / 2 + 12), screen, k, 1)) {
      shapes.emplace_back(pixel);
    }

    // A narrow slot takes its name in a smaller size rather than letting it touch the outline.
    TextStyle label_style{15, palette::kTitleText, false};
    // The first size that fits wins; if none does, 12 stays. A slot 155 wide leaves 139 for the
    // name.
    for (const float size : {15.0f, 13.0f, 12.0f}) {
      label_style.size = size;
      if (ui.text_size(label, size).x <= geometry.slot_width - 2 * kLabelInset) break;
    }
    const Point label_size = ui.text_size(label, label_style.size);
    texts.push_back({label, {centre_x - label_size.x / 2, rect.max.y - 16 - label_size.y}, label_style});

    // A click on the highlighted slot would change nothing, so it is dropped before it can cause a
    // save and restart. Clicks are also ignored during a pause and while there are no settings to
    // change.
    if (interactive && pointer.clicked && !highlighted && !app.pause_reason && app.settings) {
      // The role is this computer's own: choosing its slot makes it the Controller, choosing the
      // other makes it the Receiver.
      app.settings->role = is_windows ? core::Role::Controller : core::Role::Receiver;
      app.settings->source_revision = core::unix_time_ms(*app.clock);
      app.save_settings_and_restart();
    }
  }

  const TextStyle arrow{24, palette::kAccent, false};
  const Point arrow_size = ui.text_size(glyph::kArrowsLeftRight, arrow.size);
  texts.push_back({std::string(glyph::kArrowsLeftRight), {left + (geometry.width - arrow_size.x) / 2, top + 80 - arrow_size.y / 2}, arrow});

  if (with_cat) {
    const float slot_centre = slots.highlighted_slot == 0 ? geometry.slot_width / 2
                                                          : geometry.width - geometry.slot_width / 2;
    // The walk is kept as a share of the room it has, so a resized window moves the cat with the
    // picture instead of sending it on a walk from where it stood.
    const float room = std::max(geometry.width - 176, 0.0f);
    // At full width the room is 584: the left slot's centre is 140, so the target is 52 / 584,
    // about 0.09, and for the right slot 532 / 584, about 0.91. Without room the share is zero,
    // which avoids dividing by it.
    const float target = room > 0 ? std::clamp(slot_centre - 88, 0.0f, room) / room : 0.0f;
    const float x = ui.animate("cat-walk", target, 0.8f) * room;
    // Rounding the sine before scaling makes the cat step between -1.5, 0 and 1.5 instead of
    // gliding.
    const float bob = std::round(std::sin(4 * static_cast<float>(ui.time()))) * 1.5f;
    const float bottom = top + kPictureHeightWithCat;
    for (const auto& [sprite, at, scale] : {std::tuple{PixelSprite::Mouse, Point{left + x, bottom - 42}, 2.0f},
                                            std::tuple{PixelSprite::Cat, Point{left + x + 44, bottom - 64 + bob}, 2.0f},
                                            std::tuple{PixelSprite::Keyboard, Point{left + x + 116, bottom - 30}, 1.5f}}) {
      for (FilledRect& pixel : paint_pixel_sprite(at.x, at.y, sprite, scale, 1)) shapes.emplace_back(pixel);
    }
    if (std::abs(x - target * room) > 0.5f || bob != 0) ui.request_repaint_after(0.12);
  }
  // The sprites and outlines lie under the lettering.
  ui.paint(shapes);
  for (const Lettering& text : texts) ui.text_at(text.text, text.at, text.style);
}

}  // namespace brindlepot::app
