#pragma once

// What a test driver may do to the platform under the running program, through the program's
// test-control endpoint (built only with VELNOR_TEST_CONTROL). Requests and answers are JSON
// objects; a refusal is a text for the driver.
#include <cstdint>
#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "core/input/mouse_button.h"

namespace brindlepot::platform {

class PlatformTestControl {
 public:
  using Answer = std::expected<nlohmann::json, std::string>;

  virtual ~PlatformTestControl() = default;
  // Physical input, as the user's own mouse would make it.
  virtual Answer input(const nlohmann::json& request) = 0;
  // What the injector did and where the cursor stands, or the capture's counters.
  virtual Answer injector() = 0;
  // Reads the clipboard, or puts the request's "text" there.
  virtual Answer clipboard(const nlohmann::json& request) = 0;
  // Sets the state the permission check reports.
  virtual Answer permission(const nlohmann::json& request) = 0;
};

// One event of an `input` request, read the same way on every platform:
//   {"type": "move_to", "x": 10, "y": 20}      the pointer to a point of the primary display
//   {"type": "motion", "dx": 3, "dy": -1}       relative movement
//   {"type": "button", "button": "left", "pressed": true}   "left", "right", "middle", …
//   {"type": "wheel", "dx": 0, "dy": 1}          notches
struct TestInputEvent {
  enum class Kind : std::uint8_t { MoveTo, Motion, Button, Wheel };
  Kind kind = Kind::Motion;
  double x = 0;  // the point of MoveTo, the movement of Motion and Wheel
  double y = 0;
  core::MouseButton button = core::MouseButton::Left;
  bool pressed = false;
};

// The request's "events" list; the first event that cannot be read names the refusal.
std::expected<std::vector<TestInputEvent>, std::string> read_test_input(const nlohmann::json& request);

}  // namespace brindlepot::platform
