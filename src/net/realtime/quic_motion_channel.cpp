#include "net/realtime/quic_motion_channel.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#include <timeapi.h>
#ifdef _MSC_VER
#pragma comment(lib, "winmm.lib")
#endif
#endif

#include "net/realtime/quic_tls.h"

namespace brindlepot::net {
namespace {

#ifdef _WIN32
// Keeps the system timer at 1 ms for the thread's life, so the 8.333 ms send interval holds.
class TimerResolution {
 public:
  TimerResolution() { timeBeginPeriod(1); }
  ~TimerResolution() { timeEndPeriod(1); }
  TimerResolution(const TimerResolution&) = delete;
  TimerResolution& operator=(const TimerResolution&) = delete;
};
#endif

// The motion task services its socket from one loop that never blocks on it.
std::expected<UdpSocket, NetError> bind_motion_socket(const SocketAddress& address) {
  auto socket = UdpSocket::bind(address);
  if (!socket) return std::unexpected(NetError(socket.error()));
  if (auto set = socket->set_nonblocking(true); !set) return std::unexpected(NetError(set.error()));
  return std::move(*socket);
}

void run_motion_thread(MotionTaskContext context) {
#ifdef _WIN32
  const TimerResolution resolution;
#endif
  run_motion_task(std::move(context));
}

}  // namespace

QuicMotionChannel& QuicMotionChannel::operator=(QuicMotionChannel&& other) noexcept {
  if (this != &other) {
    stop();
    setup_result_ = std::move(other.setup_result_);
    mailbox_ = std::move(other.mailbox_);
    stop_requested_ = std::move(other.stop_requested_);
    thread_ = std::move(other.thread_);
    ready_timeout_ = other.ready_timeout_;
  }
  return *this;
}

QuicMotionChannel::~QuicMotionChannel() { stop(); }

std::expected<QuicMotionChannel::Listening, NetError> QuicMotionChannel::listen(const SocketAddress& bind_address,
                                                                        MotionSink events,
                                                                        std::shared_ptr<core::Telemetry> telemetry,
                                                                        MotionChannelOptions options) {
  auto certificate = QuicCertificate::generate();
  if (!certificate) {
    return std::unexpected(NetError::config("could not create QUIC certificate: " + certificate.error().message()));
  }
  auto server = QuicTlsConfig::server(*certificate);
  if (!server) return std::unexpected(server.error());
  auto socket = bind_motion_socket(bind_address);
  if (!socket) return std::unexpected(socket.error());
  const auto local = socket->local_address();
  if (!local) return std::unexpected(NetError(local.error()));
  std::vector<std::uint8_t> token(kTokenSize);
  if (!fill_random(token)) return std::unexpected(NetError::config("could not draw the QUIC session token"));

  core::msg::RealtimeOffer offer{.udp_port = local->port(), .certificate_der = certificate->der(), .auth_token = token};
  auto channel = start(std::move(*socket), MotionAcceptRole{std::move(*server)}, std::move(token), std::move(events),
                       std::move(telemetry), options);
  if (!channel) return std::unexpected(channel.error());
  return Listening{std::move(*channel), std::move(offer)};
}

std::expected<QuicMotionChannel, NetError> QuicMotionChannel::connect(const SocketAddress& peer, const core::msg::RealtimeOffer& offer,
                                                              MotionSink events,
                                                              std::shared_ptr<core::Telemetry> telemetry,
                                                              MotionChannelOptions options) {
  const SocketAddress target = peer.with_port(offer.udp_port);
  const core::IpAddress any = peer.ip().is_v4() ? core::IpAddress::v4_unspecified() : core::IpAddress::v6_unspecified();
  auto socket = bind_motion_socket(SocketAddress(any, 0));
  if (!socket) return std::unexpected(socket.error());
  auto client = QuicTlsConfig::client(offer.certificate_der);
  if (!client) return std::unexpected(client.error());
  return start(std::move(*socket), MotionDialRole{std::move(*client), target}, offer.auth_token, std::move(events),
               std::move(telemetry), options);
}

std::expected<QuicMotionChannel, NetError> QuicMotionChannel::start(UdpSocket socket, MotionRole role,
                                                            std::vector<std::uint8_t> token, MotionSink events,
                                                            std::shared_ptr<core::Telemetry> telemetry,
                                                            const MotionChannelOptions& options) {
  QuicMotionChannel channel;
  auto [result_sender, result_receiver] = core::make_channel<MotionSetupResult>();
  channel.setup_result_.emplace(std::move(result_receiver));
  channel.mailbox_ = std::make_shared<MotionMailbox>();
  channel.stop_requested_ = std::make_shared<std::atomic<bool>>(false);
  channel.ready_timeout_ = options.ready_timeout;

  MotionTaskContext context{
      .socket = std::move(socket),
      .role = std::move(role),
      .token = std::move(token),
      .setup_result = std::move(result_sender),
      .events = std::move(events),
      .telemetry = std::move(telemetry),
      .mailbox = channel.mailbox_,
      .stop_requested = channel.stop_requested_,
      .options = options,
  };
  auto thread = core::NamedThread::spawn(
      "velnor-quic-motion", [context = std::move(context)]() mutable { run_motion_thread(std::move(context)); });
  if (!thread) return std::unexpected(NetError::config("could not spawn QUIC thread: " + thread.error().message()));
  channel.thread_ = std::move(*thread);
  return channel;
}

std::expected<void, RealtimeError> QuicMotionChannel::wait_ready() {
  if (!setup_result_) return std::unexpected(RealtimeError(RealtimeError::Kind::SetupStopped));
  auto result = setup_result_->recv_for(ready_timeout_);
  if (!result) {
    return std::unexpected(RealtimeError(result.error() == core::RecvError::TimedOut ? RealtimeError::Kind::SetupTimedOut
                                                                                      : RealtimeError::Kind::SetupStopped));
  }
  return *result;
}

std::optional<std::expected<void, RealtimeError>> QuicMotionChannel::poll_ready() {
  if (!setup_result_) return std::unexpected(RealtimeError(RealtimeError::Kind::SetupStopped));
  auto result = setup_result_->try_recv();
  if (result) return *result;
  if (result.error() == core::RecvError::Empty) return std::nullopt;
  return std::unexpected(RealtimeError(RealtimeError::Kind::SetupStopped));
}

void QuicMotionChannel::stop() {
  if (stop_requested_) stop_requested_->store(true);
  if (mailbox_) mailbox_->set_active(false);
  thread_.join();
}

}  // namespace brindlepot::net
