#include "net/link/session_establishment.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/path_display.h"
#include "net/link/session_test_util.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;
namespace msg = core::msg;

template <class T>
std::vector<const T*> events_of(const std::vector<LinkEvent>& events) {
  std::vector<const T*> found;
  for (const auto& event : events) {
    if (const auto* wanted = event.get_if<T>()) found.push_back(wanted);
  }
  return found;
}

// One computer: its identity and trust store in a folder of its own, its link state, and a
// confirmer that records the codes it is shown.
struct Computer {
  Computer(const test::TempDir& dir, std::string name) : folder(dir / name), fixture(core::system_clock()) {
    std::filesystem::create_directories(folder);
    config.identity = test::identity_named(name);
    config.trust_store_path = folder / kTrustedPeersFileName;
    config.handshake_timeout = 5s;
    config.pairing_timeout = 5s;
    config.heartbeat_timeout = 5s;
    config.pairing_confirmer = [this](std::string_view code, std::string_view peer_name, std::string_view peer_id) {
      std::lock_guard lock(mutex);
      prompts.push_back({std::string(code), std::string(peer_name), std::string(peer_id)});
      return accept;
    };
  }

  std::expected<EstablishedSession, NetError> establish(TcpStream& socket, bool inbound) {
    SessionAttempt attempt{.config = config,
                           .shared = fixture.shared,
                           .socket = socket,
                           .inbound = inbound,
                           .peer_addr = socket.peer_address().value(),
                           .handshake = std::nullopt};
    return establish_session(attempt);
  }

  TrustStore trust() const { return test::trust_at(config.trust_store_path); }
  const std::string& id() const { return config.identity.device_id; }

  struct Prompt {
    std::string code, peer_name, peer_id;
  };
  std::filesystem::path folder;
  LinkConfig config;
  test::SharedFixture fixture;
  bool accept = true;
  std::mutex mutex;
  std::vector<Prompt> prompts;
};

class Establishment : public ::testing::Test {
 protected:
  test::TempDir dir;
  Computer mac{dir, "Studio Mac"};  // dials
  Computer pc{dir, "Office PC"};    // accepts

  struct Outcome {
    std::expected<EstablishedSession, NetError> dialer;
    std::expected<EstablishedSession, NetError> acceptor;
  };

  // Runs both sides at once over a fresh connection. A side that fails shuts its end down, as
  // the supervisor would, so the other side is not left waiting.
  Outcome connect() {
    auto pair = test::tcp_pair();
    auto accepted = std::async(std::launch::async, [&] {
      auto result = pc.establish(pair.accepted, true);
      if (!result) (void)pair.accepted.shutdown(Shutdown::Both);
      return result;
    });
    auto dialed = mac.establish(pair.dialed, false);
    if (!dialed) (void)pair.dialed.shutdown(Shutdown::Both);
    return {std::move(dialed), accepted.get()};
  }
};

