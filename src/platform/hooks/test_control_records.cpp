#include "platform/hooks/test_control_records.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/hooks/pointer_confirmation.h"

namespace brindlepot::platform {
namespace {

std::int32_t whole_counts(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::round(value), -1.0e6, 1.0e6));
}

void add_relative(std::vector<InputRecord>& records, double dx, double dy) {
  const std::int32_t x = whole_counts(dx);
  const std::int32_t y = whole_counts(dy);
  const std::int32_t longest = std::max(std::abs(x), std::abs(y));
  const std::int32_t steps = std::max(1, (longest + kLargestUnacceleratedMove - 1) / kLargestUnacceleratedMove);
  std::int32_t sent_x = 0;
  std::int32_t sent_y = 0;
  for (std::int32_t step = 1; step <= steps; ++step) {
    // Each step goes to where the rounded share of the whole movement says, so none exceeds the
    // limit and the sum is exact.
    const auto target_x = static_cast<std::int32_t>(std::lround(static_cast<double>(x) * step / steps));
    const auto target_y = static_cast<std::int32_t>(std::lround(static_cast<double>(y) * step / steps));
    records.emplace_back(MouseRecord{.dx = target_x - sent_x, .dy = target_y - sent_y, .flags = kMouseMove});
    sent_x = target_x;
    sent_y = target_y;
  }
}

}  // namespace

std::vector<InputRecord> test_input_records(std::span<const TestInputEvent> events, std::int32_t width,
                                            std::int32_t height) {
  std::vector<InputRecord> records;
  for (const TestInputEvent& event : events) {
    switch (event.kind) {
      case TestInputEvent::Kind::MoveTo:
        records.emplace_back(MouseRecord{.dx = absolute_coordinate(event.x, width),
                                         .dy = absolute_coordinate(event.y, height),
                                         .flags = kMouseMove | kMouseAbsolute});
        break;
      case TestInputEvent::Kind::Motion:
        add_relative(records, event.x, event.y);
        break;
      case TestInputEvent::Kind::Button:
        records.emplace_back(button_record(event.button, event.pressed));
        break;
      case TestInputEvent::Kind::Wheel:
        for (InputRecord& record : wheel_records(event.x, event.y)) records.push_back(std::move(record));
        break;
    }
  }
  return records;
}

}  // namespace brindlepot::platform
