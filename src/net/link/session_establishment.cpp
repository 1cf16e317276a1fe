/*
 * Turns a connected socket into an established session, or returns the first error met.
 * establish_session runs the handshake, checks the proven device id, reads the trust store,
 * exchanges greetings, pairs if needed, negotiates the motion channel and, as the last step, marks
 * the session as begun in LinkShared. Greetings and pairing messages are written before the
 * matching one is read, whichever side dialed, so two ends following these steps do not wait on
 * each other. The id proven by the handshake, not the one a message claims, decides whom the
 * session is with.
 */
#include "net/link/session_establishment.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "core/base/log.h"
#include "core/base/path_display.h"
#include "core/base/utf8.h"
#include "net/link/realtime_negotiation.h"
#include "net/link/session_messages.h"
#include "net/identity/pairing_code.h"
#include "net/link/tcp_byte_stream.h"
#include "net/identity/trust_verdict.h"

namespace brindlepot::net {
namespace {

constexpr std::string_view kTarget = "brindlepot_net::link";

std::expected<TcpStream, NetError> clone_of(const TcpStream& socket) {
  auto clone = socket.try_clone();
  if (!clone) return std::unexpected(NetError(clone.error()));
  return std::move(*clone);
}

std::expected<void, NetError> set_timeouts(TcpStream& socket, std::chrono::nanoseconds timeout) {
  if (auto set = socket.set_timeouts(timeout); !set) return std::unexpected(NetError(set.error()));
  return {};
}

// Reader and writer each get their own clone of the socket but share one transport state, the one
// the handshake produced.
std::expected<std::unique_ptr<SessionStream>, NetError> session_stream(
    const TcpStream& socket, const std::shared_ptr<const noise::TransportState>& transport) {
  auto clone = clone_of(socket);
  if (!clone) return std::unexpected(std::move(clone.error()));
  return std::make_unique<SessionStream>(std::make_unique<TcpByteStream>(std::move(*clone)), transport);
}

// Reads the next message and insists on one kind; anything else is UnexpectedMessage.
template <class Kind>
std::expected<Kind, NetError> read_kind(SessionStream& reader) {
  auto message = read_message(reader);
  if (!message) return std::unexpected(std::move(message.error()));
  if (auto* wanted = message->template get_if<Kind>()) return std::move(*wanted);
  // Kind names are string literals, so the pointers outlive the error.
  return std::unexpected(NetError::unexpected_message(message->kind_name().data(), Kind::kKindName.data()));
}

std::expected<HandshakeOutcome, NetError> run_handshake(SessionAttempt& attempt) {
  // An attempt may arrive with its handshake already done. The outcome is moved out, so an attempt
  // serves a single call.
  if (attempt.handshake) return std::move(*attempt.handshake);
  auto clone = clone_of(attempt.socket);
  if (!clone) return std::unexpected(std::move(clone.error()));
  TcpByteStream stream(std::move(*clone));
  return noise_handshake(stream, attempt.config.identity,
                         attempt.inbound ? HandshakeRole::Responder : HandshakeRole::Initiator);
}

// A trust store this computer cannot read or write is its own fault, which no retry mends: the
// text names the file so that its owner can repair it.
NetError trust_store_error(std::string_view what, const std::filesystem::path& path, const NetError& error) {
  // The word passed as what completes the sentence, as in "could not be read" or "could not be
  // saved".
  return NetError::config(fmt::format("the trust store {} could not be {}: {}", core::path_display(path), what,
                                      error.message()));
}

}  // namespace

std::expected<EstablishedSession, NetError> establish_session(SessionAttempt& attempt) {
  const LinkConfig& config = attempt.config;
  LinkShared& shared = *attempt.shared;

  auto handshake = run_handshake(attempt);
  if (!handshake) return std::unexpected(std::move(handshake.error()));
  // A reference into handshake, which therefore has to stay alive and must not be moved from until
  // this function ends.
  const std::string& proven_id = handshake->peer_device_id;
  // Checked before any greeting goes out, and only when dialing; an inbound peer is judged by the
  // trust store below.
  if (!attempt.inbound && config.expected_peer_device_id && proven_id != *config.expected_peer_device_id) {
    return std::unexpected(NetError::authentication_failed(std::string(kDifferentDeviceText)));
  }

  EstablishedSession session;
  auto reader = session_stream(attempt.socket, handshake->transport);
  if (!reader) return std::unexpected(std::move(reader.error()));
  auto writer = session_stream(attempt.socket, handshake->transport);
  if (!writer) return std::unexpected(std::move(writer.error()));
  session.reader = std::move(*reader);
  session.writer = std::move(*writer);

  // Read before the greetings, because the HelloAck has to tell the peer whether this side already
  // trusts it.
  auto store = load_trusted_peers(config.trust_store_path);
  if (!store) return std::unexpected(trust_store_error("read", config.trust_store_path, store.error()));
  // Three outcomes: an error ends the attempt, true means the peer has to be paired, false means
  // its key is already trusted.
  auto must_pair = check_trusted_peer(*store, handshake->peer_static_key);
  if (!must_pair) return std::unexpected(std::move(must_pair.error()));
  const bool trusts_peer = !*must_pair;

  if (auto sent = write_message(*session.writer, build_hello(config.identity)); !sent)
    return std::unexpected(sent.error());
  auto hello = expect_message(*session.reader, proven_id);
  if (!hello) return std::unexpected(std::move(hello.error()));
  session.hello = std::move(*hello);
  if (auto sent = write_message(*session.writer, build_hello_ack(config.identity, trusts_peer)); !sent) {
    return std::unexpected(sent.error());
  }
  // The checked form of this second greeting is dropped, since session.hello keeps the first one.
  // The raw message stays around because trust_is_mutual reads it.
  auto reply = read_message(*session.reader);
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (auto checked = check_peer_hello(*reply, proven_id); !checked) return std::unexpected(checked.error());

  std::optional<TrustedPeer> entry;
  // The entry stays empty when trust is not mutual, and also when the store has no record under
  // the proven id. Both cases lead to pairing, so a session always ends up with an entry.
  if (trust_is_mutual(trusts_peer, *reply)) entry = store->get(proven_id);
  if (!entry) {
    auto paired = pair_with_peer(*session.reader, *session.writer, attempt.socket, *store, *handshake, session.hello,
                                 config, shared);
    if (!paired) return std::unexpected(std::move(paired.error()));
    entry = std::move(*paired);
  }
  session.peer = std::move(*entry);

  // Pairing may have left its own time-out on the socket, so the handshake's is set for the
  // negotiation. The heartbeat time-out replaces it afterwards, for the running session.
  if (auto set = set_timeouts(attempt.socket, config.handshake_timeout); !set) return std::unexpected(set.error());
  auto realtime =
      negotiate_realtime(config, shared, *session.reader, *session.writer, attempt.inbound, attempt.peer_addr);
  session.channel = std::move(realtime.channel);
  session.realtime_pending = std::move(realtime.pending);
  // The slot gets the channel even while its set-up is pending; settle_realtime takes it out again
  // from there if the set-up fails.
  if (session.channel) shared.set_realtime(session.channel);
  if (auto set = set_timeouts(attempt.socket, config.heartbeat_timeout); !set) return std::unexpected(set.error());

  // Comes last, so that an attempt failing in an earlier step is never marked as a session. The
  // name and platform come from the greeting just checked, not from the stored entry, so a renamed
  // computer appears under its present name.
  shared.begin_session(SessionPeer{.device_id = session.peer.device_id,
                                   .device_name = session.hello.device_name,
                                   .platform = session.hello.platform,
                                   .addr = attempt.peer_addr,
                                   .inbound = attempt.inbound});
  return session;
}

// Runs three exchanges in turn, PairRequest, PairConfirm and PairResult, each written before the
// peer's is read. The new entry is returned only after both sides have confirmed, the store is
// saved and the peer has reported success too.
std::expected<TrustedPeer, NetError> pair_with_peer(SessionStream& reader, SessionStream& writer, TcpStream& socket,
                                                    TrustStore& store, const HandshakeOutcome& handshake,
                                                    const PeerHello& peer, const LinkConfig& config,
                                                    LinkShared& shared) {
  if (auto set = set_timeouts(socket, config.pairing_timeout); !set) return std::unexpected(set.error());
  shared.set_state(ConnectionState::Pairing);
  shared.post_event(
      LinkEvent::PairingStarted{.peer_device_id = handshake.peer_device_id, .peer_device_name = peer.device_name});

  if (auto sent = write_message(writer, core::msg::PairRequest{.device_name = config.identity.device_name}); !sent) {
    return std::unexpected(sent.error());
  }
  // The request counts only as a step in the exchange: its content is not used. The name shown and
  // stored is the one from the greeting, which has passed validation.
  if (auto request = read_kind<core::msg::PairRequest>(reader); !request) return std::unexpected(request.error());

  // Both ends of one Noise handshake hold the same hash, so the two users can compare codes. The
  // confirmer's answer is awaited on this thread, and nothing is read from the peer meanwhile.
  const std::string code = sas_code(handshake.handshake_hash);
  // Without a way to ask the user nobody can confirm the code, which counts as a refusal.
  const bool accepted =
      config.pairing_confirmer && config.pairing_confirmer(code, peer.device_name, handshake.peer_device_id);
  // A refusal is sent as well, so the peer gets an answer instead of running into its time-out.
  // Both answers are weighed together in decide_pairing.
  if (auto sent = write_message(writer, core::msg::PairConfirm{.accepted = accepted}); !sent) {
    return std::unexpected(sent.error());
  }
  auto confirm = read_kind<core::msg::PairConfirm>(reader);
  if (!confirm) return std::unexpected(std::move(confirm.error()));

  auto entry =
      decide_pairing(store, handshake.peer_static_key, peer.device_name, accepted, confirm->accepted, shared.clock());
  if (!entry) return std::unexpected(std::move(entry.error()));
  // Saved through the store's lock on the file as it is now, so a computer forgotten in the
  // interface meanwhile stays forgotten.
  auto saved = update_trusted_peers(config.trust_store_path,
                                    [&entry](TrustStore& current) { current.insert(entry->device_id, *entry); });
  if (!saved) return std::unexpected(trust_store_error("saved", config.trust_store_path, saved.error()));

  // Sent after the save, so paired = true tells the peer that the entry has been written here.
  if (auto sent = write_message(writer, core::msg::PairResult{.paired = true, .reason = std::nullopt}); !sent) {
    return std::unexpected(sent.error());
  }
  auto result = read_kind<core::msg::PairResult>(reader);
  if (!result) return std::unexpected(std::move(result.error()));
  if (!result->paired) {
    // The reason is the peer's own text and may be of any length, so it is cut before it goes into
    // the error; without one, a fixed text is used.
    return std::unexpected(
        NetError::authentication_failed(result->reason ? core::cut_utf8_chars(*result->reason, core::kQuotedTextChars)
                                                       : std::string(kPeerRefusedPairingText)));
  }

  core::log::info(kTarget, "paired with a new peer",
                  {{"peer_device_id", entry->device_id}, {"peer_device_name", entry->device_name}});
  // The event gets its copy of the entry before the return moves it away.
  shared.post_event(LinkEvent::Paired{.peer = *entry});
  return std::move(*entry);
}

}  // namespace brindlepot::net
