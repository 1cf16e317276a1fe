// Two complete runtimes in one process on 127.0.0.1: real links with Noise and QUIC, each on its
// own mock computer and configuration folder. They pair, agree on who starts with the pointer,
// hand it over and back, and carry a clipboard text across.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>

#include "app/dictation/speech_dictation_service.h"
#include "app/paths/config_folder.h"
#include "core/base/control_state.h"
#include "core/base/path_display.h"
#include "platform/mock/mock_adapter.h"
#include "support/dictation_fakes.h"
#include "support/file_util.h"
#include "support/runtime_pair.h"
#include "support/tcp_relay.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::ControlState;

// Every wait is bounded; a healthy pair needs a fraction of this.
constexpr auto kPhaseDeadline = 10s;

class RuntimePair : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto failed = pair_.start();
    ASSERT_FALSE(failed) << *failed;
  }

  template <class Done>
  bool run_until(Done done) {
    return pair_.run_until(done, kPhaseDeadline);
  }
  void a_moves(double dx, double dy) { pair_.a_moves(dx, dy); }

  test::RuntimePair pair_;
  test::RuntimePairSide& a = pair_.a;
  test::RuntimePairSide& b = pair_.b;
};

TEST_F(RuntimePair, PairsHandsThePointerOverAndBackAndCarriesTheClipboard) {
  ASSERT_TRUE(a.runtime && b.runtime);

  // Pairing on both sides, then the negotiation: the controller starts with the pointer.
  ASSERT_TRUE(run_until([&] {
    // Each engine starts its session once the input source is negotiated.
    return a.control() != ControlState::Disconnected && b.control() != ControlState::Disconnected;
  })) << "A " << static_cast<int>(a.control()) << ", B " << static_cast<int>(b.control());
  EXPECT_GE(a.prompts_answered + b.prompts_answered, 1);
  EXPECT_EQ(a.control(), ControlState::Local);
  EXPECT_EQ(b.control(), ControlState::Remote);
  const std::string& a_id = a.runtime->engine().config().local_device_id;
  const std::string& b_id = b.runtime->engine().config().local_device_id;
  EXPECT_EQ(a.runtime->link().status().peer_device_id, b_id);
  EXPECT_EQ(b.runtime->link().status().peer_device_id, a_id);
  EXPECT_EQ(a.runtime->engine().config().role, core::Role::Controller);
  EXPECT_EQ(b.runtime->engine().config().role, core::Role::Receiver);
  // Each side keeps the other in its own folder's trust store.
  EXPECT_NE(test::read_file(a.folder / kTrustedPeersFileName).find(b_id), std::string::npos);
  EXPECT_NE(test::read_file(b.folder / kTrustedPeersFileName).find(a_id), std::string::npos);

  // A's pointer runs out through its right edge and enters B at B's left edge.
  a_moves(30.0, 0.0);
  ASSERT_TRUE(run_until([&] { return a.control() == ControlState::Remote && b.control() == ControlState::Local; }))
      << "A " << static_cast<int>(a.control()) << ", B " << static_cast<int>(b.control());
  EXPECT_EQ(b.mock->cursor(), (platform::PixelPoint{1, 500}));

  // A's mouse now moves B's pointer, over the real-time path when it is up.
  a_moves(10.0, 0.0);
  ASSERT_TRUE(run_until([&] { return b.mock->cursor().x == 11; })) << "B's cursor at " << b.mock->cursor().x;
  EXPECT_EQ(b.mock->cursor().y, 500);
  EXPECT_TRUE(a.runtime->link().status().realtime_active) << "motion goes over QUIC";
  EXPECT_TRUE(b.runtime->link().status().realtime_active);

  // Both computers read the one pair-wide arrangement as the Windows side does, so B's return
  // edge is its right edge too: pushed out there, the pointer comes back to A.
  for (int i = 0; i < 40 && b.control() == ControlState::Local; ++i) a_moves(50.0, 0.0);
  ASSERT_TRUE(run_until([&] { return a.control() == ControlState::Local && b.control() == ControlState::Remote; }))
      << "A " << static_cast<int>(a.control()) << ", B " << static_cast<int>(b.control());

  // A clipboard text copied on A is on B's clipboard shortly after.
  const std::string copied = "copied on the desk PC \xE2\x9C\x93";
  a.mock->mock_clipboard().set_text(copied);
  ASSERT_TRUE(run_until([&] { return b.mock->mock_clipboard().text() == copied; }));
  EXPECT_EQ(a.mock->mock_clipboard().text(), copied);
}

