/*
 * Decides when the pointer leaves through the edge shared with the peer and where it comes in. The
 * free functions convert between pixels and a height ratio that fits screens of different sizes.
 * EdgeDetector keeps a running push total from one injected move to the next.
 */
#include "app/engine/edge_detector.h"

#include <algorithm>
#include <cmath>

namespace brindlepot::app {

core::ScreenEdge shared_edge_for(core::ScreenArrangement layout) {
  return layout == core::ScreenArrangement::WindowsLeft ? core::ScreenEdge::Right : core::ScreenEdge::Left;
}

double edge_y_ratio(double y, double height) {
  const double last_row = std::max(height - 1.0, 0.0);
  // The negated test also catches a NaN height, which std::max lets through here.
  if (!(last_row > 0.0) || !std::isfinite(y)) return 0.0;
  return std::clamp(y / last_row, 0.0, 1.0);
}

platform::ScreenPoint entry_point(core::ScreenEdge edge, double y_ratio, const platform::DisplayMetrics& metrics,
                                  double inset) {
  const double xmax = std::max(metrics.width - 1.0, 0.0);
  const double ymax = std::max(metrics.height - 1.0, 0.0);
  const double x = std::clamp(edge == core::ScreenEdge::Left ? inset : xmax - inset, 0.0, xmax);
  const double y = std::clamp(std::clamp(y_ratio, 0.0, 1.0) * ymax, 0.0, ymax);
  return {x, y};
}

double EdgeDetector::threshold_from(double configured_px) {
  return configured_px >= 1.0 ? configured_px : 1.0;
}

double EdgeDetector::edge_column() const {
  return shared_edge == core::ScreenEdge::Right ? std::max(metrics.width - 1.0, 0.0) : 0.0;
}

bool EdgeDetector::in_band(double x) const {
  return shared_edge == core::ScreenEdge::Right ? x >= edge_column() - band_px : x <= band_px;
}

double EdgeDetector::outward(double dx) const {
  return shared_edge == core::ScreenEdge::Right ? dx : -dx;
}

bool EdgeDetector::push_injected(double prev_x, double x, double dx) {
  if (!in_band(x)) {
    reset_push();
    return false;
  }
  const double out = outward(dx);
  if (pushing) {
    if (out <= 0.0) {
      // Inward or vertical motion clears the total but keeps pushing set, so the next outward move
      // counts in full.
      push_accum_px = 0.0;
      return false;
    }
    push_accum_px += out;
  } else {
    pushing = true;
    // Only the part of the move beyond the edge line counts as push.
    const double distance = shared_edge == core::ScreenEdge::Right ? edge_column() - prev_x : prev_x;
    // At a right edge 1920 px wide, dx 25 from x 1910 first covers 9 px to column 1919 and leaves
    // 16 px of push.
    push_accum_px = std::max(out - std::max(distance, 0.0), 0.0);
  }
  if (push_accum_px < push_threshold_px) return false;
  reset_push();
  return true;
}

}  // namespace brindlepot::app
