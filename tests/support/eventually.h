#pragma once

#include <chrono>
#include <thread>

namespace brindlepot::test {

// Polls `done` every millisecond, in real time, until it holds or `limit` has passed: for the
// results of another thread whose timing the test does not control. Only a failing test waits
// out the limit.
template <class Done>
bool eventually(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace brindlepot::test
