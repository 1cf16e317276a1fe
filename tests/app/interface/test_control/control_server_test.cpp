#include "app/interface/test_control/control_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "app/interface/state/desktop_app.h"
#include "app/interface/test_control/test_control.h"
#include "support/recording_frame.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace brindlepot::app {
namespace {

#ifndef _WIN32

using Json = nlohmann::json;

// A driver's connection to the endpoint's Unix-domain socket.
class Driver {
 public:
  explicit Driver(const std::filesystem::path& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Driver() { ::close(fd_); }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // The next whole answer line when one has arrived, without waiting.
  std::optional<std::string> line() {
    pollfd ready{fd_, POLLIN, 0};
    while (::poll(&ready, 1, 0) == 1) {
      char chunk[4096];
      const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

// The server thread on a real socket with the interface thread's half answering on this thread,
// one "frame" per pass, as the window would.
class ControlServerTest : public ::testing::Test {
 protected:
  ControlServerTest() {
    auto started = ControlServer::start(path_.string());
    EXPECT_TRUE(started) << started.error();
    server_.emplace(std::move(started->server));
    control_.emplace(std::move(started->queues.requests), std::move(started->queues.answers), nullptr);
  }

  // Runs frames until the driver has an answer line (a real-time limit: the server is a thread).
  Json answer(Driver& driver) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      control_->before_toolkit_frame();
      control_->at_frame_start(app_, nullptr, frame_);
      if (auto line = driver.line()) return Json::parse(*line);
    }
    ADD_FAILURE() << "no answer";
    return Json();
  }

  test::TempDir dir_;
  std::filesystem::path path_ = dir_ / "control.sock";
  DesktopApp app_;
  test::RecordingFrame frame_;
  std::optional<ControlServer> server_;
  std::optional<TestControl> control_;
};

TEST_F(ControlServerTest, AnswersEachLineInOrderAndKeepsServingAfterBadInput) {
  {
    Driver driver(path_);
    ASSERT_TRUE(driver.connected());
    // Two lines in one write, a Windows line end on the second.
    ASSERT_TRUE(driver.send("{bad\n{\"cmd\":\"state\",\"id\":2}\r\n"));
    const Json refused = answer(driver);
    EXPECT_FALSE(refused["ok"].get<bool>());
    EXPECT_TRUE(refused["error"].get<std::string>().starts_with("not JSON: ")) << refused;
    const Json state = answer(driver);
    EXPECT_TRUE(state["ok"].get<bool>());
    EXPECT_EQ(state["id"], 2);
    EXPECT_EQ(state["runtime_status"], "Stopped");

    // A line past the limit is refused once and skipped to its end; the next is answered.
    ASSERT_TRUE(driver.send(std::string(ControlServer::kMaxLineBytes + 10, 'x')));
    EXPECT_EQ(answer(driver)["error"], "a command line may hold at most 1048576 bytes");
    ASSERT_TRUE(driver.send("yyy\n{\"cmd\":\"injector\"}\n"));
    EXPECT_EQ(answer(driver)["error"], "this program has no platform test control");
  }
  // The driver left; the next one is served.
  Driver again(path_);
  ASSERT_TRUE(again.connected());
  ASSERT_TRUE(again.send("{\"cmd\":\"state\",\"id\":\"again\"}\n"));
  EXPECT_EQ(answer(again)["id"], "again");
}

TEST_F(ControlServerTest, ThePathIsRefusedWhileInUseAndRemovedWhenTheServerEnds) {
  EXPECT_TRUE(std::filesystem::exists(path_));
  auto second = ControlServer::start(path_.string());
  ASSERT_FALSE(second);
  EXPECT_TRUE(second.error().starts_with("could not listen for test control at " + path_.string() + ": "))
      << second.error();
  control_.reset();
  server_.reset();
  EXPECT_FALSE(std::filesystem::exists(path_));
}

#endif

}  // namespace
}  // namespace brindlepot::app