TEST_F(Establishment, FirstContactPairsBothWaysThenTheNextConnectionSkipsPairing) {
  auto first = connect();
  ASSERT_TRUE(first.dialer.has_value()) << first.dialer.error().message();
  ASSERT_TRUE(first.acceptor.has_value()) << first.acceptor.error().message();

  ASSERT_EQ(mac.prompts.size(), 1u);
  ASSERT_EQ(pc.prompts.size(), 1u);
  EXPECT_EQ(mac.prompts[0].code, pc.prompts[0].code);
  EXPECT_EQ(mac.prompts[0].code.size(), 6u);
  EXPECT_EQ(mac.prompts[0].peer_name, "Office PC");
  EXPECT_EQ(mac.prompts[0].peer_id, pc.id());
  EXPECT_EQ(pc.prompts[0].peer_id, mac.id());

  ASSERT_TRUE(mac.trust().get(pc.id()).has_value());
  EXPECT_EQ(mac.trust().get(pc.id())->device_name, "Office PC");
  ASSERT_TRUE(pc.trust().get(mac.id()).has_value());
  EXPECT_EQ(first.dialer->peer, *mac.trust().get(pc.id()));

  const auto events = mac.fixture.drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], LinkEvent(LinkEvent::PairingStarted{pc.id(), "Office PC"}));
  EXPECT_EQ(events[1], LinkEvent(LinkEvent::Paired{*mac.trust().get(pc.id())}));
  const auto* connected = events[2].get_if<LinkEvent::Connected>();
  ASSERT_NE(connected, nullptr);
  EXPECT_EQ(connected->peer_device_id, pc.id());
  EXPECT_EQ(connected->peer_device_name, "Office PC");
  EXPECT_EQ(connected->peer_platform, core::Platform::Windows);
  EXPECT_FALSE(connected->inbound);
  EXPECT_TRUE(mac.fixture.shared->connected.load());
  EXPECT_TRUE(mac.fixture.shared->session_ready.load());
  const LinkStatus status = mac.fixture.shared->status();
  EXPECT_EQ(status.state, ConnectionState::Connected);
  EXPECT_EQ(status.peer_device_name, "Office PC");
  EXPECT_FALSE(status.last_error.has_value());

  // No real-time channel can be built here: the accepting side says so and shows the notice.
  const auto pc_events = pc.fixture.drain();
  EXPECT_EQ(events_of<LinkEvent::Notice>(pc_events).size(), 1u);
  EXPECT_TRUE(events_of<LinkEvent::Connected>(pc_events).at(0)->inbound);

  auto second = connect();
  ASSERT_TRUE(second.dialer.has_value()) << second.dialer.error().message();
  ASSERT_TRUE(second.acceptor.has_value()) << second.acceptor.error().message();
  EXPECT_EQ(mac.prompts.size(), 1u);
  EXPECT_EQ(pc.prompts.size(), 1u);
  const auto again = mac.fixture.drain();
  EXPECT_TRUE(events_of<LinkEvent::PairingStarted>(again).empty());
  EXPECT_EQ(events_of<LinkEvent::Connected>(again).size(), 1u);
}

// Whatever the window can show of it, the name the peer sends is asked about and stored as sent.
TEST_F(Establishment, ThePeersNameIsStoredExactlyAsSent) {
  const std::string name = "Studio 🐱 Мак 办公 مكتب";
  mac.config.identity = test::identity_named(name);
  auto outcome = connect();
  ASSERT_TRUE(outcome.acceptor.has_value()) << outcome.acceptor.error().message();
  ASSERT_EQ(pc.prompts.size(), 1u);
  EXPECT_EQ(pc.prompts[0].peer_name, name);
  EXPECT_EQ(pc.trust().get(mac.id())->device_name, name);
  EXPECT_NE(test::read_file(pc.config.trust_store_path).find(name), std::string::npos) << "UTF-8 in the file as sent";
}

TEST_F(Establishment, OneSidedTrustPairsAgainAndReplacesTheEntry) {
  ASSERT_TRUE(connect().dialer.has_value());
  ASSERT_TRUE(update_trusted_peers(mac.config.trust_store_path, [&](TrustStore& store) { store.remove(pc.id()); }));
  mac.config.identity.device_name = "Studio Mac Pro";

  auto again = connect();
  ASSERT_TRUE(again.dialer.has_value()) << again.dialer.error().message();
  ASSERT_TRUE(again.acceptor.has_value()) << again.acceptor.error().message();

  EXPECT_EQ(mac.prompts.size(), 2u);
  EXPECT_EQ(pc.prompts.size(), 2u);
  EXPECT_TRUE(mac.trust().get(pc.id()).has_value());
  EXPECT_EQ(pc.trust().size(), 1u);
  EXPECT_EQ(pc.trust().get(mac.id())->device_name, "Studio Mac Pro");
}

