#pragma once

// The SendInput records the Windows test-control endpoint plays as the user's own mouse (built
// only with VELNOR_TEST_CONTROL). They carry no injection marker, so the hooks and raw input take
// them for the user's.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/hooks/input_records.h"
#include "platform/platform_test_control.h"

namespace brindlepot::platform {

// Wine accelerates relative moves of more than this many counts, so longer ones are split.
inline constexpr std::int32_t kLargestUnacceleratedMove = 6;

// Absolute moves over the primary display `width` × `height` pixels; relative moves in steps of
// at most kLargestUnacceleratedMove counts on each axis (rounded to whole counts, the steps adding
// up to the rounded movement); buttons and wheel turns as the injector sends them.
std::vector<InputRecord> test_input_records(std::span<const TestInputEvent> events, std::int32_t width,
                                            std::int32_t height);

}  // namespace brindlepot::platform
