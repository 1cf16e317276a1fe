#pragma once

// The icon font's glyphs the pages draw, by private-use code point (UTF-8).
#include <string_view>

namespace brindlepot::app::glyph {

inline constexpr std::string_view kArrowCircleUp = "\uE030";
inline constexpr std::string_view kCircularArrow = "\uE036";
inline constexpr std::string_view kReturnArrow = "\uE08A";
inline constexpr std::string_view kArrowsLeftRight = "\uE0A0";
inline constexpr std::string_view kBackspace = "\uE0AE";
inline constexpr std::string_view kCheckCircle = "\uE184";
inline constexpr std::string_view kEmptyCircle = "\uE18A";
inline constexpr std::string_view kEmptyClipboard = "\uE196";
inline constexpr std::string_view kClipboardText = "\uE198";
inline constexpr std::string_view kGear = "\uE272";
inline constexpr std::string_view kHouse = "\uE2C2";
inline constexpr std::string_view kKeyboard = "\uE2D8";
inline constexpr std::string_view kLink = "\uE2E2";
inline constexpr std::string_view kMicrophone = "\uE326";
inline constexpr std::string_view kCircleDashed = "\uE602";
inline constexpr std::string_view kCursorClick = "\uE7C8";
inline constexpr std::string_view kDiagnosticsArchive = "\uE958";

}  // namespace brindlepot::app::glyph
