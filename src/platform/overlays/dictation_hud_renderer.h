#pragma once

#include <cstdint>
#include <string_view>

#include "platform/overlay_frame.h"
#include "platform/text/hud_fonts.h"

namespace brindlepot::platform {

// What the right side of the dictation HUD shows.
class HudTone {
 public:
  enum class Kind : std::uint8_t { Listening, Writing, Error };

  // The microphone level in percent; above 100 counts as 100.
  static HudTone listening(std::uint8_t level) { return {Kind::Listening, level}; }
  // The animation step the dictation service advances.
  static HudTone writing(std::uint32_t step) { return {Kind::Writing, step}; }
  static HudTone error() { return {Kind::Error, 0}; }

  Kind kind() const { return kind_; }
  std::uint8_t level() const { return kind_ == Kind::Listening ? static_cast<std::uint8_t>(value_) : 0; }
  std::uint32_t step() const { return kind_ == Kind::Writing ? value_ : 0; }

  bool operator==(const HudTone&) const = default;

 private:
  HudTone(Kind kind, std::uint32_t value) : kind_(kind), value_(value) {}

  Kind kind_;
  std::uint32_t value_;
};

// Draws the dictation HUD: a dark panel with the orange microphone badge, title and body, the
// status element (level bars, writing dots, nothing for an error) and up to three lines of the
// preview under a separator. Pure apart from loading fallback fonts on first need.
class DictationHudRenderer {
 public:
  // With the process's own fonts.
  DictationHudRenderer();
  explicit DictationHudRenderer(HudFonts& fonts);

  // `scale` is held to 0.5..4. The frame's origin is (0, 0): the HUD window places it.
  OverlayFrame render(std::string_view title, std::string_view body, HudTone tone, std::string_view preview,
                      float scale) const;

 private:
  HudFonts* fonts_;
};

}  // namespace brindlepot::platform
