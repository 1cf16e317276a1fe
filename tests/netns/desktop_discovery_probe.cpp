// One side of the desktop discovery check in discovery_netns.sh: the interface's discovery host
// (DesktopApp::start_discovery, real threads, broadcast defaults) hears the other side's beacon,
// then stops within the time its threads allow, leaving no discovery thread behind.
// Each side keeps beaconing until the other has heard it too (a file in the shared folder says so).
// Usage: desktop_discovery_probe <own name> <other name> <tcp port> <discovery port> <shared folder>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/interface/state/desktop_app.h"
#include "platform/mock/mock_adapter.h"

namespace {

using namespace brindlepot;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kGiveUp = 15s;
// A scan window and a receive time-out make about 0.9 s; the rest is room for a busy machine.
constexpr auto kStopLimit = 3s;

// Threads of this process whose (truncated) name starts like the discovery threads'.
int discovery_threads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("brindlepot-disc", 0) == 0) ++count;
  }
  return count;
}

int fail(const std::string& why) {
  std::printf("FAIL: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    return fail("usage: desktop_discovery_probe <own name> <other name> <tcp port> <discovery port> <shared folder>");
  }
  const std::filesystem::path shared = argv[5];
  const std::string own = argv[1];
  const std::string other = argv[2];
  char folder_template[] = "/tmp/velnor-desktop-discovery-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) return fail("no temporary folder");
  const std::filesystem::path folder = folder_template;

  int status = 0;
  {
    app::DesktopApp app;
    app.agreement_accepted = true;
    app.settings = core::Config::create(own, core::Role::Controller, core::ScreenArrangement::MacLeft);
    app.settings->network.port = static_cast<std::uint16_t>(std::atoi(argv[3]));
    app.settings->network.discovery_port = static_cast<std::uint16_t>(std::atoi(argv[4]));
    app.config_folder = [folder] { return std::expected<std::filesystem::path, app::AppError>(folder); };
    app.runtime_parts = [] {
      app::RuntimeParts parts;
      parts.make_platform = [](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
        return std::make_unique<platform::MockAdapter>(platform::MockPlatformOptions{});
      };
      return parts;
    };

    app.start_discovery();
    if (!app.discovery) return fail("discovery did not start: " + app.notice.value_or("(no notice)"));

    bool heard = false;
    for (const auto deadline = SteadyClock::now() + kGiveUp; !heard && SteadyClock::now() < deadline;) {
      if (auto result = app.discovery->results().recv_for(250ms)) {
        for (const net::DiscoveredPeer& peer : *result) heard = heard || peer.beacon.device_name == other;
      }
    }
    if (!heard) status = fail(own + " never heard " + other);
    std::ofstream(shared / (own + ".heard")) << "heard\n";
    for (const auto deadline = SteadyClock::now() + kGiveUp;
         !std::filesystem::exists(shared / (other + ".heard")) && SteadyClock::now() < deadline;) {
      (void)app.discovery->take_results();
      std::this_thread::sleep_for(50ms);
    }
    if (discovery_threads() != 2) status = fail("expected 2 discovery threads, found " + std::to_string(discovery_threads()));

    const auto before = SteadyClock::now();
    app.stop_discovery();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - before);
    std::printf("%s heard %s; discovery stopped in %lld ms\n", own.c_str(), other.c_str(),
                static_cast<long long>(took.count()));
    if (took > kStopLimit) status = fail("stopping discovery took too long");
    if (discovery_threads() != 0) status = fail("a discovery thread is still running");
  }
  std::filesystem::remove_all(folder);
  return status;
}
