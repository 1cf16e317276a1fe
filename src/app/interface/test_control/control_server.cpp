/*
 * Carries command lines from a local socket to the interface thread and its answer lines back, on
 * a thread of its own. ControlServer::start binds the listener, makes the two queues and gives the
 * thread its ends of them; the thread then accepts a connection, serves it to its end and accepts
 * the next. The stop flag and a clone of the current connection sit in a block that the thread and
 * the ControlServer share, which is how the destructor ends both.
 */
#include "app/interface/test_control/control_server.h"

#include <array>
#include <span>
#include <utility>

#include "app/interface/test_control/control_request.h"
#include "core/base/log.h"

namespace brindlepot::app {
namespace {

constexpr std::string_view kLogTarget = "brindlepot_app::test_control";

bool write_line(net::TcpStream& stream, std::string line) {
  line.push_back('\n');
  return stream
      .write_all(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()))
      .has_value();
}

// One connection, until it ends, the interface's queues close or the server stops.
void serve(net::TcpStream& stream, core::Sender<std::string>& requests, core::Receiver<std::string>& answers,
           const std::atomic<bool>& stop) {
  std::string buffer;
  bool skipping = false;  // inside a line that was too long
  std::array<std::uint8_t, 4096> chunk{};
  while (!stop.load()) {
    // A read that waits sees the stop flag only once it returns, so the destructor also shuts the
    // connection down.
    auto read = stream.read_some(chunk);
    if (!read || *read == 0) return;
    buffer.append(reinterpret_cast<const char*>(chunk.data()), *read);
    // One read may bring several lines or part of one; an unfinished rest stays in the buffer for
    // the next read.
    for (std::size_t end = buffer.find('\n'); end != std::string::npos; end = buffer.find('\n')) {
      std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      // This is the tail of a line already refused as too long. Its line break ends the skipping,
      // so the next line counts again.
      if (std::exchange(skipping, false)) continue;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      if (!requests.send(std::move(line))) {
        (void)write_line(stream, control_error(nullptr, "the program is closing"));
        return;
      }
      // One answer a line; the interface thread gives it at the start of a frame.
      while (true) {
        // A timeout only leads to another look at the stop flag. The answer is taken from the
        // queue even if the client has gone, so the next connection does not receive it in place
        // of its own.
        auto answer = answers.recv_for(ControlServer::kPollInterval);
        if (answer) {
          if (!write_line(stream, std::move(*answer))) return;
          break;
        }
        if (answer.error() == core::RecvError::Closed || stop.load()) return;
      }
    }
    if (buffer.size() > ControlServer::kMaxLineBytes) {
      buffer.clear();
      // A line of 3,000,000 bytes read in full chunks passes the limit twice, yet the exchange
      // lets only the first pass send an error.
      if (!std::exchange(skipping, true)) {
        // The text spells out kMaxLineBytes, 1 << 20, so the two must change together.
        if (!write_line(stream, control_error(nullptr, "a command line may hold at most 1048576 bytes"))) return;
      }
    }
  }
}

}  // namespace

std::expected<ControlServer::Started, std::string> ControlServer::start(std::string_view name,
                                                                        const core::ThreadSpawner& spawn) {
  auto bound = net::LocalListener::bind(name);
  if (!bound) {
    return std::unexpected("could not listen for test control at " + std::string(name) + ": " +
                           bound.error().message());
  }
  auto [request_sender, request_receiver] = core::make_channel<std::string>();
  auto [answer_sender, answer_receiver] = core::make_channel<std::string>();
  auto shared = std::make_shared<Shared>();
  auto thread = spawn(std::string(kTestControlThreadName),
                      [shared, listener = std::move(*bound), requests = std::move(request_sender),
                       answers = std::move(answer_receiver)]() mutable {
                        while (!shared->stop.load()) {
                          auto accepted = listener.accept_within(kPollInterval);
                          if (!accepted) continue;
                          {
                            // Stored before serving begins, so that the destructor can end a read
                            // in progress.
                            std::lock_guard lock(shared->mutex);
                            if (auto clone = accepted->try_clone()) shared->connection.emplace(std::move(*clone));
                          }
                          core::log::info(kLogTarget, "a test driver connected");
                          serve(*accepted, requests, answers, shared->stop);
                          std::lock_guard lock(shared->mutex);
                          shared->connection.reset();
                        }
                      });
  if (!thread) return std::unexpected("could not start the test-control thread: " + thread.error().message());
  return Started{ControlServer(std::move(shared), std::move(*thread)),
                 ControlQueues{std::move(request_receiver), std::move(answer_sender)}};
}

ControlServer::~ControlServer() {
  // A moved-from server holds no shared block and has nothing to stop.
  if (!shared_) return;
  // Set before the lock is taken: if the thread stores its connection only after the check below,
  // serve finds the flag set and returns at once.
  shared_->stop.store(true);
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->connection) (void)shared_->connection->shutdown(net::Shutdown::Both);
  }
  // Joined after the lock is released, because the thread takes the same mutex when serve returns.
  thread_.join();
}

}  // namespace brindlepot::app
