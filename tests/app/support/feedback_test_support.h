#pragma once

#include <expected>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/thread_spawner.h"

namespace brindlepot::test {

// A spawner that keeps each body instead of starting it, so a test runs the sending thread's
// body itself, when it chooses.
struct HeldThreads {
  std::vector<std::move_only_function<void()>> bodies;

  core::ThreadSpawner spawner() {
    return [this](std::string, std::move_only_function<void()> body) -> std::expected<core::NamedThread, std::error_code> {
      bodies.push_back(std::move(body));
      return core::NamedThread{};
    };
  }
  void run_all() {
    for (auto& body : bodies) body();
    bodies.clear();
  }
};

// A random source that hands out the given numbers in turn (the last one again when they run out).
inline std::function<std::uint64_t()> numbers(std::vector<std::uint64_t> values) {
  auto next = std::make_shared<std::size_t>(0);
  return [values = std::move(values), next] {
    const std::size_t at = std::min(*next, values.size() - 1);
    ++*next;
    return values[at];
  };
}

}  // namespace brindlepot::test
