#pragma once

#include <cstdint>
#include <iosfwd>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/platform_error.h"

namespace brindlepot::app {

// A pointer move the pointer output made.
struct InjectedMove {
  // The new pointer position in pixels.
  double x = 0.0;
  double y = 0.0;
  std::uint64_t sequence = 0;
  // The applied delta times the motion scale.
  double dx = 0.0;
  double dy = 0.0;
  // The peer's capture stamp of the position that was applied.
  std::uint64_t captured_at_us = 0;

  bool operator==(const InjectedMove&) const = default;
};

// The answer to a button: whether the button's own motion sample moved the pointer first.
class ButtonOutcome {
 public:
  struct NotMoved {
    bool operator==(const NotMoved&) const = default;
  };
  struct Moved {
    InjectedMove move;
    bool operator==(const Moved&) const = default;
  };
  struct Failed {
    platform::PlatformError error;
    bool operator==(const Failed&) const = default;
  };
  // In declared order.
  using Data = std::variant<NotMoved, Moved, Failed>;

  template <class T>
  requires std::is_constructible_v<Data, T&&> ButtonOutcome(T&& data)
      : data_(std::forward<T>(data)) {}  // NOLINT(google-explicit-constructor)

  const Data& data() const { return data_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data_);
  }
  bool failed() const { return std::holds_alternative<Failed>(data_); }

  bool operator==(const ButtonOutcome&) const = default;

 private:
  Data data_;
};

// What the pointer-output thread tells the engine.
class PointerOutputEvent {
 public:
  // Playout gave up: the platform stopped accepting pointer moves.
  struct StoppedAccepting {
    bool operator==(const StoppedAccepting&) const = default;
  };
  struct Moved {
    InjectedMove move;
    bool operator==(const Moved&) const = default;
  };
  struct InjectionFailed {
    platform::PlatformError error;
    bool operator==(const InjectionFailed&) const = default;
  };
  // A move succeeded after `failures` consecutive transient failures.
  struct Recovered {
    std::uint64_t failures;
    bool operator==(const Recovered&) const = default;
  };
  // In declared order.
  using Data = std::variant<StoppedAccepting, Moved, InjectionFailed, Recovered>;

  template <class T>
  requires std::is_constructible_v<Data, T&&> PointerOutputEvent(T&& data)
      : data_(std::forward<T>(data)) {}  // NOLINT(google-explicit-constructor)

  const Data& data() const { return data_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data_);
  }

  bool operator==(const PointerOutputEvent&) const = default;

 private:
  Data data_;
};

std::ostream& operator<<(std::ostream& out, const InjectedMove& move);
std::ostream& operator<<(std::ostream& out, const ButtonOutcome& outcome);
std::ostream& operator<<(std::ostream& out, const PointerOutputEvent& event);

}  // namespace brindlepot::app