// The receiver's own keyboard and wheel, used while the pointer is on the controller, and a text
// the controller never asked for reach the controller's screen as nothing: its own devices drive
// the pointer there. The session goes on; once the pointer is on the receiver, the controller's
// keys and a text of the controller's are typed there.
TEST(RuntimePairInput, ThePeersInputIsTakenOnlyWhereItsDevicesDriveThePointer) {
  test::RuntimePair pair;
  test::RuntimePairSide& a = pair.a;
  test::RuntimePairSide& b = pair.b;
  auto a_hud = std::make_shared<test::HudLog>();
  auto b_hud = std::make_shared<test::HudLog>();
  for (auto [side, hud] : {std::pair{&a, a_hud}, std::pair{&b, b_hud}}) {
    SpeechDictationOptions options;
    options.draw_hud = hud->drawer();
    side->make_dictation = speech_dictation_service_factory(std::move(options));
  }
  const auto failed = pair.start();
  ASSERT_FALSE(failed) << *failed;
  const auto run_until = [&](auto done) { return pair.run_until(done, kPhaseDeadline); };
  ASSERT_TRUE(run_until([&] { return a.control() == ControlState::Local && b.control() == ControlState::Remote; }));
  const auto typed_or_keyed = [](test::RuntimePairSide& side) {
    std::size_t count = 0;
    for (const auto& call : side.mock->mock_injector().calls()) {
      count += std::holds_alternative<platform::KeyCall>(call) || std::holds_alternative<platform::ScrollCall>(call) ||
                       std::holds_alternative<platform::TypeTextCall>(call)
                   ? 1
                   : 0;
    }
    return count;
  };

  b.mock->mock_capture().press(core::KeyCode::Q);
  b.mock->mock_capture().feed(platform::WheelScrolled{.dx = 0.0, .dy = 1.0});
  b.mock->mock_capture().release(core::KeyCode::Q);
  ASSERT_TRUE(run_until([&] { return b.runtime->link().status().queue_len == 0; }));
  ASSERT_TRUE(b.runtime->link().send(core::msg::DictationText{.session = 7, .text = "typed unasked"}).has_value());
  // Whatever B sent before reaches A before this text on B's clipboard.
  b.mock->mock_clipboard().set_text("after everything else");
  ASSERT_TRUE(run_until([&] { return a.mock->mock_clipboard().text() == "after everything else"; }));
  EXPECT_EQ(typed_or_keyed(a), 0u);
  EXPECT_EQ(a.control(), ControlState::Local);
  EXPECT_EQ(a.runtime->link().status().state, net::ConnectionState::Connected);

  // Over on B, A's keys and a text of A's are B's to type.
  pair.a_moves(30.0, 0.0);
  ASSERT_TRUE(run_until([&] { return a.control() == ControlState::Remote && b.control() == ControlState::Local; }));
  a.mock->mock_capture().press(core::KeyCode::W);
  ASSERT_TRUE(
      a.runtime->link().send(core::msg::DictationText{.session = 8, .text = "typed where A drives"}).has_value());
  ASSERT_TRUE(run_until([&] { return typed_or_keyed(b) >= 2; }));
  bool typed = false;
  for (const auto& call : b.mock->mock_injector().calls()) {
    if (const auto* text = std::get_if<platform::TypeTextCall>(&call)) typed = text->text == "typed where A drives";
  }
  EXPECT_TRUE(typed);
  EXPECT_EQ(typed_or_keyed(a), 0u);
}