TEST_F(Establishment, ALocalRefusalEndsBothSidesAndStoresNothing) {
  mac.accept = false;

  auto outcome = connect();

  ASSERT_FALSE(outcome.dialer.has_value());
  ASSERT_FALSE(outcome.acceptor.has_value());
  EXPECT_EQ(outcome.dialer.error().message(), "pairing was declined");
  EXPECT_EQ(outcome.acceptor.error().message(), "pairing was declined");
  EXPECT_FALSE(outcome.dialer.error().is_retryable());
  EXPECT_TRUE(mac.trust().empty());
  EXPECT_TRUE(pc.trust().empty());
  EXPECT_FALSE(mac.fixture.shared->connected.load());
}

TEST_F(Establishment, ADialedPeerMustBeTheSelectedComputer) {
  mac.config.expected_peer_device_id = "0123456789abcdef";
  auto pair = test::tcp_pair();
  test::ScriptedPeer peer(pc.config.identity, std::move(pair.accepted));
  auto script = std::async(std::launch::async, [&] {
    EXPECT_TRUE(peer.handshake(HandshakeRole::Responder).has_value());
    return peer.receive();
  });

  auto result = mac.establish(pair.dialed, false);
  (void)pair.dialed.shutdown(Shutdown::Both);

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(),
            "the peer failed authentication: the discovered address belongs to a different device than the selected "
            "computer");
  // Refused before any greeting: the peer sees the connection end.
  const auto seen = script.get();
  ASSERT_FALSE(seen.has_value());
  EXPECT_EQ(seen.error().message(), "the connection was closed: peer closed during the handshake");
}

TEST_F(Establishment, TheSelectionDoesNotApplyToAcceptedConnections) {
  pc.config.expected_peer_device_id = "0123456789abcdef";
  auto outcome = connect();
  EXPECT_TRUE(outcome.acceptor.has_value());
  EXPECT_TRUE(outcome.dialer.has_value());
}

// The accepting computer meets a peer that misbehaves at some step of the greeting or pairing.
struct ScriptCase {
  const char* name;
  std::function<void(test::ScriptedPeer&)> script;
  std::string expected_text;
  bool stores_peer;  // the local trust store holds the peer afterwards
};

class ScriptedPeerCases : public Establishment, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptedPeerCases, EndWithTheirExactText) {
  const ScriptCase& c = GetParam();
  auto pair = test::tcp_pair();
  test::ScriptedPeer peer(mac.config.identity, std::move(pair.dialed));
  auto script = std::async(std::launch::async, [&] {
    if (peer.handshake(HandshakeRole::Initiator)) c.script(peer);
  });

  auto result = pc.establish(pair.accepted, true);
  (void)pair.accepted.shutdown(Shutdown::Both);
  script.get();

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), c.expected_text);
  EXPECT_EQ(pc.trust().get(mac.id()).has_value(), c.stores_peer);
}

// Greets as a computer that does not trust the other and runs the pairing exchange up to the
// given confirmation.
void pair_until_confirm(test::ScriptedPeer& peer, bool accepted) {
  peer.greet(false);
  peer.send(msg::PairRequest{.device_name = "Studio Mac"});
  (void)peer.receive();
  peer.send(msg::PairConfirm{.accepted = accepted});
  (void)peer.receive();
}

