#include "platform/hooks/test_control_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

namespace brindlepot::platform {
namespace {

std::vector<MouseRecord> mouse_records(std::vector<TestInputEvent> events) {
  std::vector<MouseRecord> mouse;
  for (const InputRecord& record : test_input_records(events, 1920, 1080))
    mouse.push_back(std::get<MouseRecord>(record));
  return mouse;
}

TEST(TestControlRecords, RelativeMovesAreSplitIntoStepsWineDoesNotAccelerate) {
  struct Case {
    double dx;
    double dy;
    std::size_t steps;
  };
  const Case cases[] = {{0, 0, 1}, {6, -6, 1}, {7, 0, 2}, {20, -7, 4}, {-100, 3, 17}, {2.6, 0, 1}};
  for (const Case& test : cases) {
    const auto records = mouse_records({{.kind = TestInputEvent::Kind::Motion, .x = test.dx, .y = test.dy}});
    EXPECT_EQ(records.size(), test.steps) << test.dx << "," << test.dy;
    std::int32_t x = 0;
    std::int32_t y = 0;
    for (const MouseRecord& record : records) {
      EXPECT_EQ(record.flags, kMouseMove);
      EXPECT_LE(std::abs(record.dx), kLargestUnacceleratedMove);
      EXPECT_LE(std::abs(record.dy), kLargestUnacceleratedMove);
      x += record.dx;
      y += record.dy;
    }
    EXPECT_EQ(x, static_cast<std::int32_t>(std::lround(test.dx)));
    EXPECT_EQ(y, static_cast<std::int32_t>(std::lround(test.dy)));
  }
}

TEST(TestControlRecords, AbsoluteMovesButtonsAndWheel) {
  const auto records = mouse_records({
      {.kind = TestInputEvent::Kind::MoveTo, .x = 1919, .y = 0},
      {.kind = TestInputEvent::Kind::Button, .button = core::MouseButton::Left, .pressed = true},
      {.kind = TestInputEvent::Kind::Button, .button = core::MouseButton::Back, .pressed = false},
      {.kind = TestInputEvent::Kind::Wheel, .x = 0, .y = 1},
  });
  ASSERT_EQ(records.size(), 4U);
  EXPECT_EQ(records[0], (MouseRecord{.dx = 65535, .dy = 0, .flags = kMouseMove | kMouseAbsolute}));
  EXPECT_EQ(records[1], (MouseRecord{.flags = kMouseLeftDown}));
  EXPECT_EQ(records[2], (MouseRecord{.mouse_data = 1, .flags = kMouseXUp}));
  EXPECT_EQ(records[3].flags, kMouseWheel);
  EXPECT_EQ(records[3].mouse_data, 120);
}

TEST(TestControlRecords, InputRequestsAreReadOrRefusedByTheirFirstBadEvent) {
  auto read = read_test_input(nlohmann::json::parse(
      R"({"events":[{"type":"move_to","x":1,"y":2},{"type":"button","button":"right","pressed":false}]})"));
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->size(), 2U);
  EXPECT_EQ((*read)[1].button, core::MouseButton::Right);

  const std::pair<const char*, const char*> refused[] = {
      {R"({})", "input needs a list \"events\""},
      {R"({"events":[3]})", "input event 0 is not an object"},
      {R"({"events":[{"type":"motion","dx":1}]})", "input event 0 needs the number \"dy\""},
      {R"({"events":[{"type":"move_to","x":1,"y":1},{"type":"button","button":"thumb","pressed":true}]})",
       "input event 1 needs \"button\": \"left\", \"right\", …"},
      {R"({"events":[{"type":"button","button":"left"}]})", "input event 0 needs \"pressed\": true or false"},
      {R"({"events":[{"dx":1}]})", "input event 0 needs a \"type\""},
  };
  for (const auto& [line, error] : refused) {
    auto failed = read_test_input(nlohmann::json::parse(line));
    ASSERT_FALSE(failed) << line;
    EXPECT_EQ(failed.error(), error) << line;
  }
}

}  // namespace
}  // namespace brindlepot::platform
