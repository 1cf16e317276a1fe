#pragma once

#include <string>

#include "platform/overlay_frame.h"

namespace brindlepot::test {

// Compares `frame` with the golden image tests/data/overlay_goldens/<name>.png within 1 per
// channel (premultiplied); empty when they match, else what differs. The frame is also left in
// the build tree to look at. With VELNOR_UPDATE_GOLDENS=1 in the environment the golden is
// (re)written from the frame instead, and the comparison reports that.
std::string compare_with_golden(const platform::OverlayFrame& frame, const std::string& name);

}  // namespace brindlepot::test
