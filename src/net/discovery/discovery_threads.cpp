#include "net/discovery/discovery_threads.h"

#include "net/discovery/beacon_listener.h"
#include "net/discovery/beacon_sender.h"

namespace brindlepot::net {
namespace {

const core::Clock& clock_of(const DiscoveryOptions& options) {
  return options.clock != nullptr ? *options.clock : core::system_clock();
}

}  // namespace

ScanLoop::ScanLoop(Scan scan, core::Sender<ScanResult> results, const core::Clock& clock)
    : scan_(std::move(scan)), results_(std::move(results)), clock_(clock) {}

bool ScanLoop::step(const std::atomic<bool>& stop) {
  auto result = scan_();
  if (!result) {
    for (int i = 0; i < kScanRetrySteps && !stop.load(); ++i) clock_.sleep_for(kScanRetryStep);
    return true;
  }
  if (result->empty()) return true;
  return results_.send(std::move(*result)).has_value();
}

void run_beacon_thread(Beacon beacon, std::uint16_t discovery_port, DiscoveryStopFlag stop,
                       const DiscoveryOptions& options) {
  const BeaconSendOptions send_options{
      .bind_address = core::IpAddress::v4_unspecified(), .target_address = options.beacon_target, .clock = options.clock};
  // Nothing is told about a failed start: discovery then only listens.
  (void)BeaconSender::run(beacon, discovery_port, kBeaconPeriod, *stop, send_options);
}

void run_scan_thread(std::string own_device_id, std::uint16_t discovery_port, DiscoveryStopFlag stop,
                     core::Sender<ScanResult> results, const DiscoveryOptions& options) {
  const BeaconScanOptions scan_options{.bind_address = options.scan_bind_address, .clock = options.clock};
  ScanLoop loop(
      [&] { return BeaconListener::scan(discovery_port, own_device_id, kScanWindow, scan_options); },
      std::move(results), clock_of(options));
  while (!stop->load()) {
    if (!loop.step(*stop)) return;
  }
}

std::expected<DiscoveryHandle, std::error_code> DiscoveryHandle::start(Beacon beacon, std::uint16_t discovery_port,
                                                                       const DiscoveryOptions& options) {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::string own_device_id = beacon.device_id;
  auto beacon_thread = core::NamedThread::spawn(
      std::string(kBeaconThreadName), [beacon = std::move(beacon), discovery_port, stop, options]() mutable {
        run_beacon_thread(std::move(beacon), discovery_port, stop, options);
      });
  if (!beacon_thread) return std::unexpected(beacon_thread.error());

  auto [sender, receiver] = core::make_channel<ScanResult>();
  auto scan_thread = core::NamedThread::spawn(
      std::string(kScanThreadName),
      [own_device_id = std::move(own_device_id), discovery_port, stop, sender = std::move(sender), options]() mutable {
        run_scan_thread(std::move(own_device_id), discovery_port, stop, std::move(sender), options);
      });
  if (!scan_thread) {
    stop->store(true);
    beacon_thread->join();
    return std::unexpected(scan_thread.error());
  }
  return DiscoveryHandle(std::move(stop), std::move(receiver), std::move(*beacon_thread), std::move(*scan_thread));
}

DiscoveryHandle& DiscoveryHandle::operator=(DiscoveryHandle&& other) noexcept {
  if (this != &other) {
    stop();
    stop_ = std::move(other.stop_);
    results_ = std::move(other.results_);
    beacon_thread_ = std::move(other.beacon_thread_);
    scan_thread_ = std::move(other.scan_thread_);
  }
  return *this;
}

std::vector<ScanResult> DiscoveryHandle::take_results() {
  std::vector<ScanResult> pending;
  while (auto result = results_.try_recv()) pending.push_back(std::move(*result));
  return pending;
}

void DiscoveryHandle::stop() {
  if (stop_) stop_->store(true);
  beacon_thread_.join();
  scan_thread_.join();
}

}  // namespace brindlepot::net
