#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/channel.h"
#include "core/base/clock.h"
#include "core/base/named_thread.h"
#include "net/discovery/beacon.h"
#include "net/discovery/discovered_peer.h"
#include "net/net_error.h"
#include "core/base/ip_address.h"

namespace brindlepot::net {

inline constexpr std::string_view kBeaconThreadName = "brindlepot-discovery-beacon";
inline constexpr std::string_view kScanThreadName = "brindlepot-discovery-scan";
inline constexpr std::chrono::seconds kBeaconPeriod{1};
inline constexpr std::chrono::milliseconds kScanWindow{650};
// After a failed scan the thread waits kScanRetrySteps × kScanRetryStep, watching its stop flag.
inline constexpr std::chrono::milliseconds kScanRetryStep{50};
inline constexpr int kScanRetrySteps = 5;

// One scan window's findings; only non-empty ones are sent.
using ScanResult = std::vector<DiscoveredPeer>;
// Shared by the interface and both threads; set once to stop them.
using DiscoveryStopFlag = std::shared_ptr<std::atomic<bool>>;

// Where the threads bind and send, and their clock. The defaults are the program's: broadcast
// from and listen on every IPv4 interface. Tests on the host use loopback.
struct DiscoveryOptions {
  core::IpAddress scan_bind_address = core::IpAddress::v4_unspecified();
  core::IpAddress beacon_target = core::IpAddress::v4_broadcast();
  const core::Clock* clock = nullptr;  // the system clock when null
};

// The scan thread's loop, apart from the socket, so tests drive it with a fake clock.
class ScanLoop {
 public:
  using Scan = std::function<std::expected<ScanResult, NetError>()>;

  ScanLoop(Scan scan, core::Sender<ScanResult> results, const core::Clock& clock);

  // One window: a non-empty result is sent; after a failure the loop waits up to 250 ms in steps
  // of 50 ms, looking at `stop` before each. False once nobody receives the results any more.
  bool step(const std::atomic<bool>& stop);

 private:
  Scan scan_;
  core::Sender<ScanResult> results_;
  const core::Clock& clock_;
};

// The body of `brindlepot-discovery-beacon`: broadcasts `beacon` every second until stopped. A
// failed start ends the thread silently.
void run_beacon_thread(Beacon beacon, std::uint16_t discovery_port, DiscoveryStopFlag stop,
                       const DiscoveryOptions& options = {});

// The body of `brindlepot-discovery-scan`: scans 650 ms windows until stopped, sending each
// non-empty result. Socket set-up failures (the port held by another program) are retried every
// 250 ms and never reported. Ends early once the receiving end is gone.
void run_scan_thread(std::string own_device_id, std::uint16_t discovery_port, DiscoveryStopFlag stop,
                     core::Sender<ScanResult> results, const DiscoveryOptions& options = {});

// Running discovery: both threads, their stop flag and the receiving end of their results.
// Destroying it (or stop()) sets the flag and joins the beacon thread, then the scan thread;
// that takes at most about 0.9 s (a scan window and one receive time-out).
class DiscoveryHandle {
 public:
  // Starts the beacon thread with `beacon`, then the scan thread, which skips beacons carrying
  // `beacon.device_id`. A thread the system refuses gives its error; a thread already started is
  // stopped and joined first.
  static std::expected<DiscoveryHandle, std::error_code> start(Beacon beacon, std::uint16_t discovery_port,
                                                               const DiscoveryOptions& options = {});
  // A handle without threads over a results channel whose sending end the caller keeps, so an
  // interface can be driven by scripted results.
  static DiscoveryHandle attach(core::Receiver<ScanResult> results) {
    return DiscoveryHandle(std::make_shared<std::atomic<bool>>(false), std::move(results), core::NamedThread{},
                           core::NamedThread{});
  }

  DiscoveryHandle(DiscoveryHandle&&) noexcept = default;
  DiscoveryHandle& operator=(DiscoveryHandle&& other) noexcept;
  DiscoveryHandle(const DiscoveryHandle&) = delete;
  DiscoveryHandle& operator=(const DiscoveryHandle&) = delete;
  ~DiscoveryHandle() { stop(); }

  // Every pending scan result, oldest first, without waiting.
  std::vector<ScanResult> take_results();
  core::Receiver<ScanResult>& results() { return results_; }

  void stop();

 private:
  DiscoveryHandle(DiscoveryStopFlag stop, core::Receiver<ScanResult> results, core::NamedThread beacon_thread,
                  core::NamedThread scan_thread)
      : stop_(std::move(stop)),
        results_(std::move(results)),
        beacon_thread_(std::move(beacon_thread)),
        scan_thread_(std::move(scan_thread)) {}

  DiscoveryStopFlag stop_;
  core::Receiver<ScanResult> results_;
  core::NamedThread beacon_thread_;
  core::NamedThread scan_thread_;
};

}  // namespace brindlepot::net
