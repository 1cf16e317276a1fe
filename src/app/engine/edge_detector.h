#pragma once

#include "core/wire/message_values.h"
#include "core/settings/screen_arrangement.h"
#include "platform/display_metrics.h"

namespace brindlepot::app {

// The side of this screen that faces the peer's.
core::ScreenEdge shared_edge_for(core::ScreenArrangement layout);

// The height on a screen edge, 0 at the top row and 1 at the bottom row; 0 for a screen one pixel
// high and for a position that is not a number.
double edge_y_ratio(double y, double height);

// Where the pointer enters this screen at `edge`: `inset` pixels in from the edge column, at the
// given height, kept on the screen.
platform::ScreenPoint entry_point(core::ScreenEdge edge, double y_ratio, const platform::DisplayMetrics& metrics,
                                  double inset);

// Watches the shared edge. Local motion crosses as soon as the pointer is in the band and moves
// outward; the pointer that the peer's forwarded input moves must in addition be pushed
// `push_threshold_px` beyond the edge, which the accumulator counts.
struct EdgeDetector {
  static constexpr double kBandPx = 1.0;

  // At least 1 px; a threshold that is not a number becomes 1 px too.
  static double threshold_from(double configured_px);

  platform::DisplayMetrics metrics{1920.0, 1080.0, 1.0};
  double band_px = kBandPx;
  double push_threshold_px = 1.0;
  double push_accum_px = 0.0;
  core::ScreenEdge shared_edge = core::ScreenEdge::Right;
  bool pushing = false;

  // The last pixel column on the shared edge's side.
  double edge_column() const;
  bool in_band(double x) const;
  // The horizontal motion towards the shared edge.
  double outward(double dx) const;
  void reset_push() {
    push_accum_px = 0.0;
    pushing = false;
  }
  // One injected move from prev_x to x by dx: counts the push beyond the edge line and answers
  // true once the threshold is reached (the accumulator then starts again).
  bool push_injected(double prev_x, double x, double dx);
};

}  // namespace brindlepot::app