// The computer holding the pointer dies in the middle of a session, with a key held down on the
// other: its connection is reset, not closed. The other computer's link reports the end, its
// engine lets go of the key it was holding down for the dead peer, and once the peer is back the
// link connects again without anyone's help.
// B's own trust store fails it: cut short, then pinning another key for A. Each refusal reaches
// B's interface as lasting, in the words it shows, naming the file or the device; once the file
// is whole again the pair connects.
TEST_F(RuntimePair, ARefusalOfTheTrustStoreReachesTheInterfaceUntilTheFileIsMended) {
  constexpr auto kRedialDeadline = 30s;  // A's back-off grows with each refused attempt
  const auto both_in_session = [&] {
    return a.control() != ControlState::Disconnected && b.control() != ControlState::Disconnected;
  };
  ASSERT_TRUE(run_until(both_in_session));
  const std::filesystem::path store = b.folder / kTrustedPeersFileName;
  const std::string whole = test::read_file(store);
  const std::string& a_id = a.runtime->engine().config().local_device_id;
  std::optional<LinkRefused> refused;
  const auto b_refuses = [&] {
    refused = b.runtime->take_pending_events().link_refused;
    return refused.has_value();
  };

  test::write_file(store, whole.substr(0, whole.size() / 2));
  b.runtime->link().drop_session();
  ASSERT_TRUE(pair_.run_until(b_refuses, kRedialDeadline));
  EXPECT_TRUE(refused->lasting);
  EXPECT_TRUE(refused->message.starts_with("configuration error: the trust store " + core::path_display(store) +
                                           " could not be read: "))
      << refused->message;

  test::write_file(store, std::regex_replace(whole, std::regex(R"("public_key": "[0-9a-f]{64}")"),
                                             "\"public_key\": \"" + std::string(64, 'a') + "\""));
  ASSERT_TRUE(pair_.run_until(b_refuses, kRedialDeadline));
  EXPECT_TRUE(refused->lasting);
  EXPECT_TRUE(refused->message.starts_with("peer " + a_id + " presented a different identity key")) << refused->message;

  test::write_file(store, whole);
  EXPECT_TRUE(pair_.run_until(both_in_session, kRedialDeadline));
}

TEST(RuntimePairWithAReset, APeerThatDiesMidSessionIsLetGoAndReconnects) {
  test::RuntimePair pair;
  test::RuntimePairSide& a = pair.a;
  test::RuntimePairSide& b = pair.b;
  ASSERT_FALSE(b.start());
  test::TcpRelay network(net::SocketAddress(core::IpAddress::v4(127, 0, 0, 1), b.port()));
  a.settings.network.peer_addr = "127.0.0.1:" + std::to_string(network.address().port());
  ASSERT_FALSE(a.start());
  const auto both_in_session = [&] {
    return a.control() != ControlState::Disconnected && b.control() != ControlState::Disconnected;
  };
  ASSERT_TRUE(pair.run_until(both_in_session, kPhaseDeadline));

  // A's pointer goes over to B, and A's keyboard holds a key down there.
  pair.a_moves(30.0, 0.0);
  ASSERT_TRUE(pair.run_until([&] { return b.control() == ControlState::Local; }, kPhaseDeadline));
  a.mock->mock_capture().press(core::KeyCode::A);
  const platform::KeyCall pressed{.key = core::KeyCode::A, .pressed = true};
  const platform::KeyCall released{.key = core::KeyCode::A, .pressed = false};
  const auto b_injected = [&](const platform::KeyCall& wanted) {
    const auto calls = b.mock->mock_injector().key_calls();
    return std::find(calls.begin(), calls.end(), wanted) != calls.end();
  };
  ASSERT_TRUE(pair.run_until([&] { return b_injected(pressed); }, kPhaseDeadline));
  ASSERT_FALSE(b_injected(released));

  network.reset_all();
  EXPECT_TRUE(pair.run_until([&] { return b_injected(released); }, kPhaseDeadline)) << "B still holds the key";
  // A dials again through the same network; both sides take up a new session.
  EXPECT_TRUE(pair.run_until([&] { return network.carried() >= 2 && both_in_session(); }, kPhaseDeadline));
  EXPECT_EQ(a.runtime->link().status().state, net::ConnectionState::Connected);
  EXPECT_EQ(b.runtime->link().status().state, net::ConnectionState::Connected);
}

}  // namespace
}  // namespace brindlepot::app
