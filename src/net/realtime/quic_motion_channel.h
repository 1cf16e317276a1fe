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
#include "core/wire/message_variants.h"
#include "core/control/telemetry.h"
#include "core/base/ip_address.h"
#include "net/link/motion_channel.h"
#include "net/net_error.h"
#include "net/realtime/motion_channel_options.h"
#include "net/realtime/motion_datagram.h"
#include "net/realtime/motion_mailbox.h"
#include "net/realtime/motion_sink.h"
#include "net/realtime/motion_task.h"
#include "net/sockets/socket_address.h"

namespace brindlepot::net {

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
  static std::expected<Listening, NetError> listen(const SocketAddress& bind_address, MotionSink events,
                                                   std::shared_ptr<core::Telemetry> telemetry,
                                                   MotionChannelOptions options = {});
  // The dialing side: connects to `peer` at the offered port, trusting only the offered
  // certificate and presenting the offered token. Only the IP of `peer` is used, with its scope:
  // a link-local IPv6 peer is unreachable without it.
  static std::expected<QuicMotionChannel, NetError> connect(const SocketAddress& peer, const core::msg::RealtimeOffer& offer,
                                                        MotionSink events, std::shared_ptr<core::Telemetry> telemetry,
                                                        MotionChannelOptions options = {});
  static std::expected<QuicMotionChannel, NetError> connect(const core::IpAddress& peer, const core::msg::RealtimeOffer& offer,
                                                        MotionSink events, std::shared_ptr<core::Telemetry> telemetry,
                                                        MotionChannelOptions options = {}) {
    return connect(SocketAddress(peer, 0), offer, std::move(events), std::move(telemetry), options);
  }

  QuicMotionChannel(QuicMotionChannel&& other) noexcept = default;
  QuicMotionChannel& operator=(QuicMotionChannel&& other) noexcept;
  QuicMotionChannel(const QuicMotionChannel&) = delete;
  QuicMotionChannel& operator=(const QuicMotionChannel&) = delete;
  ~QuicMotionChannel() override;

  // Success, or why set-up failed: the thread's error, SetupTimedOut or SetupStopped.
  std::expected<void, RealtimeError> wait_ready();
  // The same without waiting: none while set-up goes on. The task's own budgets end every
  // set-up, so an answer always comes.
  std::optional<std::expected<void, RealtimeError>> poll_ready();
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
  static std::expected<QuicMotionChannel, NetError> start(UdpSocket socket, MotionRole role, std::vector<std::uint8_t> token,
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
  core::msg::RealtimeOffer offer;
};

}  // namespace brindlepot::net
