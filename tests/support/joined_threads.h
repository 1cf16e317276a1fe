#pragma once

#include <expected>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/base/named_thread.h"
#include "core/base/thread_spawner.h"

namespace brindlepot::test {

// A spawner of real threads, joined when it goes: a thread the code under test detaches (an update
// check still closing its connection after the test saw its result) must not outlive the test.
class JoinedThreads {
 public:
  JoinedThreads() = default;
  JoinedThreads(const JoinedThreads&) = delete;
  JoinedThreads& operator=(const JoinedThreads&) = delete;
  ~JoinedThreads() {
    for (std::thread& thread : threads_) thread.join();
  }
  // Called on one thread only (the test's, as the update service's check and install are).
  core::ThreadSpawner spawner() {
    return [this](std::string, std::move_only_function<void()> body) {
      threads_.emplace_back(std::move(body));
      return std::expected<core::NamedThread, std::error_code>(core::NamedThread{});
    };
  }

 private:
  std::vector<std::thread> threads_;
};

}  // namespace brindlepot::test
