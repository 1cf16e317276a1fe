#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/channel.h"
#include "core/base/named_thread.h"
#include "core/base/thread_spawner.h"
#include "net/sockets/local_listener.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::app {

inline constexpr std::string_view kTestControlThreadName = "velnor-test-control";

// The interface thread's ends of the endpoint's two queues: command lines in, answer lines out.
struct ControlQueues {
  core::Receiver<std::string> requests;
  core::Sender<std::string> answers;
};

// The test-control endpoint's server thread. It only moves lines: it takes one connection at a
// time on the local listener, queues each command line (without its line break) and writes back
// the one answer line the interface thread gives for it before reading the next. A line longer
// than kMaxLineBytes gets an error answer and is skipped up to its end.
class ControlServer {
 public:
  static constexpr std::size_t kMaxLineBytes = 1 << 20;
  // How often the thread looks at its stop flag while nothing happens.
  static constexpr std::chrono::milliseconds kPollInterval{100};

  struct Started;
  // Binds the listener named by `name` (see net::LocalListener) and starts the thread.
  static std::expected<Started, std::string> start(std::string_view name,
                                                   const core::ThreadSpawner& spawn = core::system_thread_spawner());

  ControlServer(ControlServer&&) noexcept = default;
  ControlServer& operator=(ControlServer&&) noexcept = default;
  // Ends the connection and the thread.
  ~ControlServer();

 private:
  struct Shared {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::optional<net::TcpStream> connection;  // a clone of the served connection, to end it
  };

  ControlServer(std::shared_ptr<Shared> shared, core::NamedThread thread)
      : shared_(std::move(shared)), thread_(std::move(thread)) {}

  std::shared_ptr<Shared> shared_;
  core::NamedThread thread_;
};

struct ControlServer::Started {
  ControlServer server;
  ControlQueues queues;
};

}  // namespace brindlepot::app
