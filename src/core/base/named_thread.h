#pragma once

#include <concepts>
#include <expected>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace brindlepot::core {

// The OS keeps thread names short (15 bytes on Linux); the full logical name stays available
// to logs and tests through current_thread_name().
inline constexpr std::size_t kOsThreadNameLimit = 15;

// `name` cut to the OS limit without splitting a UTF-8 sequence.
std::string os_thread_name(std::string_view name);

// The logical name of the calling thread, or "" for a thread this program did not name.
const std::string& current_thread_name();

// Names the calling thread, both logically and for the OS.
void name_current_thread(std::string_view name);

// A std::jthread whose body runs under a name. Stopping and joining follow std::jthread:
// destruction requests stop and joins, unless the thread was detached.
class NamedThread {
 public:
  NamedThread() = default;

  // Starts `body` (called with a std::stop_token when it takes one). A thread the system
  // refuses to create is returned as an error, never thrown.
  template <class F>
  static std::expected<NamedThread, std::error_code> spawn(std::string name, F&& body) {
    NamedThread thread;
    thread.name_ = name;
    try {
      thread.thread_ = std::jthread(
          [name = std::move(name), body = std::forward<F>(body)](std::stop_token stop) mutable {
            name_current_thread(name);
            if constexpr (std::invocable<F&, std::stop_token>) {
              body(std::move(stop));
            } else {
              body();
            }
          });
    } catch (const std::system_error& error) {
      return std::unexpected(error.code());
    }
    return thread;
  }

  const std::string& name() const { return name_; }
  bool joinable() const { return thread_.joinable(); }
  void request_stop() { thread_.request_stop(); }
  std::stop_token stop_token() const { return thread_.get_stop_token(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // For a thread that runs as long as the process and is never joined: the handle lets go of it,
  // so dropping the handle neither stops nor waits for it.
  void detach() {
    if (thread_.joinable()) thread_.detach();
  }

 private:
  std::string name_;
  std::jthread thread_;
};

}  // namespace brindlepot::core
