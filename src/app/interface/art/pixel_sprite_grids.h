#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace brindlepot::app {

enum class PixelSprite : std::uint8_t { Cat, WindowsComputer, MacComputer, Mouse, Keyboard };

// "Cat", "WindowsComputer", "MacComputer", "Mouse", "Keyboard".
std::string_view pixel_sprite_name(PixelSprite sprite);

// The sprite's rows, top to bottom, all of one length.
std::span<const std::string_view> pixel_sprite_rows(PixelSprite sprite);

}  // namespace brindlepot::app
