#pragma once

#include <optional>
#include <variant>

#include "app/pointer_output/pointer_output_event.h"
#include "core/base/channel.h"
#include "core/base/clock.h"
#include "core/input/mouse_button.h"
#include "core/wire/message_variants.h"
#include "platform/display_metrics.h"
#include "platform/platform_error.h"

namespace brindlepot::app {

// The empty acknowledgement of a Configure.
struct ConfigureAck {};

// What the engine asks of the pointer-output thread. Each request carries the sending end of a
// one-slot reply queue; a reply whose waiter gave up is dropped.
struct PointerCommand {
  // Restart the playout at the pointer's current position.
  struct Configure {
    core::Sender<ConfigureAck> ack;
    double x = 0.0;
    double y = 0.0;
    platform::DisplayMetrics metrics;
    double motion_scale = 1.0;
    bool activate = false;
  };
  // A peer button, injected where its own motion sample (when given) puts the pointer.
  struct Button {
    std::optional<core::msg::MouseMotion> motion;
    core::Sender<ButtonOutcome> reply;
    bool pressed = false;
    core::MouseButton button = core::MouseButton::Left;
  };
  // A wheel turn in notches, injected at once.
  struct Scroll {
    core::Sender<platform::PlatformResult<>> reply;
    double dx = 0.0;
    double dy = 0.0;
  };
  struct Stop {};
  // A sample reached the buffer while the thread rested: playout restarts in phase with it.
  struct Wake {
    core::Instant arrived_at;
  };

  // In declared order.
  using Data = std::variant<Configure, Button, Scroll, Stop, Wake>;
  Data data;
};

}  // namespace brindlepot::app