INSTANTIATE_TEST_SUITE_P(
    Establishment, ScriptedPeerCases,
    ::testing::Values(ScriptCase{"PeerDeclines", [](test::ScriptedPeer& peer) { pair_until_confirm(peer, false); },
                                 "pairing was declined", false},
                      ScriptCase{"PeerRefusesWithoutReason",
                                 [](test::ScriptedPeer& peer) {
                                   pair_until_confirm(peer, true);
                                   (void)peer.receive();
                                   peer.send(msg::PairResult{.paired = false, .reason = std::nullopt});
                                 },
                                 "the peer failed authentication: peer refused the pairing", true},
                      ScriptCase{"PeerRefusesWithItsReason",
                                 [](test::ScriptedPeer& peer) {
                                   pair_until_confirm(peer, true);
                                   (void)peer.receive();
                                   peer.send(msg::PairResult{.paired = false, .reason = "disk full"});
                                 },
                                 "the peer failed authentication: disk full", true},
                      ScriptCase{"HeartbeatWhereTheConfirmationBelongs",
                                 [](test::ScriptedPeer& peer) {
                                   peer.greet(false);
                                   peer.send(msg::PairRequest{.device_name = "Studio Mac"});
                                   (void)peer.receive();
                                   peer.send(msg::Heartbeat{.seq = 1, .sent_unix_us = 1});
                                 },
                                 "unexpected message heartbeat while expecting pair_confirm", false},
                      ScriptCase{"HelloWhereThePairRequestBelongs",
                                 [](test::ScriptedPeer& peer) {
                                   peer.greet(false);
                                   peer.send(build_hello(peer.identity()));
                                 },
                                 "unexpected message hello while expecting pair_request", false},
                      ScriptCase{
                          "PairRequestWhereTheHelloBelongs",
                          [](test::ScriptedPeer& peer) { peer.send(msg::PairRequest{.device_name = "Studio Mac"}); },
                          "unexpected message pair_request while expecting hello", false},
                      ScriptCase{"ClosesAfterTheHandshake", [](test::ScriptedPeer& peer) { peer.close(); },
                                 "the connection was closed: peer closed during the handshake", false}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

// The computer's own trust store fails it: a refusal no retry cures, naming the file to repair.
TEST_F(Establishment, ATrustStoreThatCannotBeReadOrSavedEndsTheAttemptNamingTheFile) {
  const std::filesystem::path& store = pc.config.trust_store_path;
  const std::string shown = core::path_display(store);
  {
    SCOPED_TRACE("cut short while being written");
    test::write_file(store, "{\n  \"version\": 1,\n  \"peers\": {\n    \"0123");
    auto outcome = connect();
    ASSERT_FALSE(outcome.acceptor.has_value());
    EXPECT_EQ(outcome.acceptor.error().kind(), NetError::Kind::Config);
    EXPECT_FALSE(outcome.acceptor.error().is_retryable());
    EXPECT_TRUE(outcome.acceptor.error().message().starts_with("configuration error: the trust store " + shown +
                                                               " could not be read: serialization failed: "))
        << outcome.acceptor.error().message();
    EXPECT_TRUE(pc.prompts.empty()) << "no pairing with a store that cannot be read";
  }
  {
    SCOPED_TRACE("read-only: the pairing cannot be saved");
    test::write_file(store, "{}");
    std::filesystem::permissions(store, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    auto outcome = connect();
    ASSERT_FALSE(outcome.acceptor.has_value());
    EXPECT_EQ(outcome.acceptor.error().kind(), NetError::Kind::Config);
    EXPECT_TRUE(outcome.acceptor.error().message().starts_with("configuration error: the trust store " + shown +
                                                               " could not be saved: "))
        << outcome.acceptor.error().message();
    EXPECT_EQ(test::read_file(store), "{}");
  }
}

TEST_F(Establishment, APeerWhoseKeyChangedIsRefusedBeforeTheGreeting) {
  // The store pins another key under the Mac's id, as after a reinstall on the Mac.
  ASSERT_TRUE(update_trusted_peers(pc.config.trust_store_path, [&](TrustStore& store) {
    store.insert(mac.id(), TrustedPeer{mac.id(), std::string(64, 'a'), "Studio Mac", 1});
  }));

  auto outcome = connect();

  ASSERT_FALSE(outcome.acceptor.has_value());
  EXPECT_EQ(outcome.acceptor.error().kind(), NetError::Kind::PinnedKeyMismatch);
  EXPECT_EQ(pc.trust().get(mac.id())->public_key, std::string(64, 'a'));
}

}  // namespace
}  // namespace brindlepot::net
