#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/overlay_frame.h"

namespace brindlepot::test {

// Writes a premultiplied overlay frame as an 8-bit RGBA PNG with the colour un-premultiplied,
// so a person can look at it. False when the frame's buffer is short or the file cannot be written.
bool write_overlay_png(const platform::OverlayFrame& frame, const std::filesystem::path& path);

// Reads back what write_overlay_png wrote (8-bit RGBA), premultiplied again; none when the file is
// missing or not such a PNG.
std::optional<platform::OverlayFrame> read_overlay_png(const std::filesystem::path& path);

// The folder in the build tree where tests leave the frames they drew.
std::filesystem::path overlay_png_folder();

// Leaves `frame` as <overlay_png_folder()>/<name>.png.
bool dump_overlay_png(const platform::OverlayFrame& frame, std::string_view name);

}  // namespace brindlepot::test
