#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/channel.h"
#include "core/base/named_thread.h"
#include "core/control/telemetry.h"
#include "net/sockets/ip_address.h"
#include "net/link/motion_channel.h"
#include "net/net_error.h"
#include "net/realtime/motion_channel_options.h"
#include "net/realtime/motion_datagram.h"
#include "net/realtime/motion_mailbox.h"
#include "net/realtime/motion_sink.h"
#include "net/realtime/motion_task.h"
#include "net/realtime/udp_socket.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::net {

// What the accepting side sends the peer over the control link (the fields of the
// RealtimeOffer message).
struct MotionOffer {
  std::uint16_t udp_port = 0;
  std::vector<std::uint8_t> certificate_der;
  std::vector<std::uint8_t> auth_token;

  static MotionOffer from_message(const core::msg::RealtimeOffer& offer) {
    return {offer.udp_port, offer.certificate_der, offer.auth_token};
  }
  core::msg::RealtimeOffer to_message() const {
    return {.udp_port = udp_port, .certificate_der = certificate_der, .auth_token = auth_token};
  }

  bool operator==(const MotionOffer&) const = default;
};

// The QUIC channel that carries pointer motion as unreliable datagrams beside the control link,
// one per session. Its thread, velnor-quic-motion, sends the newest posted sample at most every
// 8.333 ms and hands every valid received sample to the link's sink.
//
// Order of use: listen or connect, wait_ready once, post from any thread, stop. Not copyable;
// destruction stops it. Movable, so the link can hold it through a std::shared_ptr of the
// MotionChannel interface (see realtime_factory.h).
class QuicMotionChannel final : public MotionChannel {
 public:
  struct Listening;

  static constexpr std::size_t kTokenSize = 32;

  // The accepting side: a new certificate and token, a UDP socket on `bind_address`, and the
  // offer for the peer.
  static std::expected<Listening, NetError> listen(const UdpAddress& bind_address, MotionSink events,
                                                   std::shared_ptr<core::Telemetry> telemetry,
                                                   MotionChannelOptions options = {});
  // The dialing side: connects to `peer` at the offered port, trusting only the offered
  // certificate and presenting the offered token. Only the IP of `peer` is used, with its scope:
  // a link-local IPv6 peer is unreachable without it.
  static std::expected<QuicMotionChannel, NetError> connect(const SocketAddress& peer, const MotionOffer& offer,
                                                        MotionSink events, std::shared_ptr<core::Telemetry> telemetry,
                                                        MotionChannelOptions options = {});
  static std::expected<QuicMotionChannel, NetError> connect(const IpAddress& peer, const MotionOffer& offer,
                                                        MotionSink events, std::shared_ptr<core::Telemetry> telemetry,
                                                        MotionChannelOptions options = {}) {
    return connect(SocketAddress(peer, 0), offer, std::move(events), std::move(telemetry), options);
  }

  QuicMotionChannel(QuicMotionChannel&& other) noexcept = default;
  QuicMotionChannel& operator=(QuicMotionChannel&& other) noexcept;
  QuicMotionChannel(const QuicMotionChannel&) = delete;
  QuicMotionChannel& operator=(const QuicMotionChannel&) = delete;
  ~QuicMotionChannel() override;

  // Success, or why set-up failed: the thread's text, "QUIC motion setup timed out" or
  // "QUIC motion setup stopped".
  std::expected<void, std::string> wait_ready();
  // True when the channel took the sample (the newest wins); false when the caller must send the
  // motion by the reliable path.
  bool post(const core::msg::MouseMotion& sample) override { return mailbox_ != nullptr && mailbox_->post(sample); }
  // Ends the thread and waits for it; any number of times.
  void stop() override;

  bool active() const override { return mailbox_ != nullptr && mailbox_->active(); }
  std::uint64_t replaced() const override { return mailbox_ != nullptr ? mailbox_->replaced() : 0; }
  // The handle the link's real-time slot keeps for posting and status.
  std::shared_ptr<MotionMailbox> mailbox() const { return mailbox_; }

 private:
  QuicMotionChannel() = default;
  static std::expected<QuicMotionChannel, NetError> start(DatagramSocket socket, MotionRole role, std::vector<std::uint8_t> token,
                                                      MotionSink events, std::shared_ptr<core::Telemetry> telemetry,
                                                      const MotionChannelOptions& options);

  std::optional<core::Receiver<MotionSetupResult>> setup_result_;
  std::shared_ptr<MotionMailbox> mailbox_;
  std::shared_ptr<std::atomic<bool>> stop_requested_;
  core::NamedThread thread_;
  core::Duration ready_timeout_{};
};

struct QuicMotionChannel::Listening {
  QuicMotionChannel channel;
  MotionOffer offer;
};

}  // namespace brindlepot::net
