#pragma once

namespace brindlepot::platform {

// A position in the screen coordinate space: physical pixels, origin at the top-left corner of
// the primary display.
struct ScreenPoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const ScreenPoint&) const = default;
};

// The primary display in physical pixels; scale is the system DPI over 96 (1.0 when unknown).
struct DisplayMetrics {
  double width = 0.0;
  double height = 0.0;
  double scale = 1.0;
  bool operator==(const DisplayMetrics&) const = default;
};

}  // namespace brindlepot::platform
