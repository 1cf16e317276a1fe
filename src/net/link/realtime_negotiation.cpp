/*
 * Agrees with the peer on a real-time motion channel by a short exchange over the control link.
 * The inbound side listens and sends an offer, or RealtimeUnavailable if it cannot; the dialing
 * side connects and answers with RealtimeReady. Each side blocks on reading the other's message,
 * so the order of writes and reads must match on both. A null channel means the reliable link
 * carries motion, and settle_realtime later finishes a set-up that was still going on.
 */
#include "net/link/realtime_negotiation.h"

#include <string>
#include <utility>

#include "core/base/log.h"
#include "net/link/session_messages.h"

namespace brindlepot::net {
namespace {

constexpr std::string_view kTarget = "brindlepot_net::link";

const NetError& no_factory_error() {
  static const NetError error = NetError::config("no real-time motion channel is available");
  return error;
}

std::expected<void, RealtimeError> wait_ready(const RealtimeSetup& setup) {
  if (!setup.wait_ready) return {};
  return setup.wait_ready();
}

// UDP beside the TCP listener (same address and port number); without one, any port on the
// unspecified address of the peer's family.
SocketAddress realtime_bind_address(const LinkConfig& config, const std::optional<SocketAddress>& peer_addr) {
  if (config.listen_addr) return *config.listen_addr;
  const bool v6 = peer_addr && peer_addr->ip().is_v6();
  return SocketAddress(v6 ? core::IpAddress::v6_unspecified() : core::IpAddress::v4_unspecified(), 0);
}

// Listening comes before the offer because the offer describes the channel that listen created.
// From then on, an exit that does not hand the channel to the caller stops it first.
NegotiatedRealtime offer_realtime(const LinkConfig& config, LinkShared& shared, SessionStream& reader,
                                 SessionStream& writer, const std::optional<SocketAddress>& peer_addr,
                                 const RealtimeContext& context) {
  const SocketAddress bind = realtime_bind_address(config, peer_addr);
  auto listening = config.realtime.listen
                       ? config.realtime.listen(bind, context)
                       : std::expected<RealtimeListening, NetError>(std::unexpected(no_factory_error()));
  // The dialing side is already waiting for a first message, so it is told even when there is
  // nothing to offer.
  if (!listening) {
    (void)write_message(writer, core::msg::RealtimeUnavailable{});
    report_realtime_fallback(shared, listening.error().message());
    return {};
  }
  RealtimeSetup setup = std::move(listening->setup);
  if (!write_message(writer, listening->offer)) {
    setup.channel->stop();
    return {};
  }
  auto answer = read_message(reader);
  const auto* ready = answer ? answer->get_if<core::msg::RealtimeReady>() : nullptr;
  // A failed read, a message of another kind and accepted = false are all handled as a refusal.
  if (ready == nullptr || !ready->accepted) {
    setup.channel->stop();
    report_realtime_fallback(shared, "the peer declined QUIC motion setup");
    return {};
  }
  // The poll is passed on without being called. If it is empty, settle_realtime returns at once
  // and the channel counts as ready.
  return NegotiatedRealtime{.channel = std::move(setup.channel), .pending = std::move(setup.poll_ready)};
}

std::shared_ptr<MotionChannel> accept_realtime(const LinkConfig& config, LinkShared& shared, SessionStream& reader,
                                               SessionStream& writer, const std::optional<SocketAddress>& peer_addr,
                                               const RealtimeContext& context) {
  auto first = read_message(reader);
  if (!first) {
    report_realtime_fallback(shared, first.error().message());
    return nullptr;
  }
  // The offering side has reported why it could not listen.
  if (first->holds<core::msg::RealtimeUnavailable>()) return nullptr;
  const auto* offer = first->get_if<core::msg::RealtimeOffer>();
  if (offer == nullptr) {
    report_realtime_fallback(shared, "unexpected " + std::string(first->kind_name()) + " during QUIC setup");
    return nullptr;
  }
  // For refusals made before a channel exists; the failed wait further down has a channel to stop
  // as well. Once an offer has been read, the peer waits for a RealtimeReady, so each path from
  // here on tries to send one.
  const auto decline = [&](std::string_view reason) {
    (void)write_message(writer, core::msg::RealtimeReady{.accepted = false});
    report_realtime_fallback(shared, reason);
  };
  if (!peer_addr) {
    decline("peer address unavailable for QUIC");
    return nullptr;
  }
  // Only the port is taken from the offer. A peer connected from port 7000 that offers 7001 is
  // dialed at the same IP address, port 7001.
  const SocketAddress target = peer_addr->with_port(offer->udp_port);
  auto setup = config.realtime.connect ? config.realtime.connect(target, *offer, context)
                                       : std::expected<RealtimeSetup, NetError>(std::unexpected(no_factory_error()));
  if (!setup) {
    decline(setup.error().message());
    return nullptr;
  }
  // Waits before accepting, because the offering side keeps its channel and goes on with the
  // session as soon as it reads accepted = true.
  if (auto waited = wait_ready(*setup); !waited) {
    (void)write_message(writer, core::msg::RealtimeReady{.accepted = false});
    setup->channel->stop();
    report_realtime_fallback(shared, waited.error().message());
    return nullptr;
  }
  if (!write_message(writer, core::msg::RealtimeReady{.accepted = true})) {
    setup->channel->stop();
    return nullptr;
  }
  return std::move(setup->channel);
}

}  // namespace

NegotiatedRealtime negotiate_realtime(const LinkConfig& config, LinkShared& shared, SessionStream& reader,
                                      SessionStream& writer, bool inbound,
                                      const std::optional<SocketAddress>& peer_addr) {
  const RealtimeContext context{.events = shared.events(), .telemetry = shared.telemetry()};
  if (inbound) return offer_realtime(config, shared, reader, writer, peer_addr, context);
  // No poll is left over on this side: accept_realtime has already waited for the channel, or
  // given it up.
  return NegotiatedRealtime{.channel = accept_realtime(config, shared, reader, writer, peer_addr, context),
                            .pending = {}};
}

void settle_realtime(LinkShared& shared, RealtimeReadyPoll& pending) {
  if (!pending) return;
  // The outer optional is empty while the set-up goes on; the inner result then says whether it
  // succeeded.
  auto ended = pending();
  if (!ended) return;
  // Cleared for success and failure alike, so later passes return at the first line and a failure
  // is reported once.
  pending = nullptr;
  if (*ended) return;
  // Taken out of the slot before it is stopped, so the slot no longer offers a channel that is
  // going down. The slot may already be empty.
  if (auto channel = shared.take_realtime()) channel->stop();
  report_realtime_fallback(shared, ended->error().message());
}

void report_realtime_fallback(LinkShared& shared, std::string_view reason) {
  // The reason goes to the log alone; the notice carries a fixed code and text.
  core::log::warn(kTarget, "QUIC motion unavailable; using reliable fallback", {{"reason", reason}});
  shared.post_event(LinkEvent::Notice{.level = core::StatusLevel::Warning,
                                      .code = std::string(kRealtimeFallbackCode),
                                      .message = std::string(kRealtimeFallbackMessage)});
}

}  // namespace brindlepot::net
